#!/usr/bin/env python3
"""Compares velmora-cli's JSON lines with an expected file; prints every difference, exits 1 when any."""
import json
import sys


def main(actual_path, expected_path, keys=None):
    with open(actual_path, encoding="utf-8") as f:
        actual = [json.loads(line) for line in f if line.strip()]
    with open(expected_path, encoding="utf-8") as f:
        expected = [json.loads(line) for line in f if line.strip()]
    diffs = 0
    if len(actual) != len(expected):
        print(f"rows: {len(actual)} != {len(expected)}")
        diffs += 1
    for a, e in zip(actual, expected):
        for part in ("status", "messages", "name"):
            if a.get(part) != e.get(part):
                print(f"row {e['row']} {e.get('name')}: {part}: {a.get(part)!r} != {e.get(part)!r}")
                diffs += 1
        for part in ("fields", "labels"):
            for k, v in e[part].items():
                if keys and k not in keys:
                    continue
                if a[part].get(k) != v:
                    print(f"row {e['row']} {e.get('name')}: {k}: {a[part].get(k)!r} != {v!r}")
                    diffs += 1
    print(f"{diffs} differences")
    return 1 if diffs else 0


if __name__ == "__main__":
    keys = set(sys.argv[3].split(",")) if len(sys.argv) > 3 else None
    sys.exit(main(sys.argv[1], sys.argv[2], keys))
