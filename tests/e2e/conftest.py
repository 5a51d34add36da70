"""Fixtures of the end-to-end suite: one X display per desktop (window manager) and screen size, a private accessibility bus
for the whole run, the program's own figures and pictures from its layout tool, and the program started afresh
for each test. A failing test keeps the program's log and its named screenshots in the artifacts folder."""

from __future__ import annotations

import os
import re
import shutil
from pathlib import Path
from typing import Optional

import pytest

from accessibility import AccessibilityBus
from desktop import DESKTOPS, desktop_server
from session import SCREENS, App, Figures, run_layout_tool, screen_id


def pytest_configure(config):
    """The program and its layout tool speak the user's language: the suite runs them in English whatever the
    shell's locale, and a test that wants another language says so in the figures' environment."""
    config.addinivalue_line("markers", "every_desktop: a case of the few that every desktop runs, where "
                                       "--all-cases-on does not name it")
    os.environ["LANG"] = "C.UTF-8"
    for variable in ("LANGUAGE", "LC_ALL", "LC_MESSAGES"):
        os.environ.pop(variable, None)


def pytest_addoption(parser):
    group = parser.getgroup("settings", "end-to-end tests of the Settings program")
    group.addoption("--settings-bin", default=os.environ.get("SETTINGS_BIN"),
                    help="the program under test (default: $SETTINGS_BIN)")
    group.addoption("--layout-report", default=os.environ.get("LAYOUT_REPORT"),
                    help="the tool that gives the program's own figures and pictures (default: $LAYOUT_REPORT)")
    group.addoption("--desktops", default=os.environ.get("E2E_DESKTOPS", "openbox"),
                    help=f"the desktops to run on, comma-separated, or 'all': {', '.join(DESKTOPS)} "
                         "(default: $E2E_DESKTOPS, else openbox)")
    group.addoption("--all-cases-on", default=os.environ.get("E2E_ALL_CASES_ON"),
                    help="the desktops that run every case; the others run those marked every_desktop (default: "
                         "$E2E_ALL_CASES_ON, else every desktop run)")
    group.addoption("--artifacts", default=os.environ.get("E2E_ARTIFACTS"),
                    help="where a failed test leaves its log and screenshots (default: e2e-artifacts beside the "
                         "program; $E2E_ARTIFACTS)")


def _executable(config, option: str, env: str, what: str) -> Path:
    value = config.getoption(f"--{option}")
    if not value:
        raise pytest.UsageError(f"--{option} or ${env} must name {what}")
    path = Path(value).resolve()
    if not os.access(path, os.X_OK):
        raise pytest.UsageError(f"{path} (from --{option} or ${env}) is not an executable")
    return path


@pytest.fixture(scope="session")
def settings_bin(pytestconfig) -> Path:
    return _executable(pytestconfig, "settings-bin", "SETTINGS_BIN", "the built program")


@pytest.fixture(scope="session")
def layout_report(pytestconfig) -> Path:
    return _executable(pytestconfig, "layout-report", "LAYOUT_REPORT", "the built layout_report tool")


@pytest.fixture(scope="session")
def figures(layout_report, tmp_path_factory) -> Figures:
    """What the program makes of its form definition, and the pictures it paints, for the whole run."""
    return Figures(run_layout_tool(layout_report, "--images", str(tmp_path_factory.mktemp("pictures"))))


@pytest.fixture(scope="session")
def artifacts(pytestconfig, settings_bin) -> Path:
    folder = Path(pytestconfig.getoption("--artifacts") or settings_bin.parent / "e2e-artifacts")
    shutil.rmtree(folder, ignore_errors=True)
    return folder


@pytest.fixture(scope="session")
def accessibility_bus(tmp_path_factory):
    bus = AccessibilityBus(tmp_path_factory.mktemp("a11y"))
    yield bus
    bus.close()


def _desktops(config, option: str) -> list[str]:
    value = config.getoption(option)
    names = list(DESKTOPS) if value == "all" else [name.strip() for name in value.split(",") if name.strip()]
    unknown = [name for name in names if name not in DESKTOPS]
    if unknown:
        raise pytest.UsageError(f"{option}: no desktop {', '.join(unknown)}; known: {', '.join(DESKTOPS)}")
    return names


def pytest_generate_tests(metafunc):
    """Every test that uses a display runs on each desktop asked for; a desktop that does not run every case runs
    the few marked every_desktop."""
    if "desktop" not in metafunc.fixturenames:
        return
    config = metafunc.config
    run = _desktops(config, "--desktops")
    everything = _desktops(config, "--all-cases-on") if config.getoption("--all-cases-on") else run
    marked = metafunc.definition.get_closest_marker("every_desktop") is not None
    names = [name for name in run if marked or name in everything]
    metafunc.parametrize("desktop", names, indirect=True, scope="session")


@pytest.fixture(scope="session")
def desktop(request) -> str:
    """The desktop's name, one of DESKTOPS."""
    return request.param


@pytest.fixture(scope="session")
def window_manager(desktop):
    return DESKTOPS[desktop]


@pytest.fixture(scope="session", params=SCREENS, ids=screen_id)
def screen(request):
    """The screen size, each of SCREENS unless the test parametrises it itself."""
    return request.param


@pytest.fixture(scope="session")
def display(screen, desktop, tmp_path_factory):
    width, height = screen
    server = desktop_server(desktop, width, height, tmp_path_factory.mktemp(f"{desktop}-{width}x{height}"))
    yield server
    server.close()


@pytest.hookimpl(tryfirst=True, hookwrapper=True)
def pytest_runtest_makereport(item, call):
    outcome = yield
    report = outcome.get_result()
    setattr(item, f"report_{report.when}", report)


@pytest.fixture
def app_env() -> Optional[dict[str, str]]:
    """What the program's environment has over the test display's, where a module overrides this: a platform of
    its own, say."""
    return None


@pytest.fixture
def app(request, display, accessibility_bus, settings_bin, layout_report, figures, artifacts, tmp_path, app_env):
    """The program, started with the pointer where no circle is and its own runtime folder."""
    runtime = tmp_path / "runtime"
    runtime.mkdir(mode=0o700)
    program = App(display, accessibility_bus, settings_bin, layout_report, figures, tmp_path, runtime, app_env)
    yield program
    report = getattr(request.node, "report_call", None)
    failed = report is not None and report.failed
    if failed:
        program.screenshot("at-failure")
    program.stop()
    if failed:
        kept = artifacts / re.sub(r"[^\w.-]+", "_", request.node.name)
        kept.mkdir(parents=True, exist_ok=True)
        for path in [program.log_path, *program.screenshots]:
            if path.exists():
                shutil.copy2(path, kept / path.name)
        request.node.add_report_section("teardown", "artifacts", f"log and screenshots kept in {kept}")

