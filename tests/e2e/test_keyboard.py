"""The popups by keyboard alone: Return presses the button that has the focus, and Tab walks the controls in
the order the form definition gives."""

import pytest

import accessibility
from desktop import wait_until
from pictures import PowerPanel
from session import ON_LARGE_SCREEN

pytestmark = ON_LARGE_SCREEN

# Tab presses enough to go once round every control a popup has.
MOST_TABS = 12


def focused(app, title: str):
    node = app.a11y.focused(title)
    return (accessibility.role(node), accessibility.name(node)) if node is not None else None


def tab(app, title: str):
    """Presses Tab and answers the control that has the focus once it has moved."""
    before = focused(app, title)
    app.x.key("Tab")
    return wait_until(lambda: (now := focused(app, title)) != before and now)


# Where each button takes the tour: the stop so many places on in the tour's menu, or nowhere.
@pytest.mark.parametrize("button, step", [("Next", 1), ("Previous", -1), ("Done", None)],
                         ids=["next", "previous", "done"])
def test_return_presses_the_focused_button(app, button, step):
    first = app.figures.first_stop
    tour = app.figures.tour()
    goes_to = None if step is None else tour[(tour.index(first) + step) % len(tour)]
    app.help_window()
    popup = app.start_tour()
    app.active(popup, f"the tour's '{first}' popup")
    assert wait_until(lambda: focused(app, first)), f"nothing in '{first}' has the focus"
    seen = [focused(app, first)]
    while seen[-1] != ("push button", button):
        assert len(seen) <= MOST_TABS, f"Tab in '{first}' never reached the {button} button: {seen}"
        now = tab(app, first)
        assert now, f"Tab in '{first}' did not move the focus from {seen[-1]}"
        seen.append(now)
    app.x.key("Return")
    app.only_popup(goes_to, f"Return on the focused {button} button in '{first}'")


@pytest.mark.parametrize("keys", [("alt+s", "Return"), ("alt+s", "e")], ids=["alt-s-return", "alt-s-e"])
def test_tab_in_the_power_popup_follows_the_tab_order(app, keys):
    figures = app.figures
    title = figures.title_of(PowerPanel.CIRCLE)
    radios = figures.children(figures.circles[PowerPanel.CIRCLE]["radioPanel"], "TRadioButton")
    first_in_order = min(radios, key=lambda radio: radio["properties"]["TabOrder"])["properties"]["Caption"]
    app.dismiss_help()
    app.focus_main()
    app.menu(*keys)
    popup = app.window(title, f"after {', '.join(keys)}")
    app.active(popup, f"'{title}'")
    start = wait_until(lambda: focused(app, title))
    first = tab(app, title)
    assert first == ("radio button", first_in_order), (
        f"the first Tab in '{title}' moved the focus from {start} to {first}; the form definition puts "
        f"'{first_in_order}' first in tab order")
