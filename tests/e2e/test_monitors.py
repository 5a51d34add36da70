"""Two monitors side by side, the main window on the right one: the windows the program places stay on the
monitor its board is on, the help window centred on the main window and a popup of a circle near the board's right
edge at the place the program's own figures give it there."""

import pytest

from desktop import DESKTOPS, Rect, XServer, openbox_config_placing, wait_until

MONITORS = (Rect(0, 0, 1280, 1024), Rect(1280, 0, 1280, 1024))
MAIN_MONITOR = MONITORS[1]


@pytest.fixture(scope="module")
def display(desktop, figures, tmp_path_factory):
    """The screen as one desktop over two monitors, openbox keeping the main window on the right one."""
    DESKTOPS[desktop].require("openbox-config")
    folder = tmp_path_factory.mktemp("x-two-monitors")
    server = XServer(2560, 1024, folder, MONITORS, openbox_config_placing(figures.main_title, 2, folder))
    yield server
    server.close()


def on_monitor(rect: Rect) -> bool:
    return rect.intersected(MAIN_MONITOR) == rect


def test_windows_open_on_the_monitor_of_the_main_window(app):
    help_id = app.help_window()
    _, main = app.main_window()
    assert app.x.monitor_of(main.frame) == MAIN_MONITOR, f"the main window opened at {main}, not on {MAIN_MONITOR}"

    def help_centred():
        shown, frame = app.x.geometry(help_id), app.x.extents(help_id)
        return shown if shown and frame and shown.client == app.help_client(main, frame) else None
    shown = wait_until(help_centred)
    assert shown and on_monitor(shown.frame), (f"the help window is at {app.x.geometry(help_id)}, not centred on the "
                                               f"main window {main.frame}")

    app.dismiss_help()
    creating = [circle for circle in app.layout().circles if app.figures.circles[circle.name]["createPopup"]]
    circle = max(creating, key=lambda circle: circle.box.x + circle.box.w)
    _, popup, _ = app.hover(circle.name)
    assert on_monitor(popup.frame), f"'{circle.title}' opened at {popup}, not wholly on {MAIN_MONITOR}"
