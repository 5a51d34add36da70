"""The Settings program on a test display: starting it, its windows, and the figures it gives for them."""

from __future__ import annotations

import subprocess
from dataclasses import dataclass
from functools import cached_property, lru_cache
from pathlib import Path
from typing import Optional

import numpy
import pytest
from PIL import Image

import accessibility
from accessibility import Accessible, AccessibilityBus
from desktop import TIMEOUT, Geometry, Margins, Rect, XServer, stop, wait_until
from layout_tool import run_layout_tool

# The screen sizes the program is checked on: a large one, and two on which its popups reach the screen's edges.
SCREENS = ((1280, 1024), (1024, 768), (800, 600))


def screen_id(size: tuple[int, int]) -> str:
    return f"{size[0]}x{size[1]}"


# For tests that one screen size is enough for. The display fixture is shared by the tests of one size only when
# they name the very same size object.
ON_LARGE_SCREEN = pytest.mark.parametrize("screen", [SCREENS[0]], indirect=True, ids=screen_id)

NO_FRAME = Margins(0, 0, 0, 0)


def load_image(path: str) -> numpy.ndarray:
    return numpy.asarray(Image.open(path).convert("RGB"))


class Figures:
    """What the program makes of its form definition, as the layout tool reports it: its components, windows,
    menus and highlight groups, and the pictures it paints (the board at rest, every ring, every jumper). env holds
    the locale the report was made in; the program is started in it too."""

    def __init__(self, report: dict, env: Optional[dict[str, str]] = None):
        self.report = report
        self.env = env or {}
        self.components = {entry["name"]: entry for entry in report["components"]}
        self.main = report["components"][0]
        self.windows = report["windows"]
        self.menus = report["menus"]
        self.groups = report["groups"]
        self.board = report["board"]
        self.circles = {entry["name"]: entry for entry in report["circles"]}
        self.jumpers = {entry["name"]: entry for entry in report["jumpers"]}
        self.icons = report.get("icon", {})

    @property
    def main_title(self) -> str:
        return self.windows["main"]["title"]

    @property
    def help_title(self) -> str:
        return self.windows["help"]["title"]

    @property
    def help_text(self) -> str:
        return self.windows["help"]["text"]

    @property
    def support_title(self) -> str:
        return self.windows["support"]["title"]

    @property
    def main_bounds(self) -> Rect:
        """The main window's outer bounds as its definition gives them."""
        return Rect(*self.main["place"], *self.main["size"])

    def group_of(self, circle: str) -> dict:
        return next(group for group in self.groups if circle in group["members"])

    def title_of(self, circle: str) -> str:
        return self.circles[circle]["displayTitle"]

    def popup_titles(self) -> list[str]:
        return [group["displayTitle"] for group in self.groups
                if any(self.circles[member]["createPopup"] for member in group["members"])]

    def menu_items(self, menu: str) -> list[str]:
        """The texts of the items of the main menu's entry with that text, in order."""
        entry = next(entry for entry in self.menus if entry["text"] == menu)
        return [item["text"] for item in entry["items"]]

    @property
    def first_stop(self) -> str:
        """The tour's first popup: the one of the board's first circle."""
        return self.title_of(self.board["first"])

    def tour(self) -> list[str]:
        """The tour's stops in the order Next takes: the items of the first circle's type menu."""
        return self.menu_items(self.group_of(self.board["first"])["menu"])

    def walk_order(self) -> list[str]:
        """The groups in the order the keyboard walks them: their items in the circles' menus, menu by menu as the
        menu bar shows them."""
        circle_menus = {group["menu"] for group in self.groups}
        return [item for menu in self.menus if menu["text"] in circle_menus for item in self.menu_items(menu["text"])]

    def children(self, parent: str, class_name: str) -> list[dict]:
        return [entry for entry in self.components.values()
                if entry["parent"] == parent and entry["class"] == class_name]

    @cached_property
    def board_rest(self) -> numpy.ndarray:
        return load_image(self.board["images"]["rest"])

    @lru_cache(maxsize=None)
    def ring(self, circle: str, state: str) -> numpy.ndarray:
        return load_image(self.circles[circle]["images"][state])

    @lru_cache(maxsize=None)
    def jumper(self, name: str, state: str) -> numpy.ndarray:
        return load_image(self.jumpers[name]["images"][state])

    def icon(self, size: tuple[int, int]) -> Optional[numpy.ndarray]:
        """The program's icon of that size as (alpha, red, green, blue) rows."""
        path = self.icons.get(f"{size[0]}x{size[1]}")
        if path is None:
            return None
        rgba = numpy.asarray(Image.open(path).convert("RGBA"))
        return rgba[:, :, [3, 0, 1, 2]]


@dataclass(frozen=True)
class PopupFigures:
    """Where the program puts a circle's popup on this screen: its client area and the controls in it."""

    client: Rect
    panel: Rect
    memo: Rect
    buttons: dict[str, Rect]
    status: Rect
    placement: tuple[int, int]


@dataclass(frozen=True)
class Circle:
    name: str
    title: str
    box: Rect
    popup: Optional[PopupFigures]


class Layout:
    """The layout tool's report for the measured main window: the board and each circle and its popup on the
    screen."""

    def __init__(self, report: dict, popups_known: bool):
        self.board = Rect(*report["board"]["rect"])
        self.circles = []
        for entry in report["circles"]:
            popup = entry.get("popup") if popups_known else None
            figures = None
            if popup:
                buttons = {name.capitalize(): Rect(*popup[name]) for name in ("previous", "next", "done")}
                figures = PopupFigures(Rect(*popup["client"]), Rect(*popup["panel"]), Rect(*popup["memo"]), buttons,
                                       Rect(*popup["status"]), tuple(popup["placement"]))
            self.circles.append(Circle(entry["name"], entry["displayTitle"], Rect(*entry["box"]), figures))

    def circle(self, name: str) -> Circle:
        return next(circle for circle in self.circles if circle.name == name)

    def popup(self, title: str) -> PopupFigures:
        found = next((circle.popup for circle in self.circles if circle.title == title and circle.popup), None)
        assert found, f"no popup figures for '{title}': its frame was not known when they were asked for"
        return found

    def boxes(self) -> list[Rect]:
        return [circle.box for circle in self.circles]


@lru_cache(maxsize=None)
def _layout_report(tool: Path, env: tuple[tuple[str, str], ...], outer: tuple[int, int], origin: tuple[int, int],
                   frame: Margins, screen: Rect) -> dict:
    return run_layout_tool(tool, "--outer", f"{outer[0]}x{outer[1]}", "--client-origin", f"{origin[0]},{origin[1]}",
                           "--popup-frame", frame.arg(), "--screen", f"{screen.w}x{screen.h}", "--screen-origin",
                           f"{screen.x},{screen.y}", env=dict(env))


@lru_cache(maxsize=None)
def _help_report(tool: Path, env: tuple[tuple[str, str], ...], main: Rect, frame: Margins,
                 screen: tuple[int, int]) -> dict:
    return run_layout_tool(tool, "--main-frame", f"{main.x},{main.y},{main.w},{main.h}", "--help-frame", frame.arg(),
                           "--help-screen", f"{screen[0]}x{screen[1]}", timeout=TIMEOUT, env=dict(env))


class App:
    def __init__(self, x: XServer, bus: AccessibilityBus, program: Path, tool: Path, figures: Figures, workdir: Path,
                 runtime: Path, env: Optional[dict[str, str]] = None):
        self.x = x
        self.tool = tool
        self.figures = figures
        self.workdir = workdir
        self.screenshots: list[Path] = []
        self.log_path = workdir / "settings.log"
        # The pointer waits where no circle will be.
        x.move(x.width - 1, x.height // 2)
        with open(self.log_path, "wb") as log:
            self.process = subprocess.Popen(
                [str(program)], cwd=workdir, stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                env={**x.env(**x.platform, XDG_RUNTIME_DIR=str(runtime), **bus.env(), **figures.env),
                     **(env or {})})
        self.a11y = Accessible(self.process.pid)
        self.popup_extents: Optional[Margins] = None

    def stop(self) -> None:
        stop(self.process)

    def screenshot(self, name: str) -> Path:
        path = self.x.screenshot(self.workdir / f"{len(self.screenshots) + 1:02d}-{name}.png")
        self.screenshots.append(path)
        return path

    def keep_image(self, name: str, pixels: numpy.ndarray) -> Path:
        """Keeps a picture with the screenshots: what a failed comparison expected, or where it differed."""
        path = self.workdir / f"{len(self.screenshots) + 1:02d}-{name}.png"
        Image.fromarray(pixels).save(path)
        self.screenshots.append(path)
        return path

    def exit_code(self, timeout: float = TIMEOUT) -> Optional[int]:
        """The program's exit code once it has ended by itself; None while it still runs."""
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    # --- windows ---------------------------------------------------------------------------------------

    def window(self, title: str, what: str = "") -> int:
        wid = self.x.wait_window(title)
        assert wid, (f"no window '{title}' {what} within {TIMEOUT:.0f} s; visible: {self.x.visible_titles()}; "
                     f"program {'running' if self.process.poll() is None else f'ended ({self.process.returncode})'}")
        return wid

    def gone(self, title: str, what: str) -> None:
        assert wait_until(lambda: self.x.gone(title)), f"'{title}' is still visible {what}"

    def settled(self, wid: int) -> Geometry:
        geometry = self.x.wait_settled(wid)
        assert geometry, f"window {wid:#x} ('{self.x.title(wid)}') vanished before it settled"
        return geometry

    def active(self, wid: int, what: str) -> None:
        assert self.x.wait_active(wid), (f"{what} did not become the active window; the active one is "
                                         f"'{self.x.active_title()}'")

    def visible_popups(self) -> list[str]:
        titles = set(self.figures.popup_titles())
        return sorted(title for title in self.x.visible_titles() if title in titles)

    def only_popup(self, title: Optional[str], what: str) -> None:
        """Waits until, of all the board's popups, the one titled so alone is visible (none for None)."""
        expected = [title] if title else []
        if not wait_until(lambda: self.visible_popups() == expected):
            self.screenshot("popups")
            pytest.fail(f"{what} left {self.visible_popups() or 'no popup'} visible, not "
                        f"{expected or 'none'}, after {TIMEOUT:.0f} s")

    def popup_in_place(self, wid: int, title: str) -> tuple[Geometry, PopupFigures]:
        """Waits for the popup to have the client area the program's own figures give it on this screen; answers
        how it was last seen, and those figures."""
        extents = wait_until(lambda: self.x.extents(wid))
        assert extents, f"'{title}' was never framed"
        self.popup_extents = extents
        expected = self.layout(extents).popup(title)

        def in_place() -> Optional[Geometry]:
            geometry = self.x.geometry(wid)
            return geometry if geometry and geometry.client == expected.client else None
        return wait_until(in_place) or self.x.geometry(wid), expected

    def popup_settled(self, wid: int, title: str) -> tuple[Geometry, PopupFigures]:
        """The popup as it stays, at its place and size, asserted: a click aimed before may miss."""
        shown, expected = self.popup_in_place(wid, title)
        if shown is None or shown.client != expected.client:
            self.screenshot(f"{slug(title)}-not-in-place")
            pytest.fail(f"'{title}' has its client area at {shown.client if shown else 'nowhere'}, not "
                        f"{expected.client} (placement rule: frame corner at {expected.placement}, kept on the "
                        f"screen); {shown}")
        return shown, expected

    def main_window(self) -> tuple[int, Geometry]:
        """The main window as it stays: maximised, its frame over the work area of the monitor it is on."""
        wid = self.window(self.figures.main_title)

        def work_area(geometry: Geometry) -> Rect:
            return self.x.workarea().intersected(self.x.monitor_of(geometry.frame))

        def maximised() -> Optional[Geometry]:
            geometry = self.x.geometry(wid)
            states = self.x.state(wid)
            if not geometry or not {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"} <= states:
                return None
            area = work_area(geometry)
            shown = geometry.frame.intersected(area) if self.x.wm.overhangs else geometry.frame
            return geometry if shown == area else None
        if not wait_until(maximised):
            shown = self.x.geometry(wid)
            pytest.fail(f"the main window is not maximised over the work area "
                        f"{work_area(shown) if shown else self.x.workarea()}: {shown}, states "
                        f"{sorted(self.x.state(wid))}")
        return wid, self.settled(wid)

    def help_window(self) -> int:
        """The help window, shown by itself a moment after start, active so that keys reach it."""
        wid = self.window(self.figures.help_title, "after start")
        self.active(wid, "the help window")
        return wid

    def start_tour(self) -> int:
        """Enter in the help window presses Start, which opens the tour's first stop; answers that popup."""
        first = self.figures.first_stop
        self.x.key("Return")
        popup = self.window(first, "after Enter in the help window")
        self.popup_extents = self.x.extents(popup)
        self.gone(self.figures.help_title, "after Enter in it")
        return popup

    def shows_progress(self, title: str, text: str) -> bool:
        """Whether the popup titled so shows the tour's progress in those words."""
        node = self.a11y.find(title, text, "label")
        return node is not None and accessibility.is_showing(node)

    def dismiss_help(self) -> None:
        """Start in the help window, then Esc in the tour's first popup: the board as at start, nothing over it.
        Keeps the frame the window manager gave the popup, which every popup gets."""
        first = self.figures.first_stop
        self.help_window()
        self.x.key("Escape")
        popup = self.window(first, "after Esc in the help window")
        self.popup_extents = self.x.extents(popup)
        self.active(popup, f"the tour's '{first}' popup")
        self.x.key("Escape")
        self.gone(first, "after Esc in it")
        self.gone(self.figures.help_title, "after its Start button")

    def drag_by_title(self, wid: int, by: tuple[int, int]) -> Geometry:
        """Drags the window by its title bar as a person does, by so much; answers where it went."""
        self.x.wm.require("frames", "title-drag")
        shown = self.settled(wid)
        title = self.x.title(wid)
        label = self.x.title_buttons(wid).get("L")
        assert label, f"'{title}' shows no title bar to drag it by"
        self.x.drag(label.centre, (label.centre[0] + by[0], label.centre[1] + by[1]))
        target = shown.frame.moved(*by).corner

        def dragged() -> Optional[Geometry]:
            geometry = self.x.geometry(wid)
            return geometry if geometry is not None and geometry.frame.corner == target else None
        moved = wait_until(dragged)
        if not moved:
            self.screenshot("dragged")
            pytest.fail(f"'{title}' did not follow its title bar dragged by {by} from {shown}: {self.x.geometry(wid)}")
        return moved

    def focus_main(self) -> Geometry:
        """Makes the main window active with a click on its client area, where nothing else is."""
        wid, geometry = self.main_window()
        if self.x.active_window() != wid:
            self.x.click_at(self.empty_spot())
        self.active(wid, "the main window")
        return geometry

    def menu(self, *keys: str) -> None:
        """Opens a menu of the main window with the first key and presses the others in it."""
        first, *rest = keys
        self.x.key(first)
        assert wait_until(self.x.menu_shown), f"no menu showed after {first}"
        if rest:
            self.x.key(*rest)

    def hover(self, circle: str) -> tuple[int, Geometry, PopupFigures]:
        """Puts the pointer on the circle and waits for its group's popup in place and active."""
        title = self.figures.title_of(circle)
        self.x.move(*self.layout().circle(circle).box.centre)
        wid = self.window(title, f"after the pointer went onto the circle {circle}")
        shown, expected = self.popup_settled(wid, title)
        self.active(wid, f"the popup '{title}'")
        return wid, shown, expected

    def press(self, title: str, control: str, where: Optional[Rect] = None,
              control_role: str = "push button") -> None:
        """Clicks the control named so in the window titled so, in its middle, once it is where the program's
        figures put it (when given) and showing."""
        def ready():
            node = self.a11y.find(title, control, control_role)
            if node is None or not accessibility.is_showing(node):
                return None
            box = accessibility.extents(node)
            return box if box and not box.empty and (where is None or box == where) else None
        box = wait_until(ready)
        if not box:
            node = self.a11y.find(title, control, control_role)
            self.screenshot(f"no-{slug(control)}")
            pytest.fail(f"no {control_role} '{control}' showing in '{title}'"
                        + (f" at {where}" if where else "") + " to click; "
                        + ("none at all" if node is None else f"it is at {accessibility.extents(node)}"))
        self.x.click_at(box.centre)

    # --- the program's own figures ---------------------------------------------------------------------

    def client_origin(self, main: Geometry) -> tuple[int, int]:
        """The main window's client area's corner on the screen: below the menu bar."""
        bar = wait_until(lambda: self._menu_bar(main))
        assert bar, "the main window shows no menu bar to its accessibility"
        return main.client.x, bar.y + bar.h

    def _menu_bar(self, main: Geometry) -> Optional[Rect]:
        window = self.a11y.window(self.figures.main_title)
        if window is None:
            return None
        for node in accessibility.descendants(window):
            if accessibility.role(node) == "menu bar":
                bar = accessibility.extents(node)
                # Until the program has the window's place on the screen, it answers with its own guess.
                return bar if bar and bar.x == main.client.x and bar.y == main.client.y else None
        return None

    def layout(self, popup_extents: Optional[Margins] = None, main: Optional[Geometry] = None) -> Layout:
        """The tool's figures for the main window as it is now on the screen (maximised unless given). Popup
        figures come only once a popup's frame is known."""
        extents = popup_extents or self.popup_extents
        if main is None:
            _, main = self.main_window()
        origin = self.client_origin(main)
        # The board centres on what is seen of the frame: all of it, but for a maximised one reaching past the work
        # area.
        seen = main.frame.intersected(self.x.workarea().intersected(self.x.monitor_of(main.frame)))
        outer = (seen.w, seen.h) if self.x.wm.overhangs else (main.frame.w, main.frame.h)
        report = _layout_report(self.tool, self._tool_env, outer, origin, extents or NO_FRAME,
                                self.x.monitor_of(main.frame))
        return Layout(report, extents is not None)

    def help_client(self, main: Geometry, frame: Margins) -> Rect:
        """Where the help window, with that frame, puts its client area to be centred on the main window."""
        monitor = self.x.monitor_of(main.frame)
        report = _help_report(self.tool, self._tool_env, main.frame, frame, (monitor.w, monitor.h))
        return Rect(*report["windows"]["help"]["client"])

    def help_centred(self, wid: int, main: Geometry) -> bool:
        """Whether the help window is centred on the main window, by the frame it has now."""
        shown, frame = self.x.geometry(wid), self.x.extents(wid)
        return shown is not None and frame is not None and shown.client == self.help_client(main, frame)

    @property
    def _tool_env(self) -> tuple[tuple[str, str], ...]:
        """The figures' locale, in a form the layout tool's cached reports can be told apart by."""
        return tuple(sorted(self.figures.env.items()))

    def empty_spot(self, avoid: tuple[Rect, ...] = ()) -> tuple[int, int]:
        """A point of the main window's client area over no circle and none of the given rectangles."""
        _, main = self.main_window()
        blocked = [*self.layout().boxes(), *avoid]
        c = main.client
        for x, y in ((c.x + 10, c.y + c.h - 10), (c.x + c.w - 10, c.y + c.h - 10), (c.x + c.w - 10, c.y + c.h // 2),
                     (c.x + 10, c.y + c.h // 2)):
            if not any((x, y) in box for box in blocked):
                return x, y
        raise AssertionError(f"no empty spot on the main window {c} clear of {blocked}")


def slug(text: str) -> str:
    return "".join(c if c.isalnum() else "-" for c in text.lower()).strip("-")
