#!/usr/bin/env python3
"""python_throughput.py BUILD_DIR [ROWS]

velmora.calculate over ROWS (default 1 000 000) generated typical analyses held in a pandas DataFrame: rows per
second with one worker thread and with every core (best of three runs; the machine may be shared), the size of
the result frame and the peak memory of the process. Run it with the interpreter the module was built for
(Debian's /usr/bin/python3 unless the build named another).
"""

import os
import resource
import subprocess
import sys
import time
from pathlib import Path


def main() -> None:
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build = Path(sys.argv[1]).resolve()
    rows = int(sys.argv[2]) if len(sys.argv) > 2 else 1_000_000
    sys.path.insert(0, str(build / "python"))
    import pandas as pd

    import velmora

    gen = build / "tests" / "cli" / "velmora_gen_rows"
    if not gen.exists():
        gen = build / "bench" / "velmora_gen_rows"
    text = subprocess.run([str(gen), str(rows), "1", "typical"], check=True, stdout=subprocess.PIPE).stdout
    import io

    frame = pd.read_csv(io.BytesIO(text))
    del text
    cores = os.cpu_count() or 1
    before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    print(f"velmora.calculate over {rows} generated typical rows in a DataFrame, {cores} cores")
    # CPU time per row beside the wall clock: with one job the rows are calculated on the calling thread, so its
    # CPU time is the calculation's own cost, whatever else the machine is doing.
    print(f"{'jobs':>4} {'seconds':>8} {'rows/s':>10} {'CPU us/row':>10}")
    result = None
    for jobs in sorted({1, cores}):
        best = cpu = None
        for _ in range(3):
            result = None
            start, thread = time.perf_counter(), time.thread_time()
            result = velmora.calculate(frame, jobs=jobs)
            seconds, used = time.perf_counter() - start, time.thread_time() - thread
            best = seconds if best is None else min(best, seconds)
            cpu = used if cpu is None else min(cpu, used)
        per_row = f"{cpu / rows * 1e6:10.2f}" if jobs == 1 else f"{'':>10}"
        print(f"{jobs:>4} {best:>8.3f} {rows / best:>10.0f} {per_row}")
    size = result.memory_usage(index=True, deep=False).sum()
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    print(f"result frame: {size / 2**20:.0f} MB (numbers and text references); input frame and result "
          f"together peak at {peak / 1024:.0f} MB ({before / 1024:.0f} MB before calculating)")


if __name__ == "__main__":
    main()
