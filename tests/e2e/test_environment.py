"""Scale factors that Qt takes but cannot use: at -1 it crashed at the first paint, at 0, NaN, infinity, 1e9 or
1e-9 it showed no window, and a word it passed over without a word. The program says in one line that it ignores
the setting, and shows its board as at scale 1."""

import pytest

from pictures import board_faults
from session import ON_LARGE_SCREEN

UNUSABLE = [("QT_SCALE_FACTOR", value) for value in ("-1", "0", "nan", "inf", "1e9", "1e-9", "abc")] + [
    ("QT_SCREEN_SCALE_FACTORS", value) for value in ("inf", "2;1e9")]


@pytest.fixture
def app_env(request) -> dict[str, str]:
    name, value = request.param
    return {name: value}


@ON_LARGE_SCREEN
@pytest.mark.parametrize("app_env", UNUSABLE, indirect=True, ids=[f"{name}={value}" for name, value in UNUSABLE])
def test_an_unusable_scale_factor_is_ignored_in_one_line(app, app_env):
    (name, value), = app_env.items()
    app.dismiss_help()
    wid, main = app.main_window()
    faults = board_faults(app, wid, main, "start")
    said = [line for line in app.log_path.read_text(errors="replace").splitlines() if name in line]
    if len(said) != 1 or f'"{value}"' not in said[0] or "ignored" not in said[0]:
        faults.append(f"the program's output has not one line saying that {name} \"{value}\" is ignored: {said}")
    assert not faults, "\n".join(faults)
