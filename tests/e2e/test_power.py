"""The power popup's two jumpers and two radio buttons show one power source: a click on either jumper moves both
caps and checks the other radio button, a click on a radio button moves both caps."""

import numpy

from desktop import wait_until
from pictures import PowerPanel
from session import ON_LARGE_SCREEN

pytestmark = ON_LARGE_SCREEN

# What is clicked, one after another in one run: a jumper by its place in the panel, a radio button by whether it
# was checked at the start. Each click changes the power source.
CLICKS = [("jumper", 0), ("jumper", 1), ("radio", False), ("radio", True)]


def test_jumpers_and_radio_buttons_keep_one_power_source(app):
    app.dismiss_help()
    _, shown, expected = app.hover(PowerPanel.CIRCLE)
    # The pointer still rests on the circle: the click keeps the popup while the pointer works in it.
    app.x.click()
    away = app.empty_spot(avoid=(shown.frame,))
    app.x.move(*away)
    panel = PowerPanel(app, expected.panel)
    radios = list(panel.radios)
    state, reached = panel.state, panel.reached

    faults = []
    if not wait_until(lambda: reached(False)):
        app.screenshot("power-at-start")
        faults.append(f"at the start: caps {panel.caps()}, checked {panel.checked()}, not {state(False)}")
    looks = panel.indicators()
    if any(look is None for look in looks.values()) or numpy.array_equal(*looks.values()):
        faults.append("the two radio buttons look alike at the start")
    flipped = False
    for kind, which in CLICKS:
        if kind == "jumper":
            target = list(panel.jumpers)[which]
            app.x.click_at(panel.jumpers[target].centre)
        else:
            target = next(caption for caption, checked in panel.radios.items() if checked == which)
            app.press(panel.title, target, control_role="radio button")
        # Away from the control, which looks otherwise while the pointer is on it.
        app.x.move(*away)
        flipped = not flipped
        if not wait_until(lambda: reached(flipped)):
            app.screenshot(f"after-{kind}")
            faults.append(f"after a click on {target}: caps {panel.caps()}, checked {panel.checked()}, "
                          f"not {state(flipped)}")
            break
        # The checked look moves from one radio button to the other.
        expected_looks = {radios[0]: looks[radios[1]], radios[1]: looks[radios[0]]} if flipped else looks

        def looks_moved():
            now = panel.indicators()
            return all(now[caption] is not None and numpy.array_equal(now[caption], expected_looks[caption])
                       for caption in radios)
        if not wait_until(looks_moved):
            app.screenshot(f"radio-looks-after-{kind}")
            faults.append(f"after a click on {target} the radio buttons' checked look did not move over")
    assert not faults, "\n".join(faults)
