#!/usr/bin/env python3
"""python_wide_header.py BUILD_DIR [COLUMNS]

The module's header check over a frame of COLUMNS (default 100 000) columns, three of them analysis columns and
the rest the user's: seconds, best of three (the machine may be shared). The goal is under a second for
100 000 columns: the check is linear in the number of columns, as the command's refusal of a wide file is.
"""

import sys
import time
from pathlib import Path


def main() -> None:
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build = Path(sys.argv[1]).resolve()
    columns = int(sys.argv[2]) if len(sys.argv) > 2 else 100_000
    sys.path.insert(0, str(build / "python"))
    import velmora

    names = ["SiO2", "FeO", "MgO"] + [f"col_{i}" for i in range(columns - 3)]
    options = velmora.check_options({})
    best = float("inf")
    for _ in range(3):
        start = time.perf_counter()
        velmora._input_columns(names, options)
        best = min(best, time.perf_counter() - start)
    print(f"header check over {columns} columns: {best:.3f} s (goal: under 1 s for 100 000)")


if __name__ == "__main__":
    main()
