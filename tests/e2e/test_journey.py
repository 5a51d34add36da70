"""A person's way through the program in one run, each step from where the one before left it: the help window
at start, the guided tour with Next, Previous and Done, the power popup entered from its ring, the support window,
and File > Exit."""

from contextlib import contextmanager

import pytest

from desktop import TIMEOUT, holds_for, wait_until
from pictures import PowerPanel, board_faults
from session import ON_LARGE_SCREEN

pytestmark = ON_LARGE_SCREEN

# How long a popup that must stay is watched after the pointer went into it.
STAY_SECONDS = 1.0


class Journey:
    def __init__(self, app):
        self.app = app
        self.number = 0

    @contextmanager
    def step(self, what: str):
        """A failed step says which it was and keeps a screenshot named after it."""
        self.number += 1
        try:
            yield
        except (AssertionError, pytest.fail.Exception) as error:
            self.app.screenshot(f"journey-{self.number}")
            pytest.fail(f"step {self.number}, {what}: {error}")


def tour_button(app, title: str, button: str, goes_to):
    """Presses a button of the tour's popup titled so, once it is at its place and size, and waits until only the
    popup titled goes_to is visible (none for None)."""
    wid = app.window(title)
    _, expected = app.popup_settled(wid, title)
    app.press(title, button, expected.buttons[button])
    app.only_popup(goes_to, f"{button} in '{title}'")


@pytest.mark.every_desktop
def test_a_persons_way_through_the_program(app):
    figures = app.figures
    journey = Journey(app)
    tour = figures.tour()
    first = tour.index(figures.first_stop)

    with journey.step("the help window shows itself over the main window and is active"):
        app.window(figures.main_title)
        app.help_window()
    with journey.step(f"Enter hides the help window and starts the tour at '{figures.first_stop}'"):
        app.start_tour()
        app.only_popup(figures.first_stop, "Enter in the help window")
    with journey.step(f"Next walks the {len(tour)} stops of the tour in menu order, one popup at a time, and wraps"):
        for step in range(len(tour)):
            tour_button(app, tour[(first + step) % len(tour)], "Next", tour[(first + step + 1) % len(tour)])
    with journey.step("Previous walks back, and wraps"):
        for step in range(2):
            tour_button(app, tour[(first - step) % len(tour)], "Previous", tour[(first - step - 1) % len(tour)])
    with journey.step("Done closes the tour's popup"):
        tour_button(app, tour[(first - 2) % len(tour)], "Done", None)

    with journey.step("from the power ring into its popup; a jumper click moves both caps and checks the other "
                      "radio button; leaving the popup closes it"):
        app.x.move(app.x.width - 1, app.x.height // 2)
        wid, main = app.main_window()
        faults = board_faults(app, wid, main, "journey-board")
        assert not faults, "\n".join(faults)
        _, shown, expected = app.hover(PowerPanel.CIRCLE)
        title = figures.title_of(PowerPanel.CIRCLE)
        # One jump from the ring onto the status bar: inside the popup, on none of its controls.
        app.x.move(*expected.status.centre)
        assert holds_for(lambda: not app.x.gone(title), STAY_SECONDS), (
            f"'{title}' closed when the pointer went from the ring into it, onto {expected.status}")
        panel = PowerPanel(app, expected.panel)
        assert wait_until(lambda: panel.reached(False)), (
            f"at the start: caps {panel.caps()}, checked {panel.checked()}, not {panel.state(False)}")
        app.x.click_at(next(iter(panel.jumpers.values())).centre)
        assert wait_until(lambda: panel.reached(True)), (
            f"after a jumper click: caps {panel.caps()}, checked {panel.checked()}, not {panel.state(True)}")
        app.x.move(*app.empty_spot(avoid=(shown.frame,)))
        app.gone(title, "after the pointer left it for the main window")

    with journey.step(f"Alt+H, T shows '{figures.support_title}'; Esc hides it"):
        app.focus_main()
        app.menu("alt+h", "t")
        support = app.window(figures.support_title, "after Alt+H, T")
        app.active(support, f"'{figures.support_title}'")
        app.x.key("Escape")
        app.gone(figures.support_title, "after Esc in it")

    with journey.step("Alt+F, E ends the program with code 0"):
        app.focus_main()
        app.menu("alt+f", "e")
        code = app.exit_code()
        assert code == 0, (f"the program {'still runs' if code is None else f'ended with code {code}'} "
                           f"{TIMEOUT:.0f} s after Alt+F, E")
