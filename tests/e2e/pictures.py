"""The board on the screen against the pictures the program paints itself: its photograph with every ring at rest,
and each circle's three ring bitmaps. Pixels must be equal, not close: both come from the same code."""

from __future__ import annotations

from dataclasses import dataclass, field
from typing import Optional

import numpy

import accessibility
from desktop import TIMEOUT, Geometry, Rect, wait_until
from session import Figures

STATES = ("rest", "warm", "hot")


@dataclass
class BoardSight:
    """One look at the board: what is wrong, and the pictures to keep when something is."""

    faults: list[str]
    seen: Optional[numpy.ndarray] = None
    expected: Optional[numpy.ndarray] = None
    differing: Optional[numpy.ndarray] = None
    states: dict[str, list[str]] = field(default_factory=dict)


def _within(rect: Rect, origin: Rect) -> tuple[slice, slice]:
    """The rows and columns of the rectangle in the pixels of another, whose corner is their first."""
    return (slice(rect.y - origin.y, rect.y - origin.y + rect.h), slice(rect.x - origin.x, rect.x - origin.x + rect.w))


def _coverage(figures: Figures, size: tuple[int, int]) -> numpy.ndarray:
    """How many circles cover each pixel of the board. Where two overlap, which is on top depends on which group
    was lit last, so those pixels are not compared."""
    count = numpy.zeros((size[1], size[0]), dtype=numpy.int32)
    for circle in figures.circles.values():
        x, y, w, h = circle["place"]
        count[max(0, y):max(0, y + h), max(0, x):max(0, x + w)] += 1
    return count


def look_at_board(screen: numpy.ndarray, board: Rect, shown: Rect, figures: Figures, states: dict[str, str],
                  hidden: list[Rect]) -> BoardSight:
    """Compares the board on the screen with the program's pictures: each circle in the state given (rest unless
    named), the photograph around them unchanged. screen: the pixels of the rectangle shown; board: where the
    board lies on the screen; shown: the part of the screen the main window shows; hidden: windows in front."""
    rest = figures.board_rest
    height, width = rest.shape[:2]
    if (board.w, board.h) != (width, height):
        return BoardSight([f"the board on the screen is {board.w}x{board.h}, its picture {width}x{height}"])
    visible = board.intersected(shown)
    if visible.empty:
        return BoardSight([f"the board at {board} lies outside what the main window shows, {shown}"])
    known = numpy.zeros((height, width), dtype=bool)
    known[_within(visible, board)] = True
    for window in hidden:
        part = window.intersected(board)
        if not part.empty:
            known[_within(part, board)] = False
    seen = numpy.zeros_like(rest)
    seen[_within(visible, board)] = screen[_within(visible, shown)]

    coverage = _coverage(figures, (width, height))
    expected = rest.copy()
    faults = []
    found = {}
    for name, circle in figures.circles.items():
        x, y, w, h = circle["place"]
        alone = (coverage[y:y + h, x:x + w] == 1) & known[y:y + h, x:x + w]
        want = states.get(name, "rest")
        expected[y:y + h, x:x + w][alone] = figures.ring(name, want)[alone]
        if not alone.any():
            continue
        on_screen = seen[y:y + h, x:x + w][alone]
        shows = [state for state in STATES if numpy.array_equal(on_screen, figures.ring(name, state)[alone])]
        found[name] = shows
        if want not in shows:
            faults.append(f"{name} ({circle['displayTitle']}) at {Rect(board.x + x, board.y + y, w, h)} shows "
                          f"{' or '.join(shows) or 'none of rest, warm and hot'}, not {want}")
    photo = (coverage == 0) & known
    differing = (seen != expected).any(axis=2) & known & (coverage <= 1)
    wrong = differing & photo
    if wrong.any():
        rows, columns = numpy.nonzero(wrong)
        box = Rect(board.x + int(columns.min()), board.y + int(rows.min()), int(columns.max() - columns.min()) + 1,
                   int(rows.max() - rows.min()) + 1)
        faults.append(f"{int(wrong.sum())} of {int(photo.sum())} photograph pixels outside the circles differ from "
                      f"the program's picture of the board at {board}, within {box}")
    return BoardSight(faults, seen, expected, differing, found)


def board_faults(app, wid: int, main: Geometry, name: str, states: Optional[dict[str, str]] = None) -> list[str]:
    """Waits for the board of the main window (its window id and geometry) to show the circles in the states
    given, every other one at rest; answers what is still wrong at the bound, keeping the screenshot, the
    expected picture and the differing pixels under the name given."""
    states = states or {}
    layout = app.layout(main=main)
    shown = main.client.intersected(Rect(0, 0, app.x.width, app.x.height))
    sights: list[BoardSight] = []

    def look() -> bool:
        reach = app.x.wm.shadows
        hidden = [geometry.frame.grown(reach) for other in app.x.visible_windows() if other != wid
                  and (geometry := app.x.geometry(other)) is not None]
        sights.append(look_at_board(app.x.grab(shown), layout.board, shown, app.figures, states, hidden))
        del sights[:-1]
        return not sights[-1].faults
    if wait_until(look):
        return []
    sight = sights[-1]
    app.screenshot(name)
    if sight.expected is not None:
        app.keep_image(f"{name}-expected-board", sight.expected)
        app.keep_image(f"{name}-seen-board", sight.seen)
        app.keep_image(f"{name}-differing", (sight.differing * 255).astype(numpy.uint8))
    return [f"after {TIMEOUT:.0f} s: {fault}" for fault in sight.faults]


class PowerPanel:
    """The power popup's panel on the screen: two jumpers and two radio buttons that show one power source.
    Where they are and how they start come from the program's figures for the popup and its definition."""

    CIRCLE = "PowerHighlight"

    def __init__(self, app, panel: Rect):
        figures = app.figures
        self.app = app
        self.title = figures.title_of(self.CIRCLE)
        name = figures.circles[self.CIRCLE]["radioPanel"]
        self.jumpers = {entry["name"]: Rect(*entry["place"]).moved(panel.x, panel.y)
                        for entry in figures.jumpers.values() if entry["parent"] == name}
        self.radios = {entry["properties"]["Caption"]: entry["properties"]["Checked"]
                       for entry in figures.children(name, "TRadioButton")}
        assert len(self.jumpers) == 2 and len(self.radios) == 2, (
            f"the power panel {name} has jumpers {list(self.jumpers)} and radio buttons {list(self.radios)}")
        states = {figures.components[jumper]["properties"]["JumperState"] for jumper in self.jumpers}
        assert len(states) == 1, f"the definition starts the jumpers in different states: {states}"
        self.start = states.pop()
        others = [state for state in figures.jumpers[next(iter(self.jumpers))]["images"] if state != self.start]
        assert len(others) == 1, f"the jumpers can take {others} besides {self.start}; one was expected"
        self.other = others[0]

    def caps(self) -> dict[str, Optional[str]]:
        """The state each jumper's picture shows, None for none of them."""
        shown = {}
        for name, rect in self.jumpers.items():
            pixels = self.app.x.grab(rect)
            shown[name] = next((state for state in (self.start, self.other)
                                if numpy.array_equal(pixels, self.app.figures.jumper(name, state))), None)
        return shown

    def checked(self) -> dict[str, Optional[bool]]:
        nodes = {caption: self.app.a11y.find(self.title, caption, "radio button") for caption in self.radios}
        return {caption: None if node is None else accessibility.is_checked(node) for caption, node in nodes.items()}

    def indicators(self) -> dict[str, Optional[numpy.ndarray]]:
        """The square at each radio button's left end, where its checked look shows."""
        pictures = {}
        for caption in self.radios:
            node = self.app.a11y.find(self.title, caption, "radio button")
            box = accessibility.extents(node) if node is not None else None
            pictures[caption] = self.app.x.grab(Rect(box.x, box.y, box.h, box.h)) if box else None
        return pictures

    def state(self, flipped: bool) -> tuple[dict[str, str], dict[str, bool]]:
        """The caps and check marks as at the start, or with the other power source."""
        caps = self.other if flipped else self.start
        checked = {caption: was != flipped for caption, was in self.radios.items()}
        return {name: caps for name in self.jumpers}, checked

    def reached(self, flipped: bool) -> bool:
        return (self.caps(), self.checked()) == self.state(flipped)
