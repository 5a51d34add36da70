"""Windows stay where the user put them, and on the screen: the help window, dragged by its title bar, keeps its
place when the window manager frames it anew; a window open when the screen shrinks comes back wholly onto it, moved
only as far as that needs. Each test changes its display, so each has an X server of its own."""

from __future__ import annotations

from dataclasses import dataclass
from typing import Callable

import pytest

import accessibility
from desktop import Rect, desktop_server, holds_for, wait_until

SCREEN = (1280, 1024)
SMALLER = (800, 600)
# One of openbox's own themes, whose frames are another size than those of the theme it starts with.
OTHER_THEME = "Mikachu"
# How long a window that must stay is watched: the time the program has to move it wrongly.
STAY_SECONDS = 1.0


@pytest.fixture
def display(desktop, tmp_path):
    """An X server for this test alone; openbox there has a configuration of its own."""
    folder = tmp_path / "x"
    folder.mkdir()
    server = desktop_server(desktop, *SCREEN, folder, **({"own_config": True} if desktop == "openbox" else {}))
    yield server
    server.close()


def test_help_window_keeps_its_place_when_framed_anew(app):
    app.x.wm.require("openbox-config")
    wid = app.help_window()
    _, main = app.main_window()
    assert wait_until(lambda: app.help_centred(wid, main)), f"the help window was never centred: {app.x.geometry(wid)}"
    moved = app.drag_by_title(wid, (-200, -150))

    app.x.set_theme(OTHER_THEME)
    reframed = wait_until(lambda: app.x.extents(wid) not in (None, moved.extents))
    assert reframed, f"openbox did not frame the help window anew in the theme {OTHER_THEME}: {app.x.geometry(wid)}"

    def where_put() -> bool:
        geometry = app.x.geometry(wid)
        return geometry is not None and geometry.client == moved.client
    if not holds_for(where_put, STAY_SECONDS):
        app.screenshot("framed-anew")
        pytest.fail(f"framed anew, the help window left the place it was dragged to, client {moved.client}: "
                    f"{app.x.geometry(wid)}")


@dataclass(frozen=True)
class Opened:
    """A window the program opened: the button that must stay in reach, whether the window is dragged towards the
    bottom right first, half beyond the smaller screen, and what shows that the button was pressed."""

    wid: int
    button: str
    dragged: bool
    pressed: Callable[[], object]


def open_help(app) -> Opened:
    title = app.figures.help_title
    return Opened(app.help_window(), "Start", True, lambda: app.gone(title, "after a click on its Start button"))


def open_support(app) -> Opened:
    title = app.figures.support_title
    app.dismiss_help()
    app.focus_main()
    app.menu("alt+h", "t")
    return Opened(app.window(title, "after Alt+H, T"), "Close", True,
                  lambda: app.gone(title, "after a click on its Close button"))


# A popup holds its first place for a moment against any move, so it is left where it opens, partly below the
# smaller screen. The tour's next stop shows that Next was pressed: after Done, the circle the pointer then rests on
# may open the same popup again.
def open_tour_stop(app) -> Opened:
    app.help_window()
    tour = app.figures.tour()
    second = tour[(tour.index(app.figures.first_stop) + 1) % len(tour)]
    return Opened(app.start_tour(), "Next", False, lambda: app.window(second, "after a click on Next"))


# Each window the program opens that the window manager does not maximise.
OPEN = {"help": open_help, "support": open_support, "tour-stop": open_tour_stop}


def kept_on(frame: Rect, area: Rect) -> Rect:
    """The frame moved only as far as needed to lie within the area."""
    x = max(area.x, min(frame.x, area.x + area.w - frame.w))
    y = max(area.y, min(frame.y, area.y + area.h - frame.h))
    return Rect(x, y, frame.w, frame.h)


@pytest.mark.parametrize("window", OPEN)
def test_open_window_comes_back_onto_a_smaller_screen(app, window):
    app.x.wm.require("screen-resize")
    opened = OPEN[window](app)
    wid, button, title = opened.wid, opened.button, app.x.title(opened.wid)
    before = app.settled(wid)
    if opened.dragged:
        frame = before.frame
        before = app.drag_by_title(wid, (SMALLER[0] - frame.w // 2 - frame.x, SMALLER[1] - frame.h // 2 - frame.y))
    assert before.frame.intersected(Rect(0, 0, *SMALLER)) != before.frame, (
        f"'{title}' lies wholly on the smaller screen already: {before}")

    # What panels keep of the screen's edges (icewm's taskbar), they keep of the smaller screen.
    was = app.x.workarea()
    right, bottom = app.x.width - was.x - was.w, app.x.height - was.y - was.h
    area = Rect(was.x, was.y, SMALLER[0] - was.x - right, SMALLER[1] - was.y - bottom)
    app.x.resize_screen(*SMALLER)
    assert wait_until(lambda: app.x.workarea() == area), (
        f"{app.x.wm} did not take the screen's new size: work area {app.x.workarea()}, not {area}")
    expected = kept_on(before.frame, area)

    def kept():
        geometry = app.x.geometry(wid)
        return geometry if geometry is not None and geometry.frame == expected else None
    if not wait_until(kept):
        app.screenshot("smaller-screen")
        pytest.fail(f"'{title}' is not back wholly on the {area.w}x{area.h} screen with its frame at {expected}, "
                    f"as near as it can be to where it was ({before}): {app.x.geometry(wid)}")

    def in_reach():
        node = app.a11y.find(title, button, "push button")
        box = accessibility.extents(node) if node is not None and accessibility.is_showing(node) else None
        return box if box is not None and not box.empty and box.intersected(area) == box else None
    box = wait_until(in_reach)
    assert box, f"'{title}' has no '{button}' button wholly on the screen {area}"
    app.x.click_at(box.centre)
    opened.pressed()


@pytest.mark.parametrize("dragged", [True, False], ids=["dragged", "left-in-place"])
def test_help_window_shown_again_where_the_user_left_it(app, dragged):
    """Shown again from the Help menu, the help window opens where the user dragged it; one never dragged is centred
    again."""
    wid = app.help_window()
    _, main = app.main_window()
    assert wait_until(lambda: app.help_centred(wid, main)), f"the help window was never centred: {app.x.geometry(wid)}"
    left = app.drag_by_title(wid, (-200, -150)) if dragged else app.settled(wid)
    app.x.wm.require("title-buttons")
    close_box = app.x.title_buttons(wid).get("C")
    assert close_box, "the help window shows no close box"
    app.x.click_at(close_box.centre)
    app.gone(app.figures.help_title, "after a click on its close box")

    app.focus_main()
    app.menu("alt+h", "o")
    wid = app.window(app.figures.help_title, "after Alt+H, O")

    def where_left() -> bool:
        geometry = app.x.geometry(wid)
        return geometry is not None and geometry.client == left.client
    if not wait_until(where_left) or not holds_for(where_left, STAY_SECONDS):
        app.screenshot("shown-again")
        pytest.fail(f"shown again, the help window is not where it was {'dragged' if dragged else 'centred'}, "
                    f"client {left.client}: {app.x.geometry(wid)}")
