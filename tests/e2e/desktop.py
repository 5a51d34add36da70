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
import pytest
from PIL import Image
from Xlib import X, Xatom, Xutil, display as xdisplay, error as xerror, protocol

# python-xlib keeps the table of event classes in one dict for every connection of the process and fills it in with
# each server's extension event codes: once a second server numbers its extensions otherwise (XWayland beside Xvfb),
# opening a connection fails. Each connection gets a table of its own.
_open_connection = protocol.display.Display.__init__


def _connection_with_own_event_classes(self, *args, **kwargs):
    self.event_classes = protocol.event.event_class.copy()
    _open_connection(self, *args, **kwargs)


protocol.display.Display.__init__ = _connection_with_own_event_classes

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

    def grown(self, by: int) -> "Rect":
        return Rect(self.x - by, self.y - by, self.w + 2 * by, self.h + 2 * by)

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
class WindowManager:
    """A desktop the suite runs on: how its window manager starts and when it is ready, and what it does not do that
    a test may need (lacks: each such thing with the reason), for which that test is skipped there.

    command: the window manager's command line before the arguments the server adds (none: no window manager);
    ready: root window properties it sets once it has taken the screen, besides its _NET_SUPPORTING_WM_CHECK;
    env: what it needs besides the display's environment; session_bus: it needs a D-Bus session of its own;
    shadows: how far beyond a window's frame its compositor draws a shadow over what lies beneath."""

    name: str
    command: tuple[str, ...] = ()
    ready: tuple[str, ...] = ()
    env: tuple[tuple[str, str], ...] = ()
    session_bus: bool = False
    lacks: tuple[tuple[str, str], ...] = ()
    shadows: int = 0
    # Its maximised frame reaches past the work area (its borders beyond the screen's edges), covering it.
    overhangs: bool = False
    # It takes hold of a window dragged by its title bar where the pointer first moves with the button down, not
    # where the button went down.
    drags_from_first_motion: bool = False
    # Files it is given in a home folder of its own (path within the home, text), so that it reads no user's.
    home: tuple[tuple[str, str], ...] = ()

    @property
    def present(self) -> bool:
        """Whether there is a window manager at all."""
        return self.name != "none"

    def has(self, feature: str) -> bool:
        return feature not in dict(self.lacks)

    def require(self, *features: str) -> None:
        """Skips the test where the window manager lacks one of the features, with the reason."""
        for feature in features:
            reason = dict(self.lacks).get(feature)
            if reason is not None:
                pytest.skip(f"{self.name}: {reason}")

    def __str__(self) -> str:
        return self.name


# What a desktop may lack, as WindowManager.lacks names it:
#   title-buttons   the title bar's parts as windows of their own in openbox's title layout (title_buttons)
#   left-border, bottom-border   a border to rest the pointer on beside or below a window
#   frames          a frame at all (a title bar to drag, buttons to click)
#   openbox-config  openbox's configuration: its themes and its rules for where a window opens
#   wm-requests     maximising and minimising a window another client asks for
#   screen-pixels   the screen's pixels beyond one window (a rootless X server has no root window to read)
#   taskbar         a taskbar or window switcher, which lists the windows it does not skip
#   title-drag      moving a window dragged by its title bar with the pointer the suite moves
#   tool-maximise, tool-minimise   maximising or minimising a tool window (a popup) that another client asks for
#   click-focus     giving the keyboard to the window a click goes to
# GTK's window managers start an accessibility bus of their own unless told not to; the program's is private.
GTK_QUIET = (("NO_AT_BRIDGE", "1"), ("GTK_A11Y", "none"))
NO_TITLE_BUTTONS = "it draws the title bar's buttons itself rather than as windows of their own"
NO_TOOL_MAXIMISE = ("tool-maximise", "it maximises no tool (utility) window: the actions it allows one name no "
                                      "maximise")
NO_TOOL_MINIMISE = ("tool-minimise", "it minimises no tool (utility) window: the actions it allows one name no "
                                     "minimise")
NO_BORDERS = tuple((side, f"its frames have no {side.replace('-', ' ')}, only a title bar")
                   for side in ("left-border", "bottom-border"))
# How far mutter's shadows reach beyond a frame, at most.
SHADOWS = 64
WINDOW_MANAGERS = {
    "openbox": WindowManager("openbox", ("openbox", "--sm-disable"), ready=("_OB_THEME",),
                             lacks=(("taskbar", "it has no taskbar"),)),
    "xfwm4": WindowManager("xfwm4", ("xfwm4", "--compositor=off", "--sm-client-disable"), env=GTK_QUIET,
                           session_bus=True, lacks=(("title-buttons", NO_TITLE_BUTTONS), NO_TOOL_MAXIMISE,
                                                    ("openbox-config", "it is not openbox"),
                                                    ("taskbar", "it has no taskbar"))),
    "metacity": WindowManager("metacity", ("metacity", "--sm-disable", "--no-composite"), env=GTK_QUIET,
                              session_bus=True, lacks=(("title-buttons", NO_TITLE_BUTTONS), NO_TOOL_MAXIMISE,
                                                       ("openbox-config", "it is not openbox"),
                                                       ("taskbar", "it has no taskbar"))),
    "mutter": WindowManager("mutter", ("mutter", "--x11", "--replace", "--sm-disable"), env=GTK_QUIET,
                            session_bus=True, shadows=SHADOWS,
                            lacks=(("title-buttons", NO_TITLE_BUTTONS), *NO_BORDERS, NO_TOOL_MAXIMISE, NO_TOOL_MINIMISE,
                                                     ("openbox-config", "it is not openbox"),
                                                     ("taskbar", "it has no taskbar"))),
    # Its frames come from a decoration plugin: Breeze's (kwin-style-breeze), which draws no side or bottom border.
    "kwin_x11": WindowManager("kwin_x11", ("kwin_x11", "--replace"), env=(("KWIN_COMPOSE", "N"),),
                              session_bus=True,
                              lacks=(("title-buttons", NO_TITLE_BUTTONS), *NO_BORDERS, NO_TOOL_MINIMISE,
                                     ("openbox-config", "it is not openbox"), ("taskbar", "it has no taskbar"))),
    # Without a wallpaper setter fluxbox would put up a message window saying so.
    "fluxbox": WindowManager("fluxbox", ("fluxbox",), drags_from_first_motion=True, home=((".fluxbox/overlay", "background: none\n"),), lacks=(("title-buttons", NO_TITLE_BUTTONS),
                                                             ("openbox-config", "it is not openbox"))),
    "icewm": WindowManager("icewm", ("icewm",), overhangs=True, lacks=(("title-buttons", NO_TITLE_BUTTONS),
                                                                       NO_TOOL_MAXIMISE, NO_TOOL_MINIMISE,
                                                       ("openbox-config", "it is not openbox"))),
    "none": WindowManager("none", lacks=(("frames", "without a window manager no window has a frame"),
                                         ("title-buttons", "without a window manager no window has a title bar"),
                                         ("left-border", "without a window manager no window has a border"),
                                         ("bottom-border", "without a window manager no window has a border"),
                                         ("openbox-config", "it is not openbox"),
                                         ("wm-requests", "without a window manager nobody maximises a window"),
                                         ("click-focus", "without a window manager a click gives no window the "
                                                         "keyboard"),
                                         ("taskbar", "it has no taskbar"))),
}
OPENBOX = WINDOW_MANAGERS["openbox"]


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
    """Xvfb on a display it picks itself, with a window manager (openbox unless named), ready once the window
    manager has taken the screen: openbox, say, once it has set its theme on the root window, as on its first start
    a window mapped earlier can stay unmapped.

    monitors: the monitors the screen is divided into, as RandR defines them before the window manager starts (one
    covering the screen by default); openbox_config: the configuration openbox reads (its own by default); with
    own_config, openbox reads a copy of it that set_theme may change."""

    # What the program is told of the platform: X, as the session has nothing else.
    platform = {"QT_QPA_PLATFORM": "xcb"}

    def __init__(self, width: int, height: int, workdir: Path, monitors: tuple[Rect, ...] = (),
                 openbox_config: Optional[Path] = None, own_config: bool = False, wm: WindowManager = OPENBOX):
        self.width, self.height = width, height
        self.workdir = workdir
        self.wm = wm
        self.monitors = monitors or (Rect(0, 0, width, height),)
        self._processes: list[subprocess.Popen] = []
        for tool in ("Xvfb", "xdotool", *wm.command[:1], *(("dbus-run-session",) if wm.session_bus else ()),
                     *(("xrandr",) if monitors else ())):
            if not shutil.which(tool):
                raise RuntimeError(f"'{tool}' is missing (scripts/deps or scripts/desktops installs it)")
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
        if wm is OPENBOX:
            # Named explicitly, so that the title bar's layout read from it is the one openbox shows.
            self.openbox_config = openbox_config or default_openbox_config()
            if own_config:
                self.openbox_config = Path(shutil.copy(self.openbox_config, workdir / "rc.xml"))
        self._start_window_manager()

    def _start_window_manager(self) -> None:
        wm = self.wm
        if not wm.command:
            return
        command = [*wm.command, *(("--config-file", str(self.openbox_config)) if self.openbox_config else ())]
        if wm.session_bus:
            command = ["dbus-run-session", "--", *command]
        env = dict(wm.env)
        if wm.home:
            home = self.workdir / f"{wm.name}-home"
            for name, text in wm.home:
                (home / name).parent.mkdir(parents=True, exist_ok=True)
                (home / name).write_text(text)
            env["HOME"] = str(home)
        # In a process group of its own, so that its session bus and anything else it starts end with it.
        process = subprocess.Popen(command, env=self.env(**env), stdin=subprocess.DEVNULL,
                                   stdout=self._log(wm.name), stderr=subprocess.STDOUT, start_new_session=True)
        process.own_group = True
        self._processes.append(process)
        if not wait_until(lambda: self._wm_ready(process)):
            self.close()
            raise RuntimeError(f"{wm.name} did not come up; see {self.workdir / f'{wm.name}.log'}")

    def _wm_ready(self, process: subprocess.Popen) -> bool:
        if process.poll() is not None:
            raise RuntimeError(f"{self.wm.name} ended ({process.returncode}); see "
                               f"{self.workdir / f'{self.wm.name}.log'}")
        check = self._root_property("_NET_SUPPORTING_WM_CHECK")
        if check is None or not len(check) or self._property(self._window(check[0]), "_NET_SUPPORTING_WM_CHECK") \
                is None:
            return False
        return all(self._root_property(name) is not None for name in self.wm.ready)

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
        """The windows the window manager lists; without one, the root window's children, the top-level windows."""
        if not self.wm.present:
            try:
                return [child.id for child in self.root.query_tree().children]
            except xerror.XError:
                return []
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
        if not self.wm.present:
            return Margins(0, 0, 0, 0)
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
            return Geometry(self._place(self._window(wid)), extents)
        except xerror.XError:
            return None

    def _place(self, window, border: bool = False) -> Rect:
        """Where the X window is on the screen, inside its border or with it."""
        size = window.get_geometry()
        origin = self.root.translate_coords(window, 0, 0)
        inside = Rect(origin.x, origin.y, size.width, size.height)
        return inside.grown(size.border_width) if border else inside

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
        if not self.wm.present:
            # Without a window manager the window with the input focus is the active one.
            try:
                focus = self.x.get_input_focus().focus
                if isinstance(focus, int) or focus.id == self.root.id:
                    return None
                return self._frame_window(focus.id).id
            except xerror.XError:
                return None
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
        """The work area the window manager publishes; the whole screen where it publishes none."""
        value = self._root_property("_NET_WORKAREA")
        return Rect(*value[:4]) if value is not None and len(value) >= 4 else Rect(0, 0, self.width, self.height)

    def size_hint_faults(self, wid: int) -> list[str]:
        """What is wrong with the sizes the window gives the window manager (WM_NORMAL_HINTS, ICCCM 4.1.2.3)."""
        try:
            hints = self._window(wid).get_wm_normal_hints()
            size = self._window(wid).get_geometry()
        except xerror.XError:
            return ["it is gone"]
        if hints is None:
            return []
        faults = []
        if hints.flags & Xutil.PBaseSize and (hints.base_width < 0 or hints.base_height < 0):
            faults.append(f"a base size of {hints.base_width}x{hints.base_height}")
        # None of the program's windows asks to be resized in steps; a window manager that honours steps keeps a
        # maximised window short of its work area.
        if hints.flags & Xutil.PResizeInc and (hints.width_inc > 1 or hints.height_inc > 1):
            faults.append(f"a resize increment of {hints.width_inc}x{hints.height_inc}")
        if hints.flags & Xutil.PMinSize and (size.width < hints.min_width or size.height < hints.min_height):
            faults.append(f"{size.width}x{size.height}, below its minimum {hints.min_width}x{hints.min_height}")
        if hints.flags & Xutil.PMaxSize and (size.width > hints.max_width or size.height > hints.max_height):
            faults.append(f"{size.width}x{size.height}, above its maximum {hints.max_width}x{hints.max_height}")
        return faults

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

    def shows_whole(self, wid: int, geometry: Geometry) -> bool:
        """Whether the window manager's frame holds all of the window as geometry has it. Openbox animates a window
        it minimises or restores as its title bar alone, already mapped over the client in its place: a click
        meant for the client then lands on the window beneath."""
        try:
            # Some draw the frame's border as its X window's own (fluxbox).
            frame = self._place(self._frame_window(wid), border=True)
        except xerror.XError:
            return False
        return frame.intersected(geometry.frame) == geometry.frame

    def title_buttons(self, wid: int) -> dict[str, Rect]:
        """The title bar's parts on the screen by their letters in openbox's title layout (N icon, L label,
        I iconify, M maximise, C close, S shade, D all desktops): openbox draws each as a window of its own, in
        the layout's order from the left. Empty when the window has no title bar."""
        extents = self.extents(wid)
        if extents is None:
            return {}
        if not self.wm.has("title-buttons"):
            # Only the label is known, between the buttons at either end: the title bar's middle.
            geometry = self.geometry(wid)
            if geometry is None or extents.top < 8:
                return {}
            frame = geometry.frame
            return {"L": Rect(frame.x + frame.w // 3, frame.y + extents.top // 4, frame.w // 3, extents.top // 2)}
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
        assert self.openbox_config is not None, f"{self.wm} is not openbox"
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
        """Presses the first button at start and lets it go at end, moving in steps a window manager follows; one
        that takes hold at the first move is dragged a pixel further on, so that it moves a window as far."""
        self.move(*start)
        self.xdotool("mousedown", 1)
        try:
            if self.wm.drags_from_first_motion:
                # A pixel's move to take hold, and the whole way from there, as a person's hand goes.
                start = (start[0] + 1, start[1])
                end = (end[0] + 1, end[1])
                self.move(*start)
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
    """Ends a process this suite started and reaps it, forcibly if it does not go within two seconds; one started
    in a session of its own (start_new_session) ends with its whole process group, what it started among it."""
    group = getattr(process, "own_group", False)

    def signal(number: int) -> None:
        try:
            if group:
                os.killpg(process.pid, number)
            elif process.poll() is None:
                process.send_signal(number)
        except ProcessLookupError:
            pass
    signal(15)
    try:
        process.wait(2)
    except subprocess.TimeoutExpired:
        signal(9)
        process.wait()
    if group:
        # What it started may outlive it by a moment.
        signal(9)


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


class XWaylandSession(XServer):
    """A GNOME Wayland session: mutter as a headless Wayland compositor of one virtual monitor, with a rootless
    XWayland, in a D-Bus session of its own; ready once XWayland answers and mutter manages it. Its root window
    holds no pixels, so what is grabbed is read from the window in front at the place asked for."""

    # Qt could take either platform here (its Wayland plugin is installed): the program chooses.
    platform: dict[str, str] = {}

    def __init__(self, width: int, height: int, workdir: Path):
        self.width, self.height = width, height
        self.workdir = workdir
        self.wm = WINDOW_MANAGERS_WAYLAND
        self.monitors = (Rect(0, 0, width, height),)
        self.openbox_config = None
        self._processes = []
        self.x = None
        for tool in ("mutter", "Xwayland", "dbus-run-session", "xdotool"):
            if not shutil.which(tool):
                raise RuntimeError(f"'{tool}' is missing (scripts/deps installs it)")
        self.runtime = workdir / "runtime"
        self.runtime.mkdir(mode=0o700)
        self.wayland_display = self.runtime / "wayland-test"
        env = {key: value for key, value in os.environ.items()
               if key not in ("DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS")}
        env.update(XDG_RUNTIME_DIR=str(self.runtime), XDG_SESSION_TYPE="wayland", **dict(GTK_QUIET))
        log_path = workdir / "mutter.log"
        process = subprocess.Popen(
            ["dbus-run-session", "--", "mutter", "--headless", "--wayland", "--sm-disable",
             "--wayland-display", self.wayland_display.name, "--virtual-monitor", f"{width}x{height}"],
            env=env, stdin=subprocess.DEVNULL, stdout=open(log_path, "wb"), stderr=subprocess.STDOUT,
            start_new_session=True)
        process.own_group = True
        self._processes.append(process)

        def display_named() -> Optional[str]:
            if process.poll() is not None:
                raise RuntimeError(f"mutter ended ({process.returncode}); see {log_path}")
            found = re.search(r"Using public X11 display (:\d+)", log_path.read_text(errors="replace"))
            auth = sorted(self.runtime.glob(".mutter-Xwaylandauth.*"))
            return found.group(1) if found and auth else None
        self.name = wait_until(display_named)
        if not self.name:
            self.close()
            raise RuntimeError(f"mutter started no XWayland; see {log_path}")
        self.xauthority = str(sorted(self.runtime.glob(".mutter-Xwaylandauth.*"))[0])
        os.environ["XAUTHORITY"] = self.xauthority
        try:
            self.x = wait_until(self._connect)
        finally:
            del os.environ["XAUTHORITY"]
        if not self.x:
            self.close()
            raise RuntimeError(f"XWayland at {self.name} does not answer; see {log_path}")
        self.root = self.x.screen().root
        if not wait_until(lambda: self._wm_ready(process)):
            self.close()
            raise RuntimeError(f"mutter does not manage XWayland's windows; see {log_path}")

    def _connect(self):
        try:
            return xdisplay.Display(self.name)
        except Exception:  # the X server is not listening yet
            return None

    def env(self, **extra: str) -> dict[str, str]:
        env = dict(os.environ, DISPLAY=self.name, XAUTHORITY=self.xauthority,
                   WAYLAND_DISPLAY=str(self.wayland_display), XDG_SESSION_TYPE="wayland", **extra)
        return env

    def grab(self, rect: Optional[Rect] = None) -> numpy.ndarray:
        rect = rect or Rect(0, 0, self.width, self.height)
        window = self._window_at(rect)
        if window is None:
            return numpy.zeros((rect.h, rect.w, 3), dtype=numpy.uint8)
        origin = self.root.translate_coords(window, 0, 0)
        size = window.get_geometry()
        inside = rect.intersected(Rect(origin.x, origin.y, size.width, size.height))
        pixels = numpy.zeros((rect.h, rect.w, 3), dtype=numpy.uint8)
        if not inside.empty:
            image = window.get_image(inside.x - origin.x, inside.y - origin.y, inside.w, inside.h, X.ZPixmap,
                                     0xFFFFFFFF)
            got = numpy.frombuffer(image.data, dtype=numpy.uint8).reshape(inside.h, inside.w, 4)
            pixels[inside.y - rect.y:inside.y - rect.y + inside.h, inside.x - rect.x:inside.x - rect.x + inside.w] = \
                got[:, :, 2::-1]
        return pixels

    def _window_at(self, rect: Rect):
        """The top-most managed window that holds the rectangle's centre."""
        for wid in reversed(self._root_property("_NET_CLIENT_LIST_STACKING") or []):
            geometry = self.geometry(wid) if self.is_viewable(wid) else None
            if geometry is not None and rect.centre in geometry.client:
                return self._window(wid)
        return None

    def screenshot(self, path: Path) -> Path:
        """Each window's pixels where it is, in stacking order, on black."""
        canvas = numpy.zeros((self.height, self.width, 3), dtype=numpy.uint8)
        screen = Rect(0, 0, self.width, self.height)
        for wid in self._root_property("_NET_CLIENT_LIST_STACKING") or []:
            geometry = self.geometry(wid) if self.is_viewable(wid) else None
            if geometry is None:
                continue
            part = geometry.client.intersected(screen)
            if part.empty:
                continue
            try:
                image = self._window(wid).get_image(part.x - geometry.client.x, part.y - geometry.client.y, part.w,
                                                    part.h, X.ZPixmap, 0xFFFFFFFF)
            except xerror.XError:
                continue
            got = numpy.frombuffer(image.data, dtype=numpy.uint8).reshape(part.h, part.w, 4)
            canvas[part.y:part.y + part.h, part.x:part.x + part.w] = got[:, :, 2::-1]
        Image.fromarray(canvas).save(path)
        return path


WINDOW_MANAGERS_WAYLAND = WindowManager(
    "gnome-wayland", lacks=(("title-buttons", NO_TITLE_BUTTONS), ("openbox-config", "it is not openbox"), *NO_BORDERS,
                            NO_TOOL_MAXIMISE, NO_TOOL_MINIMISE,
                            ("title-drag", "the pointer xdotool moves is XWayland's alone; mutter moves a window by "
                                           "the compositor's own pointer"),
                            ("screen-pixels", "a rootless XWayland has no root window to read"),
                            ("screen-resize", "XWayland's screen is the compositor's, which xrandr cannot resize"),
                            ("taskbar", "it has no taskbar")))

# Every desktop the suite knows, by name.
DESKTOPS = {**WINDOW_MANAGERS, "gnome-wayland": WINDOW_MANAGERS_WAYLAND}


def desktop_server(desktop: str, width: int, height: int, workdir: Path, **options) -> XServer:
    """The desktop named so (one of DESKTOPS) on a screen of that size; options go to XServer (openbox's)."""
    if desktop == "gnome-wayland":
        return XWaylandSession(width, height, workdir)
    return XServer(width, height, workdir, wm=DESKTOPS[desktop], **options)
