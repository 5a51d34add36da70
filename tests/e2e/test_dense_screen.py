"""The program on a dense screen: at a device pixel ratio of 2 (QT_SCALE_FACTOR=2 on a 2560x2048 screen) the
photograph is the one rendered at twice the resolution, pixel for pixel; each ring is worked out per device pixel, as
the layout tool, run at the same ratio, paints it; the windows are their logical sizes doubled and wholly on the
screen; the window carries the icon rendered at twice the resolution. Every logical figure comes from the layout
tool at ratio 2, and is doubled to meet the screen."""

from __future__ import annotations

from dataclasses import astuple
from pathlib import Path
from types import SimpleNamespace
from typing import Optional

import numpy
import pytest

import accessibility
from desktop import TIMEOUT, Geometry, Margins, Rect, wait_until
from layout_tool import run_layout_tool
from pictures import look_at_board
from session import Figures, load_image, screen_id

RATIO = 2
DENSE = {"QT_SCALE_FACTOR": str(RATIO)}
SCREEN = (2560, 2048)
PHOTOGRAPH = Path(__file__).resolve().parents[2] / "resources" / "board@2x.jpg"

pytestmark = pytest.mark.parametrize("screen", [SCREEN], indirect=True, ids=screen_id)

# A circle of a group of three, the tour's first stop.
HOVERED = "DCINHighlight0"


@pytest.fixture(scope="module")
def figures(layout_report, tmp_path_factory) -> Figures:
    """The program's figures and pictures at ratio 2; the program is started at that ratio too."""
    return Figures(run_layout_tool(layout_report, "--images", str(tmp_path_factory.mktemp("dense-pictures")),
                                   env=DENSE), DENSE)


def device(rect: Rect, origin: tuple[int, int] = (0, 0)) -> Rect:
    """A logical rectangle in device pixels: within a window every place is doubled, from the window's own corner
    on the screen, which the window manager gives in device pixels."""
    return Rect(origin[0] + rect.x * RATIO, origin[1] + rect.y * RATIO, rect.w * RATIO, rect.h * RATIO)


def logical(margins: Margins) -> Margins:
    """A frame in logical pixels, rounded as the program rounds it (half away from zero)."""
    def half(value: int) -> int:
        return int(value / RATIO + 0.5)
    return Margins(half(margins.left), half(margins.top), half(margins.right), half(margins.bottom))


def device_figures(figures: Figures) -> SimpleNamespace:
    """The figures look_at_board needs, with the circles' places in device pixels; the pictures are already."""
    circles = {name: dict(entry, place=[*astuple(device(Rect(*entry["place"])))])
               for name, entry in figures.circles.items()}
    return SimpleNamespace(board_rest=figures.board_rest, circles=circles, ring=figures.ring)


def dense_layout(app, main, frame: Margins) -> dict:
    """The layout tool's figures for the main window as it is on the screen, in logical pixels and from the corner of
    its client area (device() takes them to the screen): its outer size halved, the menu bar's height (the
    accessibility bus gives its extents in logical pixels) and the popup frame as the program takes it."""
    def menu_bar() -> Optional[Rect]:
        window = app.a11y.window(app.figures.main_title)
        for node in accessibility.descendants(window) if window is not None else ():
            if accessibility.role(node) == "menu bar":
                bar = accessibility.extents(node)
                # Until the program has the window's place on the screen, it answers with its own guess.
                if bar and abs(bar.x * RATIO - main.client.x) <= 1 and abs(bar.y * RATIO - main.client.y) <= 1:
                    return bar
        return None
    bar = wait_until(menu_bar)
    assert bar, f"the main window shows no menu bar at its client area {main.client} to its accessibility"
    # The board centres on what is seen of the frame, as App.layout has it.
    seen = main.frame.intersected(app.x.workarea().intersected(app.x.monitor_of(main.frame)))
    outer = seen if app.x.wm.overhangs else main.frame
    return run_layout_tool(app.tool, "--outer", f"{outer.w // RATIO}x{outer.h // RATIO}",
                           "--client-origin", f"0,{bar.h}", "--popup-frame", logical(frame).arg(),
                           "--screen", f"{app.x.width // RATIO}x{app.x.height // RATIO}", env=DENSE)


def doubled(x, wid: int, what: str, expected: Rect, faults: list[str]) -> Optional[Geometry]:
    """Waits for the window to show a client area of twice the logical size expected, wholly on the screen; adds
    what is wrong to faults. Answers the window as it was seen in the end."""
    def right_size() -> Optional[Geometry]:
        geometry = x.geometry(wid)
        return geometry if geometry and (geometry.client.w, geometry.client.h) == (
            expected.w * RATIO, expected.h * RATIO) else None
    shown = wait_until(right_size)
    frame = shown.frame if shown else None
    if not shown:
        faults.append(f"{what} is {x.geometry(wid)}, not {expected.w * RATIO}x{expected.h * RATIO}, twice its "
                      f"logical {expected.w}x{expected.h}")
    elif frame.x < 0 or frame.y < 0 or frame.x + frame.w > x.width or frame.y + frame.h > x.height:
        faults.append(f"{what} has its frame {frame} partly off the {x.width}x{x.height} screen")
    return shown


def test_pictures_and_rings_at_device_resolution_with_nothing_cut_off(app, figures):
    faults = []
    x = app.x

    # The help window at its logical size doubled, centred on the main window, on the screen.
    help_id = app.help_window()
    _, main = app.main_window()
    help_frame = wait_until(lambda: x.extents(help_id))
    assert help_frame, "the help window was never framed"
    expected_help = Rect(*run_layout_tool(
        app.tool, "--main-frame", f"0,0,{main.frame.w // RATIO},{main.frame.h // RATIO}", "--help-frame",
        logical(help_frame).arg(), "--help-screen", f"{x.width // RATIO}x{x.height // RATIO}",
        env=DENSE)["windows"]["help"]["client"])
    doubled(x, help_id, "the help window", expected_help, faults)
    app.dismiss_help()
    wid, main = app.main_window()

    # The window's icon: the rendering at twice the resolution.
    icons = x.icons(wid)
    expected_icon = figures.icon((32 * RATIO, 32 * RATIO))
    if expected_icon is None or (32 * RATIO, 32 * RATIO) not in icons:
        faults.append(f"the window carries icons of {sorted(icons)}, the program has {sorted(figures.icons)}; "
                      f"a {32 * RATIO}x{32 * RATIO} one was expected")
    elif not numpy.array_equal(icons[(32 * RATIO, 32 * RATIO)], expected_icon):
        faults.append("the window's 64x64 icon is not the program's rendering at twice the resolution")

    layout = dense_layout(app, main, app.popup_extents)
    board = device(Rect(*layout["board"]["rect"]), main.client.corner)
    shown = main.client
    assert (board.w, board.h) == figures.board_rest.shape[1::-1], (
        f"the board is {board} on the screen, its picture at ratio 2 {figures.board_rest.shape[1::-1]}")
    dense = device_figures(figures)
    boxes = [Rect(*entry["place"]) for entry in dense.circles.values()]

    # The photograph around the circles is the one rendered at twice the resolution, decoded here, pixel for pixel.
    photograph = load_image(str(PHOTOGRAPH))
    seen = x.grab(board)
    outside = numpy.ones(seen.shape[:2], dtype=bool)
    for box in boxes:
        outside[box.y:box.y + box.h, box.x:box.x + box.w] = False
    differing = (seen != photograph).any(axis=2) & outside
    if differing.any():
        app.keep_image("photograph-differing", (differing * 255).astype(numpy.uint8))
        faults.append(f"{int(differing.sum())} of {int(outside.sum())} photograph pixels outside the circles differ "
                      f"from {PHOTOGRAPH.name}")

    def board_in(states: dict[str, str], name: str) -> None:
        sights = []

        def look() -> bool:
            hidden = [geometry.frame.grown(x.wm.shadows) for other in x.visible_windows() if other != wid
                      and (geometry := x.geometry(other)) is not None]
            sights[:] = [look_at_board(x.grab(shown), board, shown, dense, states, hidden)]
            return not sights[0].faults
        if not wait_until(look):
            app.screenshot(name)
            faults.extend(f"{name}, after {TIMEOUT:.0f} s: {fault}" for fault in sights[0].faults)

    # Each ring, as the layout tool works it out at ratio 2, at rest, hot while hovered with its popup active, and
    # warm once the kept popup is no longer the active window.
    board_in({}, "rest")
    members = app.figures.group_of(HOVERED)["members"]
    title = figures.title_of(HOVERED)
    circle = device(next(Rect(*entry["box"]) for entry in layout["circles"] if entry["name"] == HOVERED),
                    main.client.corner)
    x.move(*circle.centre)
    popup = app.window(title, f"after the pointer went onto {HOVERED}")
    app.active(popup, f"the popup '{title}'")
    board_in({member: "hot" for member in members}, "hot")

    # The popup at its logical size doubled, wholly on the screen.
    frame = wait_until(lambda: x.extents(popup))
    popup_layout = dense_layout(app, main, frame)
    expected = Rect(*next(entry["popup"]["client"] for entry in popup_layout["circles"] if entry["name"] == HOVERED))
    popup_shown = doubled(x, popup, f"'{title}'", expected, faults)

    x.click()
    spot = next(point for point in ((shown.x + 20, shown.y + shown.h - 20), (shown.x + shown.w - 20, shown.y + 20))
                if not any(point in box.moved(board.x, board.y) for box in boxes)
                and not (popup_shown and point in popup_shown.frame))
    x.click_at(spot)
    app.active(wid, "the main window, clicked beside the kept popup")
    board_in({member: "warm" for member in members}, "warm")
    assert not faults, "\n".join(faults)


@pytest.mark.every_desktop
def test_windows_tell_the_window_manager_sane_sizes(app, figures):
    """What each window gives the window manager of its size (WM_NORMAL_HINTS) holds at ratio 2: a base size, where
    given, is no less than nothing, the window's own size lies within its minimum and maximum, and no window asks to
    be resized in steps. A window manager that takes a base of -2x-2 at its word makes the help window 65534 pixels
    wide; one that honours steps of 2 keeps a maximised main window a pixel short of the screen."""
    windows = {"the help window": app.help_window()}
    windows["the main window"], _ = app.main_window()
    faults = [f"{what}: {fault}" for what, wid in windows.items() for fault in app.x.size_hint_faults(wid)]
    assert not faults, "\n".join(faults)
    popup = app.start_tour()
    faults = [f"the popup '{app.figures.first_stop}': {fault}" for fault in app.x.size_hint_faults(popup)]
    assert not faults, "\n".join(faults)
