#!/usr/bin/env python3
"""python_memory.py BUILD_DIR [ROWS ...] [--jobs N] [--delays S,S,...]

velmora.calculate's memory and its stop on Ctrl-C over ROWS (default 1 000 000 and 4 000 000) generated typical
analyses held in a pandas DataFrame, each measurement in a process of its own:

- memory: the process's resident size with the input frame read (the input), what the result holds once the call
  has returned (the resident size after it, less the input: its blocks and its texts' objects; pandas' own count,
  without the objects, beside it), and the peak during the call (the kernel's high-water mark, reset just before
  the call) beyond input and result;
- Ctrl-C: SIGINT sent at each delay after the call starts; the time from the signal to KeyboardInterrupt caught
  by the caller (the run's memory given back and its workers joined by then), the threads left and the resident
  size after, against before the call.

Rows beyond a million repeat the first million. Run it with the interpreter the module was built for (Debian's
/usr/bin/python3 unless the build named another).
"""

import argparse
import os
import signal
import subprocess
import sys
import time
from pathlib import Path

_CHILD = r"""
import io, os, subprocess, sys, time, warnings
warnings.simplefilter("ignore")
import numpy as np, pandas as pd
sys.path.insert(0, sys.argv[1])
import velmora

gen, rows, jobs, mode = sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
base = min(rows, 1_000_000)
frame = pd.read_csv(io.BytesIO(subprocess.run([gen, str(base), "1", "typical"], check=True,
                                              stdout=subprocess.PIPE).stdout))
if rows > base:
    frame = frame.iloc[np.arange(rows) % base].reset_index(drop=True)

def status(key):
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1]) * 1024
threads = lambda: len(os.listdir("/proc/self/task"))
velmora.calculate(frame.head(100), jobs=jobs)  # the module and pandas' code paths loaded
before, started = status("VmRSS"), threads()
with open("/proc/self/clear_refs", "w") as f:
    f.write("5")  # the high-water mark from here
print("calculating", time.monotonic(), flush=True)
try:
    result = velmora.calculate(frame, jobs=jobs)
    done = time.monotonic()
    size = int(result.memory_usage(index=True, deep=False).sum())
    print("completed", done, before, status("VmHWM"), size, status("VmRSS"), flush=True)
except KeyboardInterrupt:
    caught = time.monotonic()
    print("interrupted", caught, before, status("VmRSS"), started, threads(), flush=True)
"""


def child(build: Path, gen: Path, rows: int, jobs: int, delay=None) -> list[str]:
    proc = subprocess.Popen(
        [sys.executable, "-c", _CHILD, str(build / "python"), str(gen), str(rows), str(jobs), "run"],
        stdout=subprocess.PIPE,
        text=True,
    )
    line = proc.stdout.readline().split()
    assert line and line[0] == "calculating", line
    sent = None
    if delay is not None:
        time.sleep(max(0.0, float(line[1]) + delay - time.monotonic()))
        sent = time.monotonic()
        proc.send_signal(signal.SIGINT)
    out = proc.stdout.read().split()
    proc.wait()
    return out + ([sent] if sent is not None else [])


def mb(b) -> str:
    return f"{int(b) / 2**20:.0f} MB"


def main() -> None:
    parser = argparse.ArgumentParser(usage="%(prog)s BUILD_DIR [ROWS ...] [--jobs N] [--delays S,S,...]")
    parser.add_argument("build", type=Path)
    parser.add_argument("rows", type=int, nargs="*", default=[1_000_000, 4_000_000])
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    parser.add_argument("--delays", default="0.2,1,2,4")
    parser.add_argument("--no-memory", action="store_true", help="only the Ctrl-C measurements")
    args = parser.parse_args()
    build = args.build.resolve()
    gen = build / "tests" / "cli" / "velmora_gen_rows"
    if not gen.exists():
        gen = build / "bench" / "velmora_gen_rows"
    delays = [float(d) for d in args.delays.split(",") if d]
    print(f"velmora.calculate with {args.jobs} workers over generated typical rows in a DataFrame")
    for rows in args.rows:
        if not args.no_memory:
            out = child(build, gen, rows, args.jobs)
            before, peak, size, after = (int(x) for x in out[2:6])
            print(f"{rows} rows: input {mb(before)} (the process with its frame); result {mb(after - before)} held "
                  f"after the call ({mb(size)} as pandas counts the frame, without its texts' objects); peak "
                  f"{mb(peak)}, {mb(peak - after)} beyond input and result")
        for delay in delays:
            out = child(build, gen, rows, args.jobs, delay)
            if out[0] != "interrupted":
                print(f"{rows} rows, SIGINT at {delay:.1f} s: the call had ended ({float(out[1]) - float(out[-1]):+.3f} s)")
                continue
            caught, before, after, started, left, sent = out[1:7]
            print(f"{rows} rows, SIGINT at {delay:.1f} s: KeyboardInterrupt after {float(caught) - float(sent):.3f} s, "
                  f"threads {left} (before {started}), resident {mb(after)} (before {mb(before)})")


if __name__ == "__main__":
    main()
