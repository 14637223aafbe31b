#!/usr/bin/env python3
"""python_throughput.py [--peer-rate ROWS_PER_S] [--columns NAMES] BUILD_DIR [ROWS]

velmora.calculate over ROWS (default 1 000 000) generated typical analyses held in a pandas DataFrame: rows per
second and CPU microseconds a row with one worker thread and with the default workers (every core), best of
three runs (the machine may be shared), the size of the result frame and the peak memory of the process.
With --columns, only those columns (names and groups joined by commas, as velmora.calculate's columns=).
With --peer-rate, the rate of another program over the same rows (pyrolite's vectorised CIPW norm, say), the
ratios to it: per core (one worker) and with the default workers. Run it with the interpreter the module was
built for (Debian's /usr/bin/python3 unless the build named another).
"""

import argparse
import io
import os
import resource
import subprocess
import sys
import time
from pathlib import Path


def main() -> None:
    parser = argparse.ArgumentParser(usage="%(prog)s [--peer-rate ROWS_PER_S] [--columns NAMES] BUILD_DIR [ROWS]")
    parser.add_argument("build", type=Path)
    parser.add_argument("rows", type=int, nargs="?", default=1_000_000)
    parser.add_argument("--peer-rate", type=float, help="the peer's rows per second on the same rows")
    parser.add_argument("--columns", help="columns= as names and groups joined by commas (default: every column)")
    args = parser.parse_args()
    build, rows = args.build.resolve(), args.rows
    sys.path.insert(0, str(build / "python"))
    import pandas as pd

    import velmora

    gen = build / "tests" / "cli" / "velmora_gen_rows"
    if not gen.exists():
        gen = build / "bench" / "velmora_gen_rows"
    text = subprocess.run([str(gen), str(rows), "1", "typical"], check=True, stdout=subprocess.PIPE).stdout
    frame = pd.read_csv(io.BytesIO(text))
    del text
    default_jobs = velmora.check_options({})["jobs"]
    columns = args.columns.split(",") if args.columns else None
    before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    print(f"velmora.calculate over {rows} generated typical rows in a DataFrame, {os.cpu_count()} cores")
    # CPU time of the whole process (every worker thread) beside the wall clock: on a busy machine the CPU time
    # a row is the cost that does not depend on what else runs.
    header = f"{'jobs':>4} {'seconds':>8} {'CPU s':>7} {'rows/s':>10} {'CPU us/row':>10}"
    if args.peer_rate:
        header += f" {'x peer':>7}"
    print(header)
    result = None
    rates = {}
    for jobs in sorted({1, default_jobs}):
        best = cpu = None
        for _ in range(3):
            result = None
            start, used = time.perf_counter(), time.process_time()
            result = velmora.calculate(frame, jobs=jobs, columns=columns)
            seconds, used = time.perf_counter() - start, time.process_time() - used
            best = seconds if best is None else min(best, seconds)
            cpu = used if cpu is None else min(cpu, used)
        rates[jobs] = rows / best
        line = f"{jobs:>4} {best:>8.3f} {cpu:>7.3f} {rows / best:>10.0f} {cpu / rows * 1e6:>10.2f}"
        if args.peer_rate:
            line += f" {rows / best / args.peer_rate:>7.2f}"
        print(line)
    if args.peer_rate:
        print(f"against the peer's {args.peer_rate:.0f} rows/s: {rates[1] / args.peer_rate:.2f}x per core "
              f"(one worker), {rates[default_jobs] / args.peer_rate:.2f}x with the default {default_jobs} workers")
    size = result.memory_usage(index=True, deep=False).sum()
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    with open("/proc/self/status") as f:
        resident = next(int(line.split()[1]) for line in f if line.startswith("VmRSS:"))
    print(f"result frame: {size / 2**20:.0f} MB (numbers and text references), {(resident - before) / 1024:.0f} MB "
          f"held with its texts' objects; input frame and result together peak at {peak / 1024:.0f} MB "
          f"({before / 1024:.0f} MB before calculating; bench/python_memory.py for the peak of one call)")


if __name__ == "__main__":
    main()
