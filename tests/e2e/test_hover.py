"""Hovering the board's circles: the group glows hot while its popup, at the program's own place and size, is
the active window, and rests again when the pointer moves off; a click keeps the popup, which Done hides and which
comes back where it was left; a popup the window manager maximises or minimises goes back to its own size."""

import pytest

import accessibility
from desktop import XServer, holds_for, wait_until
from pictures import PowerPanel, board_faults
from session import ON_LARGE_SCREEN

pytestmark = ON_LARGE_SCREEN

# How long a popup that must stay is watched after the pointer has moved away.
STAY_SECONDS = 1.0

# A circle of a group of three (the tour's first stop), the circle of a group of one of the other type, and one of
# a group of four.
HOVERED = ["DCINHighlight0", "PowerHighlight", "USBDownstreamHighlight2"]


def group_in(app, circle: str, state: str) -> dict[str, str]:
    return {member: state for member in app.figures.group_of(circle)["members"]}


def done_and_hover_again(app, circle: str, expected, shown):
    """Presses Done in the circle's popup, shown as it is now, and hovers the circle again once the popup has gone;
    answers the popup shown again."""
    title = app.figures.title_of(circle)
    app.press(title, "Done", expected.buttons["Done"].moved(shown.client.x - expected.client.x,
                                                           shown.client.y - expected.client.y))
    app.gone(title, "after its Done button")
    app.x.move(*app.empty_spot(avoid=(shown.frame,)))
    app.x.move(*app.layout().circle(circle).box.centre)
    return app.window(title, "when the circle was hovered again")


@pytest.mark.every_desktop
@pytest.mark.parametrize("circle", HOVERED)
def test_hover_lights_the_group_with_its_popup_in_place_and_moving_off_rests_it(app, circle):
    app.dismiss_help()
    title = app.figures.title_of(circle)
    _, shown, _ = app.hover(circle)
    wid, main = app.main_window()
    faults = board_faults(app, wid, main, "hovered", group_in(app, circle, "hot"))
    app.x.move(*app.empty_spot(avoid=(shown.frame,)))
    if not wait_until(lambda: app.x.gone(title)):
        faults.append(f"'{title}' is still visible after the pointer moved off the circle")
    faults += board_faults(app, wid, main, "moved-off")
    assert not faults, "\n".join(faults)


def test_a_kept_popup_stays_is_hidden_by_done_and_comes_back_where_it_was_left_unkept(app):
    circle = "DCINHighlight0"
    title = app.figures.title_of(circle)
    app.dismiss_help()
    popup, shown, expected = app.hover(circle)
    # The pointer still rests on the circle.
    app.x.click()
    away = app.empty_spot(avoid=(shown.frame,))
    app.x.move(*away)
    assert holds_for(lambda: not app.x.gone(title), STAY_SECONDS), (
        f"'{title}', kept by a click on its circle, closed when the pointer moved away")
    # The group glows hot while its popup is the active window, and keeps the warm look while another window is,
    # until the popup closes.
    wid, main = app.main_window()
    faults = board_faults(app, wid, main, "kept", group_in(app, circle, "hot"))
    app.x.click()
    app.active(wid, "the main window, clicked beside the kept popup")
    faults += board_faults(app, wid, main, "kept-main-active", group_in(app, circle, "warm"))
    assert not faults, "\n".join(faults)
    assert not app.x.gone(title), f"'{title}', kept by a click on its circle, closed when the main window was clicked"

    # Moved out of the way by its title bar, it must come back there: a close only hides it.
    moved = app.drag_by_title(popup, (-100, -200))
    target = moved.frame.corner

    again = done_and_hover_again(app, circle, expected, moved)

    def back():
        geometry = app.x.geometry(again)
        return geometry if geometry is not None and geometry.frame.corner == target else None
    if not wait_until(back):
        app.screenshot("shown-again")
        pytest.fail(f"'{title}' came back at {app.x.geometry(again)}, not where it was left, frame at {target}")
    # Shown again, it is kept no longer.
    app.x.move(*app.empty_spot(avoid=(moved.frame,)))
    app.gone(title, "after the pointer left the circle: shown again after Done, it is kept no longer")


NOT_OWN_SIZE = {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ", "_NET_WM_STATE_HIDDEN",
                "_NET_WM_STATE_FULLSCREEN"}


@pytest.mark.parametrize("request_", XServer.WM_REQUESTS)
def test_a_popup_the_window_manager_maximises_or_minimises_goes_back_to_its_own_size(app, request_):
    app.x.wm.require("wm-requests", f"tool-{request_}")
    circle = PowerPanel.CIRCLE
    title = app.figures.title_of(circle)
    app.dismiss_help()
    popup, shown, expected = app.hover(circle)
    app.x.click()
    # Kept, it stays where it opened, as a popup a person then maximises has: while a new popup takes its first place
    # it answers any move of the window manager's with that place, a maximise among them.
    assert holds_for(lambda: app.x.geometry(popup) == shown, STAY_SECONDS), (
        f"'{title}', kept by a click on its circle, did not stay at {shown}: {app.x.geometry(popup)}")
    assert app.x.ask_window_manager(popup, request_), f"the window manager did not {request_} '{title}'"

    # The window manager puts it back about where it was (openbox one pixel off); its size is its own, in the frame
    # it was shown with. Restoring passes through places the window does not keep, and through moments when the
    # frame read is still the maximised one around the client already put back: the place taken is the one the
    # program reads as well. Until the frame holds all of it again (openbox restores a minimised window as its title
    # bar first), a click on Done lands on the main window beneath.
    def own_size(wid: int):
        geometry = app.x.geometry(wid)
        if geometry is None or geometry.client.w != shown.client.w or geometry.client.h != shown.client.h:
            return None
        if geometry.extents != shown.extents or NOT_OWN_SIZE & app.x.state(wid):
            return None
        if not app.x.shows_whole(wid, geometry):
            return None
        done = app.a11y.find(title, "Done", "push button")
        where = expected.buttons["Done"].moved(geometry.client.x - expected.client.x,
                                               geometry.client.y - expected.client.y)
        return geometry if done is not None and accessibility.extents(done) == where else None
    back = wait_until(lambda: own_size(popup))
    if not back:
        app.screenshot(f"{request_}d")
        pytest.fail(f"'{title}', asked to {request_} by the window manager, stays {app.x.geometry(popup)} with "
                    f"states {sorted(app.x.state(popup))}, not at its own size {shown.client}")

    # Closed and hovered again, it comes back at its own size, and closes when the pointer leaves it.
    again = done_and_hover_again(app, circle, expected, back)
    if not wait_until(lambda: own_size(again) == back):
        app.screenshot("shown-again")
        pytest.fail(f"'{title}' came back as {app.x.geometry(again)}, states {sorted(app.x.state(again))}, not as "
                    f"it was left: {back}")
    app.x.move(*app.empty_spot(avoid=(back.frame,)))
    app.gone(title, "after the pointer left the circle and the popup")


@pytest.mark.every_desktop
def test_popups_stay_out_of_taskbars_and_window_switchers(app):
    """A popup belongs to the main window: it asks not to be listed (the taskbar and pager skip states), at its first
    showing and at the next, after the window manager has dropped a withdrawn window's states."""
    circle = HOVERED[0]
    title = app.figures.title_of(circle)
    app.dismiss_help()
    wanted = {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}
    for showing in ("first", "second"):
        popup, shown, expected = app.hover(circle)
        assert wait_until(lambda: wanted <= app.x.state(popup)), (
            f"'{title}', at its {showing} showing, asks to be listed: its states are {sorted(app.x.state(popup))}")
        if showing == "first":
            app.x.move(*app.empty_spot(avoid=(shown.frame,)))
            app.gone(title, "after the pointer moved off its circle")
