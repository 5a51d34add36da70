"""A private X display with a window manager, and what a person does and sees on it.

Windows are found by title through the window manager's client list; input goes through xdotool; the screen's
pixels are read from the X server.
"""

from __future__ import annotations

import os
import re
import select
import shutil
import socket
import subprocess
import time
import xml.etree.ElementTree as ElementTree
from xml.sax.saxutils import quoteattr
from dataclasses import dataclass
from pathlib import Path
from typing import Callable, Optional, TypeVar

import numpy
from PIL import Image
from Xlib import X, Xatom, display as xdisplay, error as xerror, protocol

# Every wait ends as soon as its condition holds; the bound only stops a run that is broken, so it is set far
# above what a machine with every core busy needs.
TIMEOUT = float(os.environ.get("E2E_TIMEOUT", "30"))
POLL = 0.05

T = TypeVar("T")


def wait_until(condition: Callable[[], T], timeout: float = TIMEOUT) -> T:
    """Polls condition until it answers something true, and answers that; or its last answer at the bound."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value or time.monotonic() > deadline:
            return value
        time.sleep(POLL)


def holds_for(condition: Callable[[], bool], seconds: float) -> bool:
    """True when condition holds at every poll for the given time: the time the program has to do what it
    must not."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if not condition():
            return False
        time.sleep(POLL)
    return condition()


@dataclass(frozen=True)
class Rect:
    x: int
    y: int
    w: int
    h: int

    @property
    def centre(self) -> tuple[int, int]:
        return self.x + self.w // 2, self.y + self.h // 2

    def __contains__(self, point: tuple[int, int]) -> bool:
        return self.x <= point[0] < self.x + self.w and self.y <= point[1] < self.y + self.h

    @property
    def corner(self) -> tuple[int, int]:
        return self.x, self.y

    def moved(self, dx: int, dy: int) -> "Rect":
        return Rect(self.x + dx, self.y + dy, self.w, self.h)

    def intersected(self, other: "Rect") -> "Rect":
        x, y = max(self.x, other.x), max(self.y, other.y)
        right, bottom = min(self.x + self.w, other.x + other.w), min(self.y + self.h, other.y + other.h)
        return Rect(x, y, max(0, right - x), max(0, bottom - y))

    @property
    def empty(self) -> bool:
        return self.w <= 0 or self.h <= 0

    def __str__(self) -> str:
        return f"{self.w}x{self.h} at ({self.x},{self.y})"


@dataclass(frozen=True)
class Margins:
    left: int
    top: int
    right: int
    bottom: int

    def arg(self) -> str:
        return f"{self.left},{self.top},{self.right},{self.bottom}"

    def __str__(self) -> str:
        return f"l={self.left} t={self.top} r={self.right} b={self.bottom}"


@dataclass(frozen=True)
class Geometry:
    """A top-level window as the window manager shows it: its own (client) rectangle on the screen and the
    frame around it."""

    client: Rect
    extents: Margins

    @property
    def frame(self) -> Rect:
        e = self.extents
        return Rect(self.client.x - e.left, self.client.y - e.top, self.client.w + e.left + e.right,
                    self.client.h + e.top + e.bottom)

    def __str__(self) -> str:
        return f"frame {self.frame}, client {self.client}, frame extents {self.extents}"


class XServer:
    """Xvfb on a display it picks itself, with openbox (or another window manager by name), ready once the
    window manager has shown it is: on its first start a window mapped earlier can stay unmapped.

    monitors: the monitors the screen is divided into, as RandR defines them before the window manager starts (one
    covering the screen by default); openbox_config: the configuration openbox reads (its own by default); with
    own_config, openbox reads a copy of it that set_theme may change."""

    def __init__(self, width: int, height: int, workdir: Path, monitors: tuple[Rect, ...] = (),
                 openbox_config: Optional[Path] = None, own_config: bool = False, window_manager: str = "openbox"):
        self.width, self.height = width, height
        self.workdir = workdir
        self.monitors = monitors or (Rect(0, 0, width, height),)
        self._processes: list[subprocess.Popen] = []
        for tool in ("Xvfb", window_manager, "xdotool", *(("xrandr",) if monitors else ())):
            if not shutil.which(tool):
                raise RuntimeError(f"'{tool}' is missing (scripts/deps installs it)")
        read_end, write_end = os.pipe()
        try:
            xvfb = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp"],
                pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=self._log("xvfb"), stderr=subprocess.STDOUT)
            self._processes.append(xvfb)
            os.close(write_end)
            number = self._read_display_number(read_end)
        finally:
            os.close(read_end)
        if number is None:
            self.close()
            raise RuntimeError(f"Xvfb did not start; see {workdir / 'xvfb.log'}")
        self.name = f":{number}"
        self.x = xdisplay.Display(self.name)
        self.root = self.x.screen().root
        if monitors:
            self._set_monitors(monitors)
        self.openbox_config: Optional[Path] = None
        if window_manager == "openbox":
            # Named explicitly, so that the title bar's layout read from it is the one openbox shows.
            self.openbox_config = openbox_config or default_openbox_config()
            if own_config:
                self.openbox_config = Path(shutil.copy(self.openbox_config, workdir / "rc.xml"))
            command, env = ["openbox", "--sm-disable", "--config-file", str(self.openbox_config)], self.env()
            ready_sign, sign_length = "_OB_THEME", 1
        elif window_manager == "fluxbox":
            # Its configuration is made afresh in a home of its own; it is up once it has set the whole work area.
            home = workdir / "fluxbox-home"
            (home / ".fluxbox").mkdir(parents=True, exist_ok=True)
            # Without a wallpaper setter it would put up a message window saying so.
            (home / ".fluxbox" / "overlay").write_text("background: none\n")
            command, env = ["fluxbox"], self.env(HOME=str(home))
            ready_sign, sign_length = "_NET_WORKAREA", 4
        else:
            self.close()
            raise ValueError(f"no way known to start the window manager '{window_manager}'")
        manager = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, stdout=self._log(window_manager),
                                   stderr=subprocess.STDOUT)
        self._processes.append(manager)
        if not wait_until(lambda: len(self._root_property(ready_sign) or ()) >= sign_length):
            self.close()
            raise RuntimeError(f"{window_manager} did not come up; see {workdir / f'{window_manager}.log'}")

    def _set_monitors(self, monitors: tuple[Rect, ...]) -> None:
        """The screen's one output goes to the first monitor, so that RandR lists no monitor of its own for it."""
        listed = subprocess.run(["xrandr", "--listmonitors"], env=self.env(), check=True, capture_output=True,
                                text=True, timeout=TIMEOUT).stdout.splitlines()
        output = listed[1].split()[-1]
        for index, monitor in enumerate(monitors):
            # The size in millimetres is that of a screen of 96 dots per inch.
            geometry = (f"{monitor.w}/{monitor.w * 254 // 960}x{monitor.h}/{monitor.h * 254 // 960}"
                        f"+{monitor.x}+{monitor.y}")
            subprocess.run(["xrandr", "--setmonitor", f"monitor{index + 1}", geometry, output if index == 0 else "none"],
                           env=self.env(), check=True, stdout=subprocess.DEVNULL, timeout=TIMEOUT)

    def monitor_of(self, rect: Rect) -> Rect:
        """The monitor that holds the rectangle's centre (the first one when none does)."""
        return next((monitor for monitor in self.monitors if rect.centre in monitor), self.monitors[0])

    def _log(self, name: str):
        return open(self.workdir / f"{name}.log", "wb")

    @staticmethod
    def _read_display_number(fd: int) -> Optional[int]:
        text = b""
        deadline = time.monotonic() + TIMEOUT
        while b"\n" not in text:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([fd], [], [], left)[0]:
                return None
            chunk = os.read(fd, 64)
            if not chunk:
                return None
            text += chunk
        return int(text.strip())

    def env(self, **extra: str) -> dict[str, str]:
        env = dict(os.environ, DISPLAY=self.name, **extra)
        env.pop("WAYLAND_DISPLAY", None)
        return env

    def close(self) -> None:
        if getattr(self, "x", None) is not None:
            self.x.close()
            self.x = None
        for process in reversed(self._processes):
            stop(process)
        self._processes.clear()

    # --- reading windows -------------------------------------------------------------------------------

    def _atom(self, name: str) -> int:
        return self.x.intern_atom(name)

    def _property(self, window, name: str, type_=X.AnyPropertyType):
        try:
            reply = window.get_full_property(self._atom(name), type_)
        except xerror.XError:
            return None
        return None if reply is None else reply.value

    def _root_property(self, name: str):
        return self._property(self.root, name)

    def _window(self, wid: int):
        return self.x.create_resource_object("window", wid)

    def title(self, wid: int) -> Optional[str]:
        window = self._window(wid)
        name = self._property(window, "_NET_WM_NAME", self._atom("UTF8_STRING"))
        if name is None:
            name = self._property(window, "WM_NAME", Xatom.STRING)
        if name is None:
            return None
        return name.decode("utf-8", "replace") if isinstance(name, bytes) else str(name)

    def is_viewable(self, wid: int) -> bool:
        try:
            return self._window(wid).get_attributes().map_state == X.IsViewable
        except xerror.XError:
            return False

    def managed_windows(self) -> list[int]:
        clients = self._root_property("_NET_CLIENT_LIST")
        return list(clients) if clients is not None else []

    def visible_windows(self) -> dict[int, str]:
        """The title of each window the window manager shows."""
        shown = {}
        for wid in self.managed_windows():
            if self.is_viewable(wid):
                title = self.title(wid)
                if title is not None:
                    shown[wid] = title
        return shown

    def visible_titles(self) -> list[str]:
        return sorted(self.visible_windows().values())

    def find(self, title: str) -> Optional[int]:
        """The visible window titled exactly so."""
        for wid, shown in self.visible_windows().items():
            if shown == title:
                return wid
        return None

    def extents(self, wid: int) -> Optional[Margins]:
        value = self._property(self._window(wid), "_NET_FRAME_EXTENTS")
        if value is None or len(value) != 4:
            return None
        left, right, top, bottom = value
        return Margins(left, top, right, bottom)

    def geometry(self, wid: int) -> Optional[Geometry]:
        """None while the window is not shown and framed: a request sent before the window manager framed a
        window may be lost, and its place is not final."""
        if not self.is_viewable(wid):
            return None
        extents = self.extents(wid)
        if extents is None:
            return None
        try:
            window = self._window(wid)
            size = window.get_geometry()
            origin = self.root.translate_coords(window, 0, 0)
        except xerror.XError:
            return None
        return Geometry(Rect(origin.x, origin.y, size.width, size.height), extents)

    def wait_window(self, title: str, timeout: float = TIMEOUT) -> Optional[int]:
        """Waits for the window titled so to be visible and framed."""
        def framed():
            wid = self.find(title)
            return wid if wid is not None and self.geometry(wid) is not None else None
        return wait_until(framed, timeout)

    def wait_settled(self, wid: int, timeout: float = TIMEOUT) -> Optional[Geometry]:
        """The window's geometry once three polls in a row have read the same: the program and the window
        manager place a new window in a few steps."""
        readings: list[Optional[Geometry]] = []

        def settled():
            readings.append(self.geometry(wid))
            last = readings[-3:]
            return last[0] if len(last) == 3 and last[0] is not None and last.count(last[0]) == 3 else None
        return wait_until(settled, timeout) or (readings[-1] if readings else None)

    def gone(self, title: str) -> bool:
        return self.find(title) is None

    def active_window(self) -> Optional[int]:
        value = self._root_property("_NET_ACTIVE_WINDOW")
        return value[0] if value is not None and len(value) and value[0] else None

    def active_title(self) -> Optional[str]:
        wid = self.active_window()
        return self.title(wid) if wid else None

    def wait_active(self, wid: int, timeout: float = TIMEOUT) -> bool:
        """A key sent before its window is active goes to whichever window was."""
        return wait_until(lambda: self.active_window() == wid, timeout)

    def state(self, wid: int) -> set[str]:
        atoms = self._property(self._window(wid), "_NET_WM_STATE")
        return {self.x.get_atom_name(atom) for atom in atoms} if atoms is not None else set()

    def menu_shown(self) -> bool:
        """True while a menu drops down from a menu bar: until it is mapped, a key meant for it may reach the
        window beneath instead."""
        menus = {self._atom("_NET_WM_WINDOW_TYPE_DROPDOWN_MENU"), self._atom("_NET_WM_WINDOW_TYPE_POPUP_MENU")}
        try:
            children = self.root.query_tree().children
        except xerror.XError:
            return False
        for window in children:
            types = self._property(window, "_NET_WM_WINDOW_TYPE")
            if types is not None and menus & set(types) and self.is_viewable(window.id):
                return True
        return False

    def workarea(self) -> Rect:
        value = self._root_property("_NET_WORKAREA")
        return Rect(*value[:4])

    def icons(self, wid: int) -> dict[tuple[int, int], numpy.ndarray]:
        """The window's icons as it gives them to the window manager, by size: rows of (alpha, red, green, blue)."""
        value = self._property(self._window(wid), "_NET_WM_ICON")
        icons = {}
        data = numpy.asarray(value if value is not None else [], dtype=numpy.uint32)
        at = 0
        while at + 2 <= len(data):
            width, height = int(data[at]), int(data[at + 1])
            pixels = data[at + 2:at + 2 + width * height]
            if len(pixels) != width * height:
                break
            argb = numpy.stack([(pixels >> shift) & 0xFF for shift in (24, 16, 8, 0)], axis=-1)
            icons[(width, height)] = argb.astype(numpy.uint8).reshape(height, width, 4)
            at += 2 + width * height
        return icons

    def children(self, wid: int) -> list[int]:
        """The X windows inside the window: a toolkit's native child windows."""
        try:
            return [child.id for child in self._window(wid).query_tree().children]
        except xerror.XError:
            return []

    def _frame_window(self, wid: int):
        """The window manager's frame around the window: its ancestor just below the root."""
        window = self._window(wid)
        while True:
            parent = window.query_tree().parent
            if parent.id == self.root.id:
                return window
            window = parent

    def title_buttons(self, wid: int) -> dict[str, Rect]:
        """The title bar's parts on the screen by their letters in openbox's title layout (N icon, L label,
        I iconify, M maximise, C close, S shade, D all desktops): openbox draws each as a window of its own, in
        the layout's order from the left. Empty when the window has no title bar."""
        extents = self.extents(wid)
        if extents is None:
            return {}
        try:
            frame = self._frame_window(wid)
            origin = self.root.translate_coords(frame, 0, 0)

            def shown(window):
                return window.get_attributes().map_state == X.IsViewable

            for bar in frame.query_tree().children:
                box = bar.get_geometry()
                if not shown(bar) or box.y + box.height > extents.top or box.width < box.height:
                    continue
                # The title bar also holds the pieces of the border and its resize grips, which run along its
                # top and bottom edges; the parts a person sees lie between them.
                parts = sorted((part for part in (child.get_geometry() for child in bar.query_tree().children
                                                  if shown(child))
                                if part.y > 0 and part.y + part.height < box.height), key=lambda part: part.x)
                if not parts:
                    continue
                rects = [Rect(origin.x + box.x + part.x, origin.y + box.y + part.y, part.width, part.height)
                         for part in parts]
                letters = title_layout(self.openbox_config)
                # A window that may not be maximised, say, shows fewer buttons than the layout names: then only
                # the label, the widest part, is known.
                found = dict(zip(letters, rects)) if len(rects) == len(letters) else {}
                found["L"] = max(rects, key=lambda rect: rect.w)
                return found
        except xerror.XError:
            return {}
        return {}

    # --- changing the desktop -------------------------------------------------------------------------

    def set_theme(self, name: str) -> None:
        """Has openbox draw every frame anew in the theme named so; only on a server with its own configuration."""
        assert self.openbox_config.parent == self.workdir, "the configuration openbox reads is not this server's own"
        text = self.openbox_config.read_text()
        changed = re.sub(r"(<theme>\s*<name>)[^<]*(</name>)", rf"\g<1>{name}\g<2>", text, count=1)
        assert changed != text, f"no theme to change in {self.openbox_config}"
        self.openbox_config.write_text(changed)
        subprocess.run(["openbox", "--reconfigure"], env=self.env(), check=True, timeout=TIMEOUT)

    def resize_screen(self, width: int, height: int) -> None:
        """Makes the screen that size, as a person changing the resolution does (RandR on the one output)."""
        if not shutil.which("xrandr"):
            raise RuntimeError("'xrandr' is missing (scripts/deps installs it)")

        def xrandr(*args: object) -> str:
            return subprocess.run(["xrandr", *map(str, args)], env=self.env(), check=True, timeout=TIMEOUT,
                                  capture_output=True, text=True).stdout
        output = re.search(r"^(\S+) connected", xrandr("--query"), re.MULTILINE).group(1)
        mode = f"{width}x{height}"
        if not re.search(rf"^\s+{mode}\s", xrandr("--query"), re.MULTILINE):
            xrandr("--newmode", mode, 0, width, 0, 0, 0, height, 0, 0, 0)
            xrandr("--addmode", output, mode)
        xrandr("--output", output, "--mode", mode, "--fb", mode)
        self.width, self.height = width, height

    # --- asking the window manager, as a pager or a user's tool does --------------------------------------

    # The changes a window manager is asked for: the client message, and the data of its first four fields.
    WM_REQUESTS = {
        "maximise": ("_NET_WM_STATE", (1, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ", 1)),
        "minimise": ("WM_CHANGE_STATE", (3, 0, 0, 0)),  # IconicState
    }

    def ask_window_manager(self, wid: int, request: str) -> bool:
        """Asks the window manager to maximise or minimise the window, as one of WM_REQUESTS; answers whether it
        did, which it shows by changing the window's state."""
        message, fields = self.WM_REQUESTS[request]
        window = self._window(wid)
        state = self._atom("_NET_WM_STATE")
        window.change_attributes(event_mask=X.PropertyChangeMask)
        try:
            data = [self._atom(field) if isinstance(field, str) else field for field in fields] + [0]
            event = protocol.event.ClientMessage(window=window, client_type=self._atom(message), data=(32, data))
            self.root.send_event(event, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
            self.x.flush()

            def state_changed() -> bool:
                while self.x.pending_events():
                    event = self.x.next_event()
                    if event.type == X.PropertyNotify and event.window.id == wid and event.atom == state:
                        return True
                return False
            return wait_until(state_changed)
        finally:
            window.change_attributes(event_mask=X.NoEventMask)
            self.x.sync()

    # --- acting as a person ----------------------------------------------------------------------------

    def xdotool(self, *args: object) -> None:
        subprocess.run(["xdotool", *map(str, args)], env=self.env(), check=True, timeout=TIMEOUT)

    def move(self, x: int, y: int) -> None:
        # xdotool waits for the pointer to move, which it never does when it is already there.
        if self.pointer() != (x, y):
            self.xdotool("mousemove", "--sync", x, y)

    def click(self, button: int = 1) -> None:
        self.xdotool("click", button)

    def click_at(self, point: tuple[int, int]) -> None:
        self.move(*point)
        self.click()

    def drag(self, start: tuple[int, int], end: tuple[int, int], steps: int = 10) -> None:
        """Presses the first button at start and lets it go at end, moving in steps a window manager follows."""
        self.move(*start)
        self.xdotool("mousedown", 1)
        try:
            for step in range(1, steps + 1):
                self.move(start[0] + (end[0] - start[0]) * step // steps,
                          start[1] + (end[1] - start[1]) * step // steps)
        finally:
            self.xdotool("mouseup", 1)

    def key(self, *keys: str) -> None:
        self.xdotool("key", "--clearmodifiers", *keys)

    def wheel_down(self, steps: int, delay_ms: int) -> None:
        self.xdotool("click", "--repeat", steps, "--delay", delay_ms, 5)

    def grab(self, rect: Optional[Rect] = None) -> numpy.ndarray:
        """The screen's pixels in the rectangle (the whole screen by default), rows of (red, green, blue)."""
        rect = rect or Rect(0, 0, self.width, self.height)
        image = self.root.get_image(rect.x, rect.y, rect.w, rect.h, X.ZPixmap, 0xFFFFFFFF)
        # Xvfb at depth 24 keeps a pixel in 32 bits, blue first.
        pixels = numpy.frombuffer(image.data, dtype=numpy.uint8).reshape(rect.h, rect.w, 4)
        return pixels[:, :, 2::-1].copy()

    def screenshot(self, path: Path) -> Path:
        Image.fromarray(self.grab()).save(path)
        return path

    def pointer(self) -> tuple[int, int]:
        reply = self.root.query_pointer()
        return reply.root_x, reply.root_y


def default_openbox_config() -> Path:
    """The configuration openbox reads by itself: the user's, else the first of the system's."""
    home = os.environ.get("XDG_CONFIG_HOME") or os.path.join(os.path.expanduser("~"), ".config")
    folders = [home, *(os.environ.get("XDG_CONFIG_DIRS") or "/etc/xdg").split(":")]
    for folder in folders:
        path = Path(folder) / "openbox" / "rc.xml"
        if path.is_file():
            return path
    raise RuntimeError(f"no openbox configuration (openbox/rc.xml) in {folders} (scripts/deps installs openbox)")


def openbox_config_placing(title: str, monitor: int, folder: Path) -> Path:
    """Openbox's own configuration with one rule more: the window titled so opens on that monitor (counted from 1),
    as a user who keeps the program there would set it."""
    text = default_openbox_config().read_text()
    rule = (f'<application title={quoteattr(title)}><position force="yes"><x>center</x><y>center</y>'
            f"<monitor>{monitor}</monitor></position></application>")
    if "</applications>" in text:
        text = text.replace("</applications>", rule + "</applications>", 1)
    else:
        text = text.replace("</openbox_config>", f"<applications>{rule}</applications></openbox_config>", 1)
    path = folder / "rc.xml"
    path.write_text(text)
    return path


def title_layout(config: Path) -> str:
    """The letters of the title bar's parts, from the left, as the configuration lays them out (openbox's own
    default when it says nothing)."""
    for element in ElementTree.parse(config).iter():
        if element.tag.rsplit("}", 1)[-1] == "titleLayout" and element.text:
            return "".join(letter for letter in element.text.strip().upper() if letter in "NDSLIMC")
    return "NLIMC"


def stop(process: subprocess.Popen) -> None:
    """Ends a process this suite started and reaps it, forcibly if it does not go within two seconds."""
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(2)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


class WaylandCompositor:
    """weston without a screen of its own, for a Wayland session beside the X display: ready once its socket
    answers. path is the socket, which a client names in WAYLAND_DISPLAY."""

    def __init__(self, workdir: Path):
        if not shutil.which("weston"):
            raise RuntimeError("'weston' is missing (scripts/deps installs it)")
        runtime = workdir / "runtime"
        runtime.mkdir(mode=0o700)
        self.path = runtime / "wayland-test"
        env = {key: value for key, value in os.environ.items() if key not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env["XDG_RUNTIME_DIR"] = str(runtime)
        self._process = subprocess.Popen(
            ["weston", "--backend=headless-backend.so", f"--socket={self.path.name}", "--no-config"], env=env,
            stdin=subprocess.DEVNULL, stdout=open(workdir / "weston.log", "wb"), stderr=subprocess.STDOUT)
        if not wait_until(self._answers):
            self.close()
            raise RuntimeError(f"weston did not come up; see {workdir / 'weston.log'}")

    def _answers(self) -> bool:
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as client:
            try:
                client.connect(str(self.path))
            except OSError:
                return False
        return True

    def close(self) -> None:
        stop(self._process)
