"""A Wayland session beside the X display, as GNOME and Plasma give one with XWayland: the program takes X,
where it can put its popups beside their parts, even though Qt would pick Wayland itself; named Wayland, it runs
there."""

import pytest

from desktop import WaylandCompositor, wait_until
from session import ON_LARGE_SCREEN


@pytest.fixture(scope="module")
def compositor(tmp_path_factory):
    weston = WaylandCompositor(tmp_path_factory.mktemp("weston"))
    yield weston
    weston.close()


@pytest.fixture
def app_env(request, compositor) -> dict[str, str]:
    """A Wayland session, with the platform the test names (empty: none)."""
    return {"QT_QPA_PLATFORM": request.param, "WAYLAND_DISPLAY": str(compositor.path), "XDG_SESSION_TYPE": "wayland"}


@ON_LARGE_SCREEN
@pytest.mark.parametrize("app_env", [""], indirect=True, ids=["no platform named"])
def test_takes_x_where_both_answer(app):
    app.main_window()
    app.help_window()


@ON_LARGE_SCREEN
@pytest.mark.parametrize("app_env", ["wayland"], indirect=True, ids=["Wayland named"])
def test_runs_on_wayland_where_named(app):
    """The board is painted (its circles fill their menus at their first paint), and no window goes to X."""
    first = app.figures.board["first"]
    menu, title = app.figures.group_of(first)["menu"], app.figures.title_of(first)
    assert wait_until(lambda: app.a11y.menu_item(menu, title)), (
        f"the board was never painted: the menu {menu} has no item {title}; program "
        f"{'running' if app.process.poll() is None else f'ended ({app.process.returncode})'}")
    assert app.a11y.window(app.figures.main_title), "the main window is not showing"
    assert app.x.find(app.figures.main_title) is None, "the main window went to X"
