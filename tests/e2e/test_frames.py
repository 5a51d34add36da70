"""The program and the window manager's frames: nothing waits on the window manager, neither for a frame it was
asked to forecast and never does (fluxbox advertises the question and leaves it unanswered), nor while another
client changes the frames of the program's windows as fast as it can."""

from __future__ import annotations

import os
import select
import subprocess
import sys
import threading
import time

import pytest
from Xlib import X, Xatom, display as xdisplay, protocol

from desktop import TIMEOUT, WINDOW_MANAGERS, XServer, holds_for, wait_until
from session import ON_LARGE_SCREEN

pytestmark = ON_LARGE_SCREEN

# A circle clear of the help window, so that it can be hovered while the help window is up.
CIRCLE = "DCINHighlight0"
# How long a popup that must not come is watched for.
STAY_SECONDS = 1.0

# How long another client changes the frames of the program's windows as fast as it can, and how much the program
# may grow meanwhile: what it does for each change must not pile up (it grew by 10 MB a second when it did).
FLOOD_SECONDS = 3.0
GROWTH_BOUND_KB = 20 * 1024
# The program is idle when it used no more than this share of a processor over a second, which it is to be soon
# after the changes stop (it was busy for three times as long as they went on when it had some to catch up with).
IDLE_SHARE = 0.2
IDLE_WITHIN = 5.0


@pytest.fixture
def display(window_manager, screen, tmp_path):
    """A display of its own with the window manager the test names: one this module's tests leave busy, or one the
    suite does not run."""
    workdir = tmp_path / window_manager
    workdir.mkdir()
    server = XServer(*screen, workdir, wm=WINDOW_MANAGERS[window_manager])
    yield server
    server.close()


class Pings:
    """Pings a window as a window manager does (_NET_WM_PING), every few milliseconds from an X connection of its
    own, and notes when each ping is answered: the program answers from its GUI thread, so a late answer is a GUI
    that stood still. Also notes the program's questions to the window manager about frames, and when the program
    next did anything to the window each was about."""

    INTERVAL = 0.005

    def __init__(self, name: str, target: int):
        self.x = xdisplay.Display(name)
        self.root = self.x.screen().root
        self.target = self.x.create_resource_object("window", target)
        self.protocols = self.x.intern_atom("WM_PROTOCOLS")
        self.ping = self.x.intern_atom("_NET_WM_PING")
        self.request = self.x.intern_atom("_NET_REQUEST_FRAME_EXTENTS")
        # The program answers a ping and asks for a frame by sending to the root window.
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask | X.StructureNotifyMask)
        self.sent: dict[int, float] = {}
        self.answered: dict[int, float] = {}
        self.asked: dict[int, float] = {}  # window: when the program asked what frame it will get
        self.touched: dict[int, float] = {}  # window: when the program next did anything to it
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._run, daemon=True)
        self._thread.start()

    def _send_ping(self, serial: int) -> None:
        # The serial rides in a field the answer copies and nothing reads; the time field stays 0 (CurrentTime).
        event = protocol.event.ClientMessage(window=self.target, client_type=self.protocols,
                                             data=(32, [self.ping, X.CurrentTime, self.target.id, serial, 0]))
        self.target.send_event(event)
        self.sent[serial] = time.monotonic()

    def _handle(self, event) -> None:
        now = time.monotonic()
        if event.type == X.ClientMessage:
            _, values = event.data
            if event.client_type == self.protocols and values[0] == self.ping and values[2] == self.target.id:
                self.answered.setdefault(values[3], now)
            elif event.client_type == self.request:
                self.asked.setdefault(event.window.id, now)
                # Whatever the program does to the window next, sizing or showing it, changes its properties.
                event.window.change_attributes(event_mask=X.StructureNotifyMask | X.PropertyChangeMask)
                self.x.sync()
        elif event.type in (X.PropertyNotify, X.MapNotify) and event.window.id in self.asked:
            self.touched.setdefault(event.window.id, now)

    def _run(self) -> None:
        serial, due = 1, time.monotonic()
        while not self._stop.is_set():
            if time.monotonic() >= due:
                self._send_ping(serial)
                serial += 1
                due += self.INTERVAL
                self.x.flush()
            while self.x.pending_events():
                self._handle(self.x.next_event())
            select.select([self.x.fileno()], [], [], max(0.0, due - time.monotonic()))

    def stop(self) -> None:
        self._stop.set()
        self._thread.join(TIMEOUT)
        self.x.close()

    def longest_wait(self) -> float:
        """The longest a ping waited for its answer, in seconds, counting one still unanswered until now."""
        now = time.monotonic()
        return max((self.answered.get(serial, now) - sent for serial, sent in self.sent.items()), default=0.0)

    def answered_between(self, start: float, end: float) -> bool:
        """Whether a ping sent after start was answered before end."""
        return any(start <= self.sent[serial] and answer < end for serial, answer in self.answered.items())


@pytest.mark.parametrize("window_manager", ["fluxbox"])
def test_a_frame_the_window_manager_never_forecasts_keeps_nobody_waiting(app, window_manager):
    app.help_window()
    main_wid, _ = app.main_window()
    pings = Pings(app.x.name, main_wid)
    try:
        popup, _, _ = app.hover(CIRCLE)
    finally:
        pings.stop()
    print(f"longest wait for a ping's answer: {pings.longest_wait() * 1000:.1f} ms")
    asked = pings.asked.get(popup)
    assert asked, f"{window_manager} was never asked what frame the popup would get"
    assert pings.answered_between(asked, pings.touched.get(popup, time.monotonic())), (
        f"the program answered no ping between asking {window_manager} what frame the popup would get and showing "
        f"it: it waited for an answer that never came")


@pytest.mark.parametrize("window_manager", ["fluxbox"])
def test_the_tour_starts_on_a_first_popup_still_waiting_for_its_frame(app, window_manager):
    # The tour enters, clicks and leaves its first circle at once: the popup is kept and activated once shown.
    tour, first = app.figures.tour(), app.figures.first_stop
    app.help_window()
    popup = app.start_tour()
    app.popup_settled(popup, first)
    app.active(popup, f"the tour's '{first}' popup")
    assert wait_until(lambda: app.shows_progress(first, f"Step 1 of {len(tour)}")), (
        f"'{first}', the tour's start, shows no label 'Step 1 of {len(tour)}'")


@pytest.mark.parametrize("window_manager", ["fluxbox"])
def test_leaving_a_circle_before_its_first_popup_is_shown_calls_the_popup_off(app, window_manager):
    title = app.figures.title_of(CIRCLE)
    app.help_window()
    on, off = app.layout().circle(CIRCLE).box.centre, app.empty_spot()
    app.x.move(*on)
    app.x.move(*off)
    # Off the circle before or after the popup came up: either way it does not stay.
    app.gone(title, "after the pointer left its circle")
    assert holds_for(lambda: app.x.gone(title), STAY_SECONDS), f"'{title}' came up after the pointer left its circle"
    app.hover(CIRCLE)


def flood(name: str, seconds: float, windows: list[int]) -> None:
    """Sets each window's _NET_FRAME_EXTENTS to what it is, over and over, for the given time: every change is an
    event for the program."""
    x = xdisplay.Display(name)
    atom = x.intern_atom("_NET_FRAME_EXTENTS")
    targets = []
    for wid in windows:
        window = x.create_resource_object("window", wid)
        targets.append((window, window.get_full_property(atom, Xatom.CARDINAL).value))
    deadline = time.monotonic() + seconds
    changes = 0
    while time.monotonic() < deadline:
        for _ in range(500):
            for window, extents in targets:
                window.change_property(atom, Xatom.CARDINAL, 32, extents)
        changes += 500 * len(targets)
        x.sync()
    x.close()
    print(f"{changes / seconds:.0f} changes a second")


def resident_kb(pid: int) -> int:
    with open(f"/proc/{pid}/status") as status:
        return next(int(line.split()[1]) for line in status if line.startswith("VmRSS:"))


def cpu_seconds(pid: int) -> float:
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


@pytest.fixture
def freed_memory_returned(monkeypatch):
    """In a sanitized build, freed memory is held back for a while to catch its later use, up to hundreds of
    megabytes: the program then grows with how much it handled, not with what it keeps. The program started after
    this gives it back at once; other builds read no such setting."""
    options = [option for option in os.environ.get("ASAN_OPTIONS", "").split(":") if option]
    monkeypatch.setenv("ASAN_OPTIONS", ":".join([*options, "quarantine_size_mb=0"]))


# The window manager hears of every change too and is left busy for long after: it gets a display of its own.
@pytest.mark.parametrize("window_manager", ["openbox"])
def test_a_flood_of_frame_changes_neither_grows_the_program_nor_leaves_it_busy(freed_memory_returned, app,
                                                                               window_manager):
    app.dismiss_help()
    popup, _, _ = app.hover(CIRCLE)
    main_wid, _ = app.main_window()
    pid = app.process.pid
    before = resident_kb(pid)
    pings = Pings(app.x.name, main_wid)
    try:
        flooder = subprocess.Popen([sys.executable, __file__, app.x.name, str(FLOOD_SECONDS), str(main_wid),
                                    str(popup)], stdout=subprocess.PIPE, text=True)
        most = before
        while flooder.poll() is None:
            most = max(most, resident_kb(pid))
            time.sleep(0.05)
        flood_ended = time.monotonic()
    finally:
        pings.stop()
    print(f"{flooder.stdout.read().strip()}; resident {before} kB before, at most {most} kB; longest wait for a "
          f"ping's answer {pings.longest_wait() * 1000:.1f} ms")
    assert flooder.returncode == 0, "the client that changes the frames failed"
    assert most - before < GROWTH_BOUND_KB, (
        f"the program grew from {before} kB to {most} kB while another client changed its windows' frames")
    assert pings.answered_between(flood_ended - 1.0, flood_ended), (
        "the program answered no ping in the flood's last second")

    def idle() -> bool:
        start = cpu_seconds(pid)
        time.sleep(1.0)
        return cpu_seconds(pid) - start <= IDLE_SHARE
    assert wait_until(idle, IDLE_WITHIN), (
        f"the program is still busy {IDLE_WITHIN:.0f} s after the frames stopped changing")


if __name__ == "__main__":
    flood(sys.argv[1], float(sys.argv[2]), [int(wid) for wid in sys.argv[3:]])
