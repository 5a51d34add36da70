"""The program without a mouse, as a keyboard and screen reader user meets it: the tour says how far it has come,
Tab reaches the board, the arrow keys walk every group with each circle read out by name and description, Enter
keeps the power popup, a jumper moved through its accessible action takes the other jumper and the radio buttons
along, Esc comes back to the board, and Alt+F, E ends the program. Nothing here moves or clicks the pointer."""

import pytest

import accessibility
from desktop import TIMEOUT, wait_until
from pictures import PowerPanel
from session import ON_LARGE_SCREEN

pytestmark = ON_LARGE_SCREEN

# Tab presses enough to go once round every control a popup has.
MOST_TABS = 12
# Qt's group (QAccessible::Grouping) as the accessibility bus names it.
GROUP = "panel"


def focused(app, title: str):
    """The role, name and description of what has the keyboard in the window titled so, as a screen reader reads
    them."""
    node = app.a11y.focused(title)
    if node is None:
        return None
    return accessibility.role(node), accessibility.name(node), accessibility.description(node)


def has_focus(app, title: str, role: str, name: str):
    """Waits until the control named so has the keyboard in the window titled so; answers what a screen reader
    reads of it then."""
    return wait_until(lambda: (now := focused(app, title)) and now[:2] == (role, name) and now)


def popup_text(figures, title: str) -> str:
    group = next(group for group in figures.groups if group["displayTitle"] == title)
    return "\n".join(figures.components[group["radioPanel"]]["properties"]["Lines"]) if group["radioPanel"] else ""


def stop_name(figures, title: str) -> str:
    """What a screen reader calls the circle the walk stops at for the group titled so: the group's first."""
    group = next(group for group in figures.groups if group["displayTitle"] == title)
    return figures.circles[group["members"][0]]["accessibleName"]


def status_says(app, title: str) -> list[str]:
    """Everything a screen reader can read in the status bar of the window titled so, shown or not."""
    window = app.a11y.window(title)
    bars = [node for node in accessibility.descendants(window) if accessibility.role(node) == "status bar"]
    return [text for bar in bars for node in accessibility.descendants(bar)
            for text in (accessibility.name(node), accessibility.description(node)) if text]


def circle_node(app, circle: str):
    """The circle's accessible, as a screen reader finds it on the main window."""
    wanted = app.figures.circles[circle]["accessibleName"]
    window = app.a11y.window(app.figures.main_title)
    return next((node for node in accessibility.descendants(window) if accessibility.name(node) == wanted
                 and accessibility.role(node) == "push button"), None)


def test_the_whole_program_by_keyboard_and_screen_reader(app):
    figures = app.figures
    main = figures.main_title
    tour = figures.tour()
    first = tour.index(figures.first_stop)
    second = tour[(first + 1) % len(tour)]

    # The tour from the help window: its first stop, then Next reached by Tab and pressed with Return.
    app.help_window()
    popup = app.start_tour()
    app.active(popup, f"the tour's '{figures.first_stop}' popup")
    assert wait_until(lambda: app.shows_progress(figures.first_stop, f"Step 1 of {len(tour)}")), (
        f"'{figures.first_stop}', the tour's start, shows no label 'Step 1 of {len(tour)}'")
    seen = [focused(app, figures.first_stop)]
    while seen[-1] is None or seen[-1][:2] != ("push button", "Next"):
        assert len(seen) <= MOST_TABS, f"Tab in '{figures.first_stop}' never reached Next: {seen}"
        app.x.key("Tab")
        seen.append(wait_until(lambda: (now := focused(app, figures.first_stop)) != seen[-1] and now))
    app.x.key("Return")
    app.only_popup(second, f"Return on Next in '{figures.first_stop}'")
    assert wait_until(lambda: app.shows_progress(second, f"Step 2 of {len(tour)}")), (
        f"'{second}', the tour's second stop, shows no label 'Step 2 of {len(tour)}'")

    # Esc: back to the board, which Tab keeps.
    app.x.key("Escape")
    app.only_popup(None, f"Esc in '{second}'")
    wid, _ = app.main_window()
    app.active(wid, f"the main window after Esc in '{second}'")
    assert has_focus(app, main, GROUP, "Board"), (
        f"after Esc the board does not have the keyboard: {focused(app, main)}")
    app.x.key("Tab")
    assert has_focus(app, main, GROUP, "Board"), f"Tab does not reach the board: {focused(app, main)}"

    # Every group in menu order, read out as the walk reaches it; its popup alone shows, and the keyboard stays.
    order = figures.walk_order()
    for title in order + order[:1]:
        app.x.key("Right")
        read = has_focus(app, main, "push button", stop_name(figures, title))
        assert read, f"Right did not take the walk to '{title}': the screen reader reads {focused(app, main)}"
        assert read[2] == popup_text(figures, title), f"'{title}' is described as {read[2]!r}"
        app.only_popup(title, f"the walk to '{title}'")
        assert app.x.active_window() == wid, f"the walk to '{title}' took the keyboard to '{app.x.active_title()}'"
    app.x.key("Left")
    assert has_focus(app, main, "push button", stop_name(figures, order[-1])), (
        f"Left from the first stop did not wrap to '{order[-1]}': the screen reader reads {focused(app, main)}")
    app.x.key("Right")
    power = figures.title_of(PowerPanel.CIRCLE)
    assert has_focus(app, main, "push button", stop_name(figures, order[0])) and order[0] == power, (
        f"the walk does not start at the power group '{power}': {order}")

    # Enter keeps the power popup and gives it the keyboard.
    app.x.key("Return")
    power_popup = app.window(power, "after Return on its circle")
    app.active(power_popup, f"'{power}' after Return on its circle")
    _, expected = app.popup_settled(power_popup, power)
    panel = PowerPanel(app, expected.panel)
    assert wait_until(lambda: panel.reached(False)), (
        f"at the start: caps {panel.caps()}, checked {panel.checked()}, not {panel.state(False)}")

    # A jumper says where its cap is in the panel's own words, and its action moves both caps and the radio buttons.
    power_panel = figures.circles[PowerPanel.CIRCLE]["radioPanel"]
    words = [entry["properties"]["Caption"] for entry in figures.children(power_panel, "TLabel")]
    jumpers = [app.a11y.find(power, f"Jumper {number}", "push button") for number in (1, 2)]
    assert all(jumpers), f"'{power}' shows no push buttons 'Jumper 1' and 'Jumper 2' to a screen reader"

    def said():
        return [accessibility.description(jumper) for jumper in jumpers]

    before = said()
    assert before[0] == before[1] and sum(word in before[0] for word in words) == 1, (
        f"the jumpers say {before}, not one of the panel's words {words} alike")
    assert accessibility.do_action(jumpers[0], "Press"), (
        f"'Jumper 1' offers no action 'Press': {accessibility.actions(jumpers[0])}")
    assert wait_until(lambda: panel.reached(True)), (
        f"after the jumper's action: caps {panel.caps()}, checked {panel.checked()}, not {panel.state(True)}")
    after = wait_until(lambda: (now := said()) != before and now)
    assert after and after[0] == after[1] and sum(word in after[0] for word in words if word not in before[0]) == 1, (
        f"after the jumper's action the jumpers say {after or said()}, before {before}")

    # Esc closes it and gives the board back the keyboard, on the group it was at.
    app.x.key("Escape")
    app.gone(power, "after Esc in it")
    app.active(wid, f"the main window after Esc in '{power}'")
    assert has_focus(app, main, "push button", stop_name(figures, power)), (
        f"after Esc the screen reader reads {focused(app, main)}")

    app.menu("alt+f", "e")
    code = app.exit_code()
    assert code == 0, (f"the program {'still runs' if code is None else f'ended with code {code}'} "
                       f"{TIMEOUT:.0f} s after Alt+F, E")


# A tour stop, closed with Done and shown again by a screen reader's Press on its circle or by the keyboard walk, is a
# stop the tour no longer reached: its status bar says nothing, as the screen shows nothing there.
@pytest.mark.parametrize("shown_by", ["press", "walk"])
def test_a_closed_tour_stop_says_no_step(app, shown_by):
    figures = app.figures
    first = figures.first_stop
    steps = f"Step 1 of {len(figures.tour())}"
    app.help_window()
    popup = app.start_tour()
    app.active(popup, f"the tour's '{first}' popup")
    assert wait_until(lambda: app.shows_progress(first, steps)), f"'{first}' shows no label '{steps}'"
    assert wait_until(lambda: accessibility.do_action(app.a11y.find(first, "Done", "push button"), "Press")), (
        f"'{first}' offers no Done button to press")
    app.gone(first, "after its Done button")

    if shown_by == "press":
        circle = wait_until(lambda: circle_node(app, figures.board["first"]))
        assert circle and accessibility.do_action(circle, "Press"), (
            f"the circle {figures.board['first']} offers no action 'Press' on the main window")
    else:
        wid, _ = app.main_window()
        app.active(wid, f"the main window after Done in '{first}'")
        app.x.key("Tab")
        assert has_focus(app, figures.main_title, GROUP, "Board"), (
            f"Tab does not reach the board: {focused(app, figures.main_title)}")
        for _ in range(figures.walk_order().index(first) + 1):
            app.x.key("Right")
    app.only_popup(first, f"the {shown_by} after the tour's Done")
    assert wait_until(lambda: app.a11y.window(first)), f"'{first}' is on the screen but not to a screen reader"
    assert status_says(app, first) == [], (
        f"'{first}', shown by the {shown_by}, says {status_says(app, first)} in its status bar")
