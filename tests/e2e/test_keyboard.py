"""The popups by keyboard alone: Return presses the button that has the focus, and Tab walks the controls in
the order the form definition gives."""

import pytest

import accessibility
from desktop import TIMEOUT, wait_until
from session import FIRST_STOP, ON_LARGE_SCREEN, POWER_TITLE

pytestmark = ON_LARGE_SCREEN

# Every popup of the board: which ones are visible tells where a button took the tour.
POPUPS = ("USB Upstream", "DC Power", "Power LED", "USB Downstream", "Downstream Power LEDs", "Port Fault LEDs",
        "External LEDs", POWER_TITLE)

# Tab presses enough to go once round every control a popup has.
MOST_TABS = 12


def visible_popups(app) -> list[str]:
    return sorted(title for title in app.x.visible_titles() if title in POPUPS)


def focused(app, title: str):
    node = app.a11y.focused(title)
    return (accessibility.role(node), accessibility.name(node)) if node is not None else None


def tab(app, title: str):
    """Presses Tab and answers the control that has the focus once it has moved."""
    before = focused(app, title)
    app.x.key("Tab")
    return wait_until(lambda: (now := focused(app, title)) != before and now)


@pytest.mark.parametrize("button, goes_to", [("Next", "Power LED"), ("Previous", "USB Upstream"), ("Done", None)],
                         ids=["next", "previous", "done"])
def test_return_presses_the_focused_button(app, button, goes_to):
    app.help_window()
    popup = app.start_tour()
    app.active(popup, f"the tour's '{FIRST_STOP}' popup")
    assert wait_until(lambda: focused(app, FIRST_STOP)), f"nothing in '{FIRST_STOP}' has the focus"
    seen = [focused(app, FIRST_STOP)]
    while seen[-1] != ("push button", button):
        assert len(seen) <= MOST_TABS, f"Tab in '{FIRST_STOP}' never reached the {button} button: {seen}"
        now = tab(app, FIRST_STOP)
        assert now, f"Tab in '{FIRST_STOP}' did not move the focus from {seen[-1]}"
        seen.append(now)
    app.x.key("Return")
    expected = [goes_to] if goes_to else []
    if not wait_until(lambda: visible_popups(app) == expected):
        app.screenshot("after-return")
        pytest.fail(f"Return on the focused {button} button in '{FIRST_STOP}' left {visible_popups(app)} visible "
                    f"after {TIMEOUT:.0f} s, not {expected}")


@pytest.mark.parametrize("keys", [("alt+s", "Return"), ("alt+s", "e")], ids=["alt-s-return", "alt-s-e"])
def test_tab_in_the_power_popup_follows_the_tab_order(app, keys):
    app.dismiss_help()
    app.focus_main()
    app.menu(*keys)
    popup = app.window(POWER_TITLE, f"after {', '.join(keys)}")
    app.active(popup, f"'{POWER_TITLE}'")
    start = wait_until(lambda: focused(app, POWER_TITLE))
    first = tab(app, POWER_TITLE)
    assert first == ("radio button", "USB Bus Powered"), (
        f"the first Tab in '{POWER_TITLE}' moved the focus from {start} to {first}; the form definition puts "
        f"'USB Bus Powered' first in tab order")
