"""The Settings program on a test display: starting it, its windows, and the figures it gives for them."""

from __future__ import annotations

import json
import os
import subprocess
from dataclasses import dataclass
from functools import lru_cache
from pathlib import Path
from typing import Optional

import pytest

import accessibility
from accessibility import Accessible, AccessibilityBus
from desktop import TIMEOUT, Geometry, Margins, Rect, XServer, stop, wait_until

# The screen sizes the program is checked on: a large one, and two on which its popups reach the screen's edges.
SCREENS = ((1280, 1024), (1024, 768), (800, 600))


def screen_id(size: tuple[int, int]) -> str:
    return f"{size[0]}x{size[1]}"


# For tests that one screen size is enough for. The display fixture is shared by the tests of one size only when
# they name the very same size object.
ON_LARGE_SCREEN = pytest.mark.parametrize("screen", [SCREENS[0]], indirect=True, ids=screen_id)

MAIN_TITLE = "Setup"
HELP_TITLE = "Instructions for Settings utility"
HELP_TEXT = "How to use this program"
POWER_TITLE = "External Power Selection"
FIRST_STOP = "DC Power"


@dataclass(frozen=True)
class PopupFigures:
    """Where the program puts a circle's popup on this screen: its client area and the controls in it."""

    client: Rect
    memo: Rect
    placement: tuple[int, int]


@dataclass(frozen=True)
class Circle:
    name: str
    title: str
    box: Rect
    popup: Optional[PopupFigures]


class Layout:
    """The layout tool's report for the measured main window: each circle and its popup."""

    def __init__(self, report: dict):
        self.circles = []
        for entry in report["circles"]:
            popup = entry.get("popup")
            figures = None
            if popup:
                figures = PopupFigures(Rect(*popup["client"]), Rect(*popup["memo"]), tuple(popup["placement"]))
            self.circles.append(Circle(entry["name"], entry["displayTitle"], Rect(*entry["box"]), figures))

    def circle(self, name: str) -> Circle:
        return next(circle for circle in self.circles if circle.name == name)

    def popup(self, title: str) -> PopupFigures:
        return next(circle.popup for circle in self.circles if circle.title == title and circle.popup)

    def boxes(self) -> list[Rect]:
        return [circle.box for circle in self.circles]


@lru_cache(maxsize=None)
def _layout_report(tool: Path, outer: tuple[int, int], origin: tuple[int, int], frame: Margins,
                   screen: tuple[int, int]) -> dict:
    result = subprocess.run(
        [str(tool), "--outer", f"{outer[0]}x{outer[1]}", "--client-origin", f"{origin[0]},{origin[1]}",
         "--popup-frame", frame.arg(), "--screen", f"{screen[0]}x{screen[1]}"],
        env=dict(os.environ, QT_QPA_PLATFORM="offscreen"), capture_output=True, text=True,
        timeout=TIMEOUT)
    if result.returncode != 0:
        raise RuntimeError(f"{tool.name} failed ({result.returncode}): {result.stderr.strip()}")
    return json.loads(result.stdout)


class App:
    def __init__(self, x: XServer, bus: AccessibilityBus, program: Path, tool: Path, workdir: Path,
                 runtime: Path):
        self.x = x
        self.tool = tool
        self.workdir = workdir
        self.screenshots: list[Path] = []
        self.log_path = workdir / "settings.log"
        # The pointer waits where no circle will be.
        x.move(x.width - 1, x.height // 2)
        with open(self.log_path, "wb") as log:
            self.process = subprocess.Popen(
                [str(program)], cwd=workdir, stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                env=x.env(QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=str(runtime), **bus.env()))
        self.a11y = Accessible(self.process.pid)
        self.popup_extents: Optional[Margins] = None

    def stop(self) -> None:
        stop(self.process)

    def screenshot(self, name: str) -> Path:
        path = self.x.screenshot(self.workdir / f"{len(self.screenshots) + 1:02d}-{name}.png")
        self.screenshots.append(path)
        return path

    # --- windows ---------------------------------------------------------------------------------------

    def window(self, title: str, what: str = "") -> int:
        wid = self.x.wait_window(title)
        assert wid, (f"no window '{title}' {what} within {TIMEOUT:.0f} s; visible: {self.x.visible_titles()}; "
                     f"program {'running' if self.process.poll() is None else f'ended ({self.process.returncode})'}")
        return wid

    def settled(self, wid: int) -> Geometry:
        geometry = self.x.wait_settled(wid)
        assert geometry, f"window {wid:#x} ('{self.x.title(wid)}') vanished before it settled"
        return geometry

    def active(self, wid: int, what: str) -> None:
        assert self.x.wait_active(wid), (f"{what} did not become the active window; the active one is "
                                         f"'{self.x.active_title()}'")

    def popup_in_place(self, wid: int, title: str) -> tuple[Geometry, PopupFigures]:
        """Waits for the popup to have the client area the program's own figures give it on this screen; answers
        how it was last seen, and those figures."""
        extents = wait_until(lambda: self.x.extents(wid))
        assert extents, f"'{title}' was never framed"
        expected = self.layout(extents).popup(title)

        def in_place() -> Optional[Geometry]:
            geometry = self.x.geometry(wid)
            return geometry if geometry and geometry.client == expected.client else None
        return wait_until(in_place) or self.x.geometry(wid), expected

    def main_window(self) -> tuple[int, Geometry]:
        """The main window as it stays: maximised, its frame over the work area."""
        wid = self.window(MAIN_TITLE)

        def maximised() -> Optional[Geometry]:
            geometry = self.x.geometry(wid)
            states = self.x.state(wid)
            if (geometry and {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"} <= states
                    and geometry.frame == self.x.workarea()):
                return geometry
            return None
        assert wait_until(maximised), (f"the main window is not maximised over the work area {self.x.workarea()}: "
                                       f"{self.x.geometry(wid)}, states {sorted(self.x.state(wid))}")
        return wid, self.settled(wid)

    def help_window(self) -> int:
        """The help window, shown by itself a moment after start, active so that keys reach it."""
        wid = self.window(HELP_TITLE, "after start")
        self.active(wid, "the help window")
        return wid

    def start_tour(self) -> int:
        """Enter in the help window presses Start, which opens the tour's first stop; answers that popup."""
        self.x.key("Return")
        popup = self.window(FIRST_STOP, "after Enter in the help window")
        self.popup_extents = self.x.extents(popup)
        assert wait_until(lambda: self.x.gone(HELP_TITLE)), "the help window stayed after Enter"
        return popup

    def dismiss_help(self) -> None:
        """Start in the help window, then Esc in the tour's first popup: the board as at start, nothing over it.
        Keeps the frame the window manager gave the popup, which every popup gets."""
        self.help_window()
        self.x.key("Escape")
        popup = self.window(FIRST_STOP, "after Esc in the help window")
        self.popup_extents = self.x.extents(popup)
        self.active(popup, f"the tour's '{FIRST_STOP}' popup")
        self.x.key("Escape")
        assert wait_until(lambda: self.x.gone(FIRST_STOP)), f"'{FIRST_STOP}' did not close on Esc"
        assert wait_until(lambda: self.x.gone(HELP_TITLE)), "the help window stayed after Start"

    def focus_main(self) -> Geometry:
        """Makes the main window active with a click on its client area, where nothing else is."""
        wid, geometry = self.main_window()
        if self.x.active_window() != wid:
            spot = self.empty_spot()
            self.x.move(*spot)
            self.x.click()
        self.active(wid, "the main window")
        return geometry

    def menu(self, *keys: str) -> None:
        """Opens a menu of the main window with the first key and presses the others in it."""
        first, *rest = keys
        self.x.key(first)
        assert wait_until(self.x.menu_shown), f"no menu showed after {first}"
        if rest:
            self.x.key(*rest)

    # --- the program's own figures ---------------------------------------------------------------------

    def client_origin(self, main: Geometry) -> tuple[int, int]:
        """The main window's client area's corner on the screen: below the menu bar."""
        bar = wait_until(lambda: self._menu_bar(main))
        assert bar, "the main window shows no menu bar to its accessibility"
        return main.client.x, bar.y + bar.h

    def _menu_bar(self, main: Geometry) -> Optional[Rect]:
        window = self.a11y.window(MAIN_TITLE)
        if window is None:
            return None
        for node in accessibility.descendants(window):
            if accessibility.role(node) == "menu bar":
                bar = accessibility.extents(node)
                # Until the program has the window's place on the screen, it answers with its own guess.
                return bar if bar and bar.x == main.client.x and bar.y == main.client.y else None
        return None

    def layout(self, popup_extents: Optional[Margins] = None) -> Layout:
        """The tool's figures for the main window as it is now on the screen."""
        extents = popup_extents or self.popup_extents
        assert extents is not None, "no popup's frame is known yet"
        _, main = self.main_window()
        origin = self.client_origin(main)
        return Layout(_layout_report(self.tool, (main.frame.w, main.frame.h), origin, extents,
                                     (self.x.width, self.x.height)))

    def empty_spot(self, avoid: tuple[Rect, ...] = ()) -> tuple[int, int]:
        """A point of the main window's client area over no circle and none of the given rectangles."""
        _, main = self.main_window()
        layout = self.layout() if self.popup_extents else None
        blocked = [*(layout.boxes() if layout else []), *avoid]
        c = main.client
        for x, y in ((c.x + 10, c.y + c.h - 10), (c.x + c.w - 10, c.y + c.h - 10), (c.x + c.w - 10, c.y + c.h // 2),
                     (c.x + 10, c.y + c.h // 2)):
            if not any((x, y) in box for box in blocked):
                return x, y
        raise AssertionError(f"no empty spot on the main window {c} clear of {blocked}")
