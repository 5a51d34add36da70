"""A circle's popup and the pointer: a popup the pointer went into stays while the pointer is in it and closes
when the pointer leaves it, whichever way; a click on the circle keeps its popup open; a popup the keyboard walk
opened, which left the keyboard on the board, takes it at a click."""

import pytest

import accessibility
from desktop import TIMEOUT, Geometry, holds_for, wait_until
from session import ON_LARGE_SCREEN

# A circle whose popup opens beside it, so that the pointer goes from one into the other crossing nothing else.
CIRCLE = "LEDUpstreamHighlight"

# How long a popup that must stay is watched: the time the program has to close it wrongly.
STAY_SECONDS = 1.0

pytestmark = ON_LARGE_SCREEN


def hover(app, circle: str) -> Geometry:
    """Puts the pointer on the circle and waits for its popup in place and active: the pointer is aimed at the
    popup as it stays."""
    app.dismiss_help()
    _, shown, _ = app.hover(circle)
    return shown


def menu_checked(app) -> bool:
    """Whether the circle's item in its type menu has its check mark."""
    item = app.a11y.menu_item(app.figures.group_of(CIRCLE)["menu"], app.figures.title_of(CIRCLE))
    return item is not None and accessibility.is_checked(item)


# Where the pointer rests on its way out of the popup: nowhere (straight from the client area), or a point of the
# frame the window manager draws around it.
WAYS_OUT = {
    "client-area": None,
    "left-border": lambda g: (g.frame.x, g.client.y + g.client.h // 2),
    "bottom-border": lambda g: (g.client.x + g.client.w // 2, g.frame.y + g.frame.h - 1),
    "title-bar": lambda g: (g.frame.x + g.frame.w // 3, g.frame.y + g.extents.top // 2),
}
# What the window manager must draw for a way out besides a frame: the border of that name.
WAY_OUT_NEEDS = {"left-border": ("left-border",), "bottom-border": ("bottom-border",)}


@pytest.mark.every_desktop
@pytest.mark.parametrize("way_out", WAYS_OUT)
def test_an_entered_popup_closes_when_the_pointer_leaves_it(app, way_out):
    if WAYS_OUT[way_out]:
        app.x.wm.require("frames", *WAY_OUT_NEEDS.get(way_out, ()))
    title, menu = app.figures.title_of(CIRCLE), app.figures.group_of(CIRCLE)["menu"]
    shown = hover(app, CIRCLE)
    # One jump from the circle into the popup's client area makes it "entered": it stays, and its menu item
    # gets its check mark.
    app.x.move(*shown.client.centre)
    assert wait_until(lambda: menu_checked(app)), (
        f"the pointer went from the circle into '{title}', yet its '{menu}' item got no check mark; "
        f"visible: {app.x.visible_titles()}")
    assert holds_for(lambda: not app.x.gone(title), STAY_SECONDS), (
        f"'{title}' closed when the pointer went from the circle into it")
    via = WAYS_OUT[way_out]
    route = "straight from its client area" if via is None else f"by way of its {way_out.replace('-', ' ')}"
    if via is not None:
        point = via(shown)
        assert point in shown.frame and point not in shown.client, (
            f"{point} is not on the frame of {shown}: {app.x.wm}'s frame has no {way_out.replace('-', ' ')}")
        app.x.move(*point)
    app.x.move(*app.empty_spot(avoid=(shown.frame,)))
    if not wait_until(lambda: app.x.gone(title)):
        app.screenshot("still-open")
        pytest.fail(f"'{title}' stayed open for {TIMEOUT:.0f} s after the pointer, which had entered it, left it "
                    f"{route}")


@pytest.mark.every_desktop
def test_a_click_on_the_circle_after_esc_keeps_its_popup(app):
    title, menu = app.figures.title_of(CIRCLE), app.figures.group_of(CIRCLE)["menu"]
    shown = hover(app, CIRCLE)
    app.x.key("Escape")
    assert wait_until(lambda: app.x.gone(title)), f"'{title}' did not close on Esc"
    # The pointer has not moved: it still rests on the circle.
    app.x.click()
    if not app.x.wait_window(title):
        app.screenshot("after-click")
        pytest.fail(f"a click on the circle under the pointer showed no '{title}' popup within {TIMEOUT:.0f} s; "
                    f"its '{menu}' item is {'checked' if menu_checked(app) else 'not checked'}")
    app.x.move(*app.empty_spot(avoid=(shown.frame,)))
    assert holds_for(lambda: not app.x.gone(title), STAY_SECONDS), (
        f"'{title}', shown by a click on its circle, closed when the pointer left the circle")


# The walk shows its popup asking the window manager not to give it the keyboard; that wish is for the showing
# alone, and the popup is a window like any other once it is on the screen.
def test_a_popup_the_walk_opened_takes_the_keyboard_at_a_click(app):
    app.x.wm.require("click-focus")
    title = app.figures.walk_order()[0]
    app.dismiss_help()
    wid, _ = app.main_window()
    app.active(wid, "the main window after Esc in the tour's first popup")
    app.x.key("Right")
    app.only_popup(title, "Right on the board")
    popup = app.window(title, "after Right on the board")
    assert app.x.active_window() == wid, f"the walk to '{title}' took the keyboard to '{app.x.active_title()}'"
    app.press(title, title, control_role="text")
    app.active(popup, f"'{title}' after a click in its text")
