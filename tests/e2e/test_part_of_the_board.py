"""Screens that show only part of the board: a small one, and a laptop's at a scale of 1.5, where the window cuts off
circles at the bottom. Every part is in the circles' menus all the same, the tour counts every stop and the keyboard
walks every group, all in the order the program has on a large screen (its layout tool's figures)."""

from __future__ import annotations

import pytest

import accessibility
from desktop import wait_until
from session import Figures, screen_id

# (screen, scale): QT_SCALE_FACTOR for the program, none at 1.
ROWS = [((640, 480), 1), ((1366, 768), 1.5)]


@pytest.fixture
def figures(figures, scale) -> Figures:
    """The program's figures as on a large screen at scale 1; the program is started at the row's scale."""
    return figures if scale == 1 else Figures(figures.report, {**figures.env, "QT_SCALE_FACTOR": str(scale)})


@pytest.mark.parametrize("screen, scale", ROWS, indirect=["screen"],
                         ids=[screen_id(screen) + ("" if scale == 1 else f"@{scale}") for screen, scale in ROWS])
def test_menus_tour_and_walk_hold_every_part(app, screen, scale):
    figures = app.figures
    faults = []
    app.help_window()

    def listed(menu: str) -> list[str]:
        return [accessibility.name(item) for item in app.a11y.menu_items(menu)]
    for menu in [menu["text"] for menu in figures.menus if menu["text"] in {g["menu"] for g in figures.groups}]:
        expected = figures.menu_items(menu)
        if not wait_until(lambda: listed(menu) == expected):
            faults.append(f"the menu {menu} lists {listed(menu)}, not {expected}")

    tour = figures.tour()
    first = figures.first_stop
    popup = app.start_tour()
    app.active(popup, f"the tour's '{first}' popup")
    step = f"Step 1 of {len(tour)}"
    if not wait_until(lambda: app.shows_progress(first, step)):
        faults.append(f"'{first}', the tour's start, shows no '{step}'")

    # Esc gives the board the keyboard; each Right shows the next group's popup alone, and wraps at the end.
    app.x.key("Escape")
    app.only_popup(None, f"Esc in '{first}'")
    wid, _ = app.main_window()
    app.active(wid, f"the main window after Esc in '{first}'")
    order = figures.walk_order()
    walked = []
    for title in order + order[:1]:
        app.x.key("Right")
        shown = wait_until(lambda: len(now := app.visible_popups()) == 1 and now != walked[-1:] and now)
        walked.append(shown[0] if shown else f"{app.visible_popups() or 'no popup'} still")
        if walked[-1] != title:
            app.screenshot("walk")
            faults.append(f"Right on the board walked {walked}, not {order + order[:1]}")
            break
    assert not faults, "\n".join(faults)
