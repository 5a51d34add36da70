"""The main window as a person first meets it and leaves it: maximised over the work area with the board centred
below its menu bar and every ring at rest, the program's icon, the designed bounds when restored from the title
bar, and the ways out."""

import numpy
import pytest

from desktop import TIMEOUT, wait_until
from pictures import board_faults
from session import ON_LARGE_SCREEN

MAXIMISED = {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"}


@pytest.mark.every_desktop
def test_starts_maximised_with_the_board_at_rest_and_the_icon(app):
    app.dismiss_help()
    wid, main = app.main_window()
    faults = board_faults(app, wid, main, "start")
    icons = app.x.icons(wid)
    for size, shown in icons.items():
        expected = app.figures.icon(size)
        if expected is not None and not numpy.array_equal(shown, expected):
            faults.append(f"the window's {size[0]}x{size[1]} icon differs from the program's in "
                          f"{int((shown != expected).any(axis=2).sum())} pixels")
    program_sizes = set(app.figures.icons)
    if not program_sizes & {f"{w}x{h}" for w, h in icons}:
        faults.append(f"the window carries icons of {sorted(icons) or 'no size'}, none of the program's "
                      f"{sorted(program_sizes)}")
    assert not faults, "\n".join(faults)


@ON_LARGE_SCREEN
def test_the_restore_button_gives_the_designed_bounds_with_the_board_centred(app):
    app.x.wm.require("title-buttons")
    app.dismiss_help()
    wid, maximised = app.main_window()
    buttons = app.x.title_buttons(wid)
    assert "M" in buttons, f"the main window's title bar shows no maximise button: {buttons}"
    app.x.click_at(buttons["M"].centre)
    if not wait_until(lambda: not MAXIMISED & app.x.state(wid)):
        app.screenshot("still-maximised")
        pytest.fail(f"still maximised after a click on the restore button at {buttons['M']}: "
                    f"{sorted(app.x.state(wid))}")
    app.x.move(*app.x.workarea().corner)
    # The window manager restores the frame it kept; the program then makes it its designed bounds.
    designed = app.figures.main_bounds

    def restored():
        geometry = app.x.geometry(wid)
        return geometry if geometry is not None and geometry.frame == designed else None
    geometry = wait_until(restored)
    if not geometry:
        app.screenshot("restored")
        pytest.fail(f"the restored frame is not the designed {designed}: {app.x.geometry(wid)}")
    faults = board_faults(app, wid, app.settled(wid), "restored")
    assert not faults, "\n".join(faults)


def exit_by_file_menu(app, wid):
    app.focus_main()
    app.menu("alt+f", "e")


def exit_by_close_box(app, wid):
    app.x.wm.require("title-buttons")
    buttons = app.x.title_buttons(wid)
    assert "C" in buttons, f"the main window's title bar shows no close button: {buttons}"
    app.x.click_at(buttons["C"].centre)


@pytest.mark.every_desktop
@ON_LARGE_SCREEN
@pytest.mark.parametrize("leave", [exit_by_file_menu, exit_by_close_box], ids=["alt-f-e", "close-box"])
def test_leaving_ends_the_program_with_code_zero(app, leave):
    app.dismiss_help()
    wid, _ = app.main_window()
    leave(app, wid)
    code = app.exit_code()
    if code is None:
        app.screenshot("still-running")
    assert code == 0, (f"the program {'still runs' if code is None else f'ended with code {code}'} "
                       f"{TIMEOUT:.0f} s after {leave.__name__.replace('_', ' ')}")
    assert app.x.gone(app.figures.main_title), "the main window is still shown after the program ended"
