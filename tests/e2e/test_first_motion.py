"""The board answers from the first pointer motion: a circle the pointer comes to rest on opens its popup, whether
the pointer moved onto it in one motion or the window above it went away, and the popup stays while the pointer
rests there. Building the first popup changes no other window, and a closed popup keeps its window for the next
showing."""

import pytest

from desktop import Rect, holds_for, wait_until
from session import SCREENS, screen_id

# How long a popup that must stay is watched: the time the program has to close it wrongly.
STAY_SECONDS = 1.0

# A tall screen, on which the help window's close box lies over no circle, and the large screen of the suite, on
# which it lies over one.
TALL_SCREEN = (1920, 1536)
LARGE_SCREEN = SCREENS[0]

# Circles the pointer goes onto, far from where it rests: the power jumpers and a DC power connector.
TARGETS = ["PowerHighlight", "DCINHighlight1"]


def close_box(app, help_wid: int) -> Rect:
    app.x.wm.require("title-buttons")
    box = app.x.title_buttons(help_wid).get("C")
    assert box, f"the help window shows no close box; its title bar: {app.x.title_buttons(help_wid)}"
    return box


def circles_at(app, point: tuple[int, int]) -> list[str]:
    return [circle.name for circle in app.layout().circles if point in circle.box]


def close_box_over_no_circle(app, help_wid: int) -> Rect:
    """The help window's close box, the window first dragged aside by its title bar where the box lies over a
    circle: a click there would build that circle's popup before the motion the test is about."""
    box = close_box(app, help_wid)
    covered = [circle for circle in app.layout().boxes() if not circle.intersected(box).empty]
    if covered:
        dx = max(circle.x + circle.w for circle in covered) - box.x + box.w
        start = app.settled(help_wid)
        label = app.x.title_buttons(help_wid)["L"]
        app.x.drag(label.centre, (label.centre[0] + dx, label.centre[1]))
        target = start.frame.moved(dx, 0).corner

        def moved():
            geometry = app.x.geometry(help_wid)
            return geometry is not None and geometry.frame.corner == target
        assert wait_until(moved), (f"the help window did not follow its title bar dragged by {dx}: "
                                   f"{app.x.geometry(help_wid)}")
        box = close_box(app, help_wid)
    assert not any(not circle.intersected(box).empty for circle in app.layout().boxes()), (
        f"the help window's close box {box} still lies over a circle")
    return box


@pytest.mark.parametrize("screen", [TALL_SCREEN, LARGE_SCREEN], indirect=True, ids=screen_id)
@pytest.mark.parametrize("circle", TARGETS)
def test_one_motion_onto_a_circle_opens_its_popup(app, circle):
    title = app.figures.title_of(circle)
    help_wid = app.help_window()
    app.x.click_at(close_box_over_no_circle(app, help_wid).centre)
    app.gone(app.figures.help_title, "after a click on its close box")
    main_wid, _ = app.main_window()
    target = app.layout().circle(circle).box.centre
    native_children = app.x.children(main_wid)
    # The pointer rests in the screen's corner, then goes onto the circle in one motion and rests there.
    app.x.move(app.x.width - 1, app.x.height - 1)
    app.x.move(*target)
    app.window(title, f"after one motion of the pointer onto the circle {circle}")
    if not holds_for(lambda: not app.x.gone(title), STAY_SECONDS):
        app.screenshot("closed")
        pytest.fail(f"'{title}' closed while the pointer rested on the circle {circle}")
    # A native window made inside the main window under the resting pointer tells the window the pointer left it.
    assert app.x.children(main_wid) == native_children, (
        f"building '{title}' made X windows inside the main window: {app.x.children(main_wid)}, "
        f"not {native_children}")


@pytest.mark.parametrize("screen", [LARGE_SCREEN], indirect=True, ids=screen_id)
def test_a_circle_uncovered_under_the_resting_pointer_opens_its_popup(app):
    help_wid = app.help_window()
    point = close_box(app, help_wid).centre
    under = circles_at(app, point)
    assert len(under) == 1, (f"the help window's close box at {point} lies over {under or 'no circle'} on this "
                             f"screen, not over one circle: the test would mean nothing")
    title = app.figures.title_of(under[0])
    app.x.click_at(point)
    app.gone(app.figures.help_title, "after a click on its close box")
    # The pointer has not moved since the click: it rests on the circle the help window uncovered.
    app.window(title, f"when the help window went away from over the circle {under[0]} under the pointer")
    if not holds_for(lambda: not app.x.gone(title), STAY_SECONDS):
        app.screenshot("closed")
        pytest.fail(f"'{title}' closed while the pointer rested on the circle {under[0]}")


@pytest.mark.parametrize("screen", [LARGE_SCREEN], indirect=True, ids=screen_id)
def test_a_closed_popup_keeps_its_window(app):
    circle = TARGETS[0]
    title = app.figures.title_of(circle)
    app.dismiss_help()
    first, shown, _ = app.hover(circle)
    app.x.move(*app.empty_spot(avoid=(shown.frame,)))
    app.gone(title, "after the pointer moved off the circle")
    again, _, _ = app.hover(circle)
    assert again == first, f"'{title}' came back as the X window {again:#x}, not its own {first:#x}"
