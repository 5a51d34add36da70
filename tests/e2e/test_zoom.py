"""The board zoomed on a real desktop: Ctrl+plus and Ctrl+wheel zoom in, Ctrl+minus and Ctrl+wheel out, Ctrl+0 back
to the natural size, where the board is where it always was; the wheel and a drag pan a board larger than the
window; at 200% the screen shows the photograph rendered at twice the resolution and each ring as the layout tool
renders it at that zoom; a circle hovered and clicked at 50% and 200% opens its popup where the tool, told the zoom
and where the board lies, puts it."""

from __future__ import annotations

from pathlib import Path
from typing import Optional

import numpy

import accessibility
from desktop import TIMEOUT, Geometry, Margins, Rect, wait_until
from layout_tool import run_layout_tool
from pictures import look_at_board
from session import ON_LARGE_SCREEN, Figures, Layout, load_image

pytestmark = ON_LARGE_SCREEN

PHOTOGRAPH = Path(__file__).resolve().parents[2] / "resources" / "board@2x.jpg"
# Low on the board, where a zoomed board leaves the window first; and one high on its left.
LOW = "LEDFaultHighlight"
HIGH = "PowerHighlight"


def board_rect(app) -> Optional[Rect]:
    """The board's rectangle on the screen, as the program tells a screen reader."""
    node = app.a11y.find(app.figures.main_title, "Board")
    return accessibility.extents(node) if node is not None else None


def board_becomes(app, what: str, condition) -> Rect:
    """Waits for the board to take a rectangle the condition accepts; answers it."""
    seen = wait_until(lambda: (rect := board_rect(app)) and condition(rect) and rect)
    if not seen:
        app.screenshot(what.replace(" ", "-"))
    assert seen, f"{what}: the board stays at {board_rect(app)}"
    return seen


def header_bottom(app, origin: tuple[int, int]) -> int:
    """Where the header label across the top of the main window's client area ends on the screen."""
    def header() -> Optional[Rect]:
        window = app.a11y.window(app.figures.main_title)
        for node in accessibility.descendants(window) if window is not None else ():
            # A text across the client area's top, where the client area itself is no text.
            box = accessibility.extents(node) if accessibility.name(node) else None
            if box and box.corner == origin and box.h > 0 and accessibility.role(node) in ("label", "filler"):
                return box
        return None
    box = wait_until(header)
    assert box, f"the main window shows no header at {origin}"
    return box.y + box.h


def sized(width: int, height: int):
    return lambda rect: (rect.w, rect.h) == (width, height)


def zoomed_layout(app, main: Geometry, frame: Margins, zoom: float, board: Rect, *extra: str) -> dict:
    """The layout tool's figures for the board at that zoom where the program shows it."""
    origin = app.client_origin(main)
    monitor = app.x.monitor_of(main.frame)
    return run_layout_tool(app.tool, "--outer", f"{main.frame.w}x{main.frame.h}", "--client-origin",
                           f"{origin[0]},{origin[1]}", "--popup-frame", frame.arg(), "--screen",
                           f"{monitor.w}x{monitor.h}", "--screen-origin", f"{monitor.x},{monitor.y}", "--zoom",
                           str(zoom), "--board-at", f"{board.x},{board.y}", *extra, env=dict(app._tool_env))


def wheel(app, button: int, times: int, modifier: Optional[str] = None) -> None:
    """Turns the wheel a notch at a time (4 up, 5 down), with a modifier held."""
    args = [*(("keydown", modifier) if modifier else ()), "click", "--repeat", times, "--delay", 30, button,
            *(("keyup", modifier) if modifier else ())]
    app.x.xdotool(*args)


def popup_where_the_scaled_rule_puts_it(app, main: Geometry, zoom: float, circle: str) -> list[str]:
    """Hovers the circle on the zoomed board, finds its popup where the tool puts it, and clicks the circle."""
    board = board_rect(app)
    frame = app.popup_extents
    layout = Layout(zoomed_layout(app, main, frame, zoom, board), True)
    target = layout.circle(circle)
    assert target.box.intersected(main.client) == target.box, f"{circle} at {target.box} is not wholly in view"
    app.x.move(*target.box.centre)
    title = app.figures.title_of(circle)
    wid = app.window(title, f"after the pointer went onto {circle} at {zoom:.0%}")
    shown = wait_until(lambda: (geometry := app.x.geometry(wid)) and geometry.client == target.popup.client
                       and geometry)
    faults = [] if shown else [f"at {zoom:.0%} '{title}' has its client area at {app.x.geometry(wid)}, not "
                               f"{target.popup.client} (frame corner at {target.popup.placement})"]
    app.x.click()
    app.active(wid, f"'{title}', clicked at {zoom:.0%}")
    app.x.key("Escape")
    app.gone(title, "after Esc in it")
    return faults


def test_zoom_pan_and_the_popups_follow(app, tmp_path):
    faults = []
    x = app.x
    app.dismiss_help()
    main = app.focus_main()
    natural = app.layout().board
    assert board_becomes(app, "at the natural size", lambda rect: rect == natural)

    # Zoomed in by the keys about the window's centre, to 200%.
    for _ in range(4):
        x.key("ctrl+plus")
    board = board_becomes(app, "after Ctrl+plus four times", sized(1200, 1048))

    # What the main window shows of the board: its client area below the menu bar and the header across its top. The
    # wheel turned up brings the board's upper edge there.
    origin = app.client_origin(main)
    below = header_bottom(app, origin)
    shown = Rect(origin[0], below, main.client.w, main.client.y + main.client.h - below)
    middle = (board.x + board.w // 2, shown.y + shown.h // 2)
    x.move(*middle)
    wheel(app, 4, 30)
    board = board_becomes(app, "after the wheel turned up", lambda rect: rect.y == shown.y and rect.w == 1200)

    # The photograph around the circles is the rendering at twice the resolution, pixel for pixel, and each ring
    # the layout tool's at that zoom.
    figures = Figures(zoomed_layout(app, main, app.popup_extents, 2, board, "--images", str(tmp_path)))
    seen = x.grab(shown)
    visible = board.intersected(shown)
    photograph = load_image(str(PHOTOGRAPH))[visible.y - board.y:visible.y - board.y + visible.h,
                                             visible.x - board.x:visible.x - board.x + visible.w]
    outside = numpy.ones(photograph.shape[:2], dtype=bool)
    for entry in figures.circles.values():
        bx, by, bw, bh = entry["place"]
        box = Rect(bx + board.x, by + board.y, bw, bh).intersected(visible)
        if not box.empty:
            outside[box.y - visible.y:box.y - visible.y + box.h, box.x - visible.x:box.x - visible.x + box.w] = False
    on_screen = seen[visible.y - shown.y:visible.y - shown.y + visible.h,
                     visible.x - shown.x:visible.x - shown.x + visible.w]
    differing = (on_screen != photograph).any(axis=2) & outside
    if differing.any():
        app.keep_image("zoomed-photograph-differing", (differing * 255).astype(numpy.uint8))
        faults.append(f"{int(differing.sum())} of {int(outside.sum())} photograph pixels at 200% differ from "
                      f"{PHOTOGRAPH.name}")
    sights = []

    def rings_match() -> bool:
        sights[:] = [look_at_board(x.grab(shown), board_rect(app), shown, figures, {}, [])]
        return not sights[0].faults
    if not wait_until(rings_match):
        app.screenshot("zoomed-rings")
        faults.extend(f"at 200%: {fault}" for fault in sights[0].faults)

    # Larger than the window, the board pans: the wheel down to its lower edge, a drag of the photograph back up.
    assert board.y + board.h > shown.y + shown.h, f"the board at {board} fits the window {shown}"
    wheel(app, 5, 30)
    low = board_becomes(app, "after the wheel turned down",
                        lambda rect: rect.y + rect.h == shown.y + shown.h and rect.x == board.x)
    spot = (middle[0], middle[1] - 150)
    assert not any(spot in Rect(e["place"][0] + low.x, e["place"][1] + low.y, e["place"][2], e["place"][3])
                   for e in figures.circles.values()), f"{spot} is on a circle"
    x.drag(spot, (spot[0], spot[1] + 50))
    board_becomes(app, "after the photograph was dragged down by 50", lambda rect: rect.y == low.y + 50)
    x.key("ctrl+Down")
    x.key("ctrl+Down")
    board_becomes(app, "after Ctrl+Down", lambda rect: rect.y + rect.h == shown.y + shown.h)

    # A circle low on the board at 200%, then one high on it at 50%, zoomed out by Ctrl+wheel.
    faults += popup_where_the_scaled_rule_puts_it(app, main, 2, LOW)
    app.focus_main()
    x.move(shown.x + shown.w // 2, shown.y + shown.h // 2)
    wheel(app, 5, 6, "ctrl")
    board_becomes(app, "after Ctrl+wheel down six notches", sized(300, 262))
    faults += popup_where_the_scaled_rule_puts_it(app, main, 0.5, HIGH)

    # Ctrl+minus no further than 25%, Ctrl+0 back to where the board always was.
    app.focus_main()
    for _ in range(3):
        x.key("ctrl+minus")
    board_becomes(app, "after Ctrl+minus down to 25%", sized(150, 131))
    x.key("ctrl+0")
    board_becomes(app, "after Ctrl+0", lambda rect: rect == natural)
    assert not faults, "\n".join(faults)
