"""Where the program's windows open on screens of different sizes: the help window centred on the main
window, the tour's first popup and the power popup at their own size and place, wholly on the screen."""

import pytest

import accessibility
from desktop import TIMEOUT, Rect, wait_until
from pictures import PowerPanel

# Fast wheel scrolling over the help text just before Enter: the first popup has been seen to open twice its
# size and partly off the screen after it.
WHEEL_STEPS = 20
WHEEL_DELAY_MS = 20


def scroll_help_text(app) -> None:
    title, name = app.figures.help_title, app.figures.help_text
    text = wait_until(lambda: app.a11y.find(title, name, "text"))
    assert text, f"the help window has no text '{name}' to its accessibility"
    app.x.move(*accessibility.extents(text).centre)
    app.x.wheel_down(WHEEL_STEPS, WHEEL_DELAY_MS)


BEFORE_ENTER = {
    "enter": lambda app: None,
    "wheel-then-enter": scroll_help_text,
}


def start_tour(app, before_enter: str) -> int:
    app.help_window()
    BEFORE_ENTER[before_enter](app)
    return app.start_tour()


def popup_faults(app, wid: int, title: str):
    """What is wrong with the popup's size and place, against the program's own figures; and those figures."""
    shown, expected = app.popup_in_place(wid, title)
    app.screenshot(title.lower().replace(" ", "-"))
    if shown.client == expected.client:
        return [], expected
    return [f"'{title}' has its client area at {shown.client}, not {expected.client} (placement rule: frame "
            f"corner at {expected.placement}, kept on the screen); {shown}"], expected


def memo_faults(app, title: str, expected: Rect):
    """What is wrong with the memo of the popup titled so, which must be laid out where the figures say."""
    def memo():
        return app.a11y.find(title, title, "text")

    def memo_in_place():
        shown = memo()
        return shown is not None and accessibility.is_showing(shown) and accessibility.extents(shown) == expected
    if wait_until(memo_in_place):
        return []
    shown = memo()
    seen = "no memo at all" if shown is None else (
        f"the memo at {accessibility.extents(shown)}, {'' if accessibility.is_showing(shown) else 'not '}showing")
    app.screenshot("memo")
    return [f"'{title}' shows no text box (memo) at {expected} within {TIMEOUT:.0f} s: {seen}"]


def test_help_window_is_centred_on_the_main_window(app):
    help_id = app.help_window()
    _, main = app.main_window()
    if not wait_until(lambda: app.help_centred(help_id, main)):
        shown, frame = app.x.geometry(help_id), app.x.extents(help_id)
        expected = app.help_client(main, frame) if frame else "unknown: the window manager gives it no frame"
        app.screenshot("help")
        pytest.fail(f"the help window's client area is {shown and shown.client}, not {expected}, where it is centred "
                    f"on the main window's frame {main.frame}; help window: {shown}")


# The first stop and the power popup are checked in one run of the program: a first popup that went wrong has been
# seen to leave the power popup without its memo.
@pytest.mark.parametrize("before_enter", BEFORE_ENTER)
def test_first_tour_stop_and_power_popup_open_at_their_place_and_size(app, before_enter):
    first_stop, power = app.figures.first_stop, app.figures.title_of(PowerPanel.CIRCLE)
    first = start_tour(app, before_enter)
    faults, _ = popup_faults(app, first, first_stop)
    app.active(first, f"the tour's '{first_stop}' popup")
    app.x.key("Escape")
    assert wait_until(lambda: app.x.gone(first_stop)), f"'{first_stop}' did not close on Esc"
    app.focus_main()
    app.menu("alt+s", "e")
    power_faults, expected = popup_faults(app, app.window(power, "after Alt+S, E"), power)
    faults += power_faults + memo_faults(app, power, expected.memo)
    assert not faults, "\n".join(faults)
