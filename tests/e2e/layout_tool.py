"""The program's layout tool (tests/tools/layout_report): what the program makes of its form definition and where it
puts its windows, as JSON. The end-to-end tests and scripts/program-figures take every figure they expect from it."""

from __future__ import annotations

import json
import os
import subprocess
from pathlib import Path
from typing import Optional


def run_layout_tool(tool: Path, *args: str, timeout: float = 120, env: Optional[dict[str, str]] = None) -> dict:
    """env: variables to set besides ours, such as the locale the tool speaks in as the program would."""
    result = subprocess.run([str(tool), *args], env=dict(os.environ, QT_QPA_PLATFORM="offscreen", **(env or {})),
                            capture_output=True, text=True, timeout=timeout)
    if result.returncode != 0:
        raise RuntimeError(f"{Path(tool).name} {' '.join(args)} failed ({result.returncode}): {result.stderr.strip()}")
    return json.loads(result.stdout)
