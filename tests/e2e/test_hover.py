"""Hovering the board's circles: the group glows hot while its popup, at the program's own place and size, is
the active window, and rests again when the pointer moves off; a click keeps the popup, which Done hides and which
comes back where it was left."""

import pytest

from desktop import holds_for, wait_until
from pictures import board_faults
from session import ON_LARGE_SCREEN

pytestmark = ON_LARGE_SCREEN

# How long a popup that must stay is watched after the pointer has moved away.
STAY_SECONDS = 1.0

# A circle of a group of three (the tour's first stop), the circle of a group of one of the other type, and one of
# a group of four.
HOVERED = ["DCINHighlight0", "PowerHighlight", "USBDownstreamHighlight2"]


def group_in(app, circle: str, state: str) -> dict[str, str]:
    return {member: state for member in app.figures.group_of(circle)["members"]}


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

    app.press(title, "Done", expected.buttons["Done"].moved(moved.client.x - expected.client.x,
                                                           moved.client.y - expected.client.y))
    app.gone(title, "after its Done button")
    app.x.move(*app.empty_spot(avoid=(moved.frame,)))
    app.x.move(*app.layout().circle(circle).box.centre)
    again = app.window(title, "when the circle was hovered again")

    def back():
        geometry = app.x.geometry(again)
        return geometry if geometry is not None and geometry.frame.corner == target else None
    if not wait_until(back):
        app.screenshot("shown-again")
        pytest.fail(f"'{title}' came back at {app.x.geometry(again)}, not where it was left, frame at {target}")
    # Shown again, it is kept no longer.
    app.x.move(*app.empty_spot(avoid=(moved.frame,)))
    app.gone(title, "after the pointer left the circle: shown again after Done, it is kept no longer")
