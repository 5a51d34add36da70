"""The program's controls by their accessible names, over a private AT-SPI bus: what has the focus, where a
control is on the screen, whether a menu item is checked.

The bus outlives the X displays: it is reached through the private session bus, which this module makes the
session bus of this process and of every program started after it.
"""

from __future__ import annotations

import os
import shutil
import subprocess
import warnings
from pathlib import Path
from typing import Iterator, Optional

from desktop import TIMEOUT, Rect, stop, wait_until

LAUNCHER_PATHS = ("/usr/libexec/at-spi-bus-launcher", "/usr/lib/at-spi2-core/at-spi-bus-launcher")


class AccessibilityBus:
    """A private session bus with the accessibility bus launcher on it."""

    def __init__(self, workdir: Path):
        self._processes: list[subprocess.Popen] = []
        launcher = next((path for path in LAUNCHER_PATHS if os.access(path, os.X_OK)), None)
        for tool, found in (("dbus-daemon", shutil.which("dbus-daemon")), ("at-spi-bus-launcher", launcher),
                            ("dbus-send", shutil.which("dbus-send"))):
            if not found:
                raise RuntimeError(f"'{tool}' is missing (scripts/deps installs it)")
        # Neither the bus nor the launcher may reach a desktop session or an X display of the user's, and the
        # launcher puts its socket in a runtime folder of its own.
        env = {key: value for key, value in os.environ.items()
               if key not in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS")}
        runtime = workdir / "runtime"
        runtime.mkdir(mode=0o700)
        env["XDG_RUNTIME_DIR"] = str(runtime)
        daemon = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"], env=env,
                                  stdout=subprocess.PIPE, stdin=subprocess.DEVNULL,
                                  stderr=open(workdir / "dbus-daemon.log", "wb"))
        self._processes.append(daemon)
        address = daemon.stdout.readline().decode().strip()
        if not address:
            self.close()
            raise RuntimeError("the private session bus did not start")
        env["DBUS_SESSION_BUS_ADDRESS"] = address
        log = open(workdir / "at-spi-bus-launcher.log", "wb")
        self._processes.append(subprocess.Popen([launcher], env=env, stdin=subprocess.DEVNULL, stdout=log,
                                                stderr=subprocess.STDOUT))
        # Asked before the launcher has its name, the bus would start a second launcher of its own.
        if not (wait_until(lambda: self._has_launcher(env)) and self._ask_address(env)):
            self.close()
            raise RuntimeError(f"the accessibility bus did not start; see {workdir / 'at-spi-bus-launcher.log'}")
        self.session_address = address
        # This process and the programs it starts find the accessibility bus through the session bus: given the
        # accessibility bus's address directly, the program never registers with it.
        for key in ("DISPLAY", "WAYLAND_DISPLAY", "AT_SPI_BUS_ADDRESS"):
            os.environ.pop(key, None)
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = address

    @staticmethod
    def _has_launcher(env: dict[str, str]) -> bool:
        reply = subprocess.run(["dbus-send", "--session", "--print-reply=literal", "--dest=org.freedesktop.DBus",
                                "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                                "string:org.a11y.Bus"], env=env, capture_output=True, text=True, timeout=TIMEOUT)
        return reply.returncode == 0 and reply.stdout.split()[-1:] == ["true"]

    @staticmethod
    def _ask_address(env: dict[str, str]) -> Optional[str]:
        reply = subprocess.run(["dbus-send", "--session", "--print-reply=literal", "--dest=org.a11y.Bus",
                                "/org/a11y/bus", "org.a11y.Bus.GetAddress"], env=env, capture_output=True,
                               text=True, timeout=TIMEOUT)
        address = reply.stdout.strip()
        return address if reply.returncode == 0 and address else None

    def env(self) -> dict[str, str]:
        """What a program needs to show itself on this bus."""
        return {"DBUS_SESSION_BUS_ADDRESS": self.session_address, "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}

    def close(self) -> None:
        for process in reversed(self._processes):
            stop(process)
        self._processes.clear()


def _pyatspi():
    # Imported late: the library settles on its bus when first used.
    import pyatspi
    return pyatspi


class Accessible:
    """One running program's accessible objects, read afresh on every query: the library's cache is fed by
    events, and nothing here runs their loop."""

    def __init__(self, pid: int):
        self.pid = pid
        self._app = None

    def application(self):
        if self._app is None:
            pyatspi = _pyatspi()
            desktop = pyatspi.Registry.getDesktop(0)
            for app in children(desktop):
                try:
                    if app.get_process_id() == self.pid:
                        self._app = app
                        break
                except Exception:
                    continue
        if self._app is not None:
            from gi.repository import Atspi
            self._app.set_cache_mask(Atspi.Cache.NONE)
            self._app.clear_cache()
        return self._app

    def windows(self) -> list:
        app = self.application()
        return children(app) if app is not None else []

    def window(self, title: str):
        """The top-level accessible whose name is the window's title and which is showing."""
        pyatspi = _pyatspi()
        for window in self.windows():
            if name(window) == title and _has(window, pyatspi.STATE_SHOWING):
                return window
        return None

    def find(self, title: str, control: str, control_role: Optional[str] = None):
        """The control named so in the window titled so; control_role is AT-SPI's role name, e.g. 'push button'."""
        window = self.window(title)
        if window is None:
            return None
        for node in descendants(window):
            if name(node) == control and (control_role is None or role(node) == control_role):
                return node
        return None

    def focused(self, title: str):
        """The control with the keyboard focus in the window titled so."""
        pyatspi = _pyatspi()
        window = self.window(title)
        if window is None:
            return None
        for node in descendants(window):
            if _has(node, pyatspi.STATE_FOCUSED):
                return node
        return None

    def menu_items(self, menu: str) -> list:
        """The items of the main window's menu named so, in order (names without their '&')."""
        for window in self.windows():
            for node in descendants(window):
                if role(node) == "menu item" and name(node) == menu:
                    return [child for child in descendants(node) if role(child) == "menu item"]
        return []

    def menu_item(self, menu: str, item: str):
        """The item named so in the main window's menu named so."""
        return next((child for child in self.menu_items(menu) if name(child) == item), None)


def children(node) -> list:
    try:
        return [child for child in (node.get_child_at_index(i) for i in range(node.get_child_count()))
                if child is not None]
    except Exception:
        return []


def descendants(node, depth: int = 12) -> Iterator:
    if depth == 0:
        return
    for child in children(node):
        yield child
        yield from descendants(child, depth - 1)


def name(node) -> Optional[str]:
    try:
        return node.get_name()
    except Exception:
        return None


def role(node) -> Optional[str]:
    try:
        return node.get_role_name()
    except Exception:
        return None


def description(node) -> Optional[str]:
    try:
        return node.get_description()
    except Exception:
        return None


def actions(node) -> list[str]:
    """The names of the actions the control offers, as a screen reader lists them."""
    from gi.repository import Atspi
    try:
        # The library's newer call for an action's name would be get_name, which the accessible's own name hides in
        # the Python binding; the older one it marks deprecated is the one there is.
        with warnings.catch_warnings():
            warnings.simplefilter("ignore", DeprecationWarning)
            return [Atspi.Action.get_action_name(node, i) for i in range(node.get_n_actions())]
    except Exception:
        return []


def do_action(node, action_name: str) -> bool:
    """Asks the control to do the action named so, as a screen reader does; False when it has none of that name."""
    names = actions(node)
    if action_name not in names:
        return False
    try:
        return bool(node.do_action(names.index(action_name)))
    except Exception:
        return False


def _has(node, state) -> bool:
    try:
        return node.get_state_set().contains(state)
    except Exception:
        return False


def is_showing(node) -> bool:
    return _has(node, _pyatspi().STATE_SHOWING)


def is_checked(node) -> bool:
    return _has(node, _pyatspi().STATE_CHECKED)


def extents(node) -> Optional[Rect]:
    """The control's rectangle on the screen."""
    from gi.repository import Atspi
    try:
        box = node.get_extents(Atspi.CoordType.SCREEN)
    except Exception:
        return None
    return Rect(box.x, box.y, box.width, box.height)

