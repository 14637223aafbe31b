"""The RECORD of the installed module's dist-info: each of the package's files with its SHA-256 and size, as
PEP 376 and PEP 627 have it (hashes in URL-safe base64 without padding, paths relative to the site folder,
RECORD itself without either).

usage: dist_record.py SITE_DIR DIST_INFO_NAME [OBJCOPY READELF]

With OBJCOPY and READELF the package's debugging information is split off after this step (CPack's DEB debuginfo:
objcopy --only-keep-debug into the -dbgsym package, --strip-unneeded, --add-gnu-debuglink): a binary that still
carries its symbols is recorded as it will be shipped, by the same three steps on a copy.
"""

import base64
import csv
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile


def shipped_bytes(path: str, objcopy: str, readelf: str) -> bytes:
    with open(path, "rb") as f:
        data = f.read()
    if not data.startswith(b"\x7fELF"):
        return data
    sections = subprocess.run([readelf, "-S", "-W", path], check=True, capture_output=True, text=True,
                              env={**os.environ, "LC_ALL": "C"}).stdout
    if ".symtab" not in sections:
        return data  # stripped already: the split leaves it as it is
    notes = subprocess.run([readelf, "-n", path], check=True, capture_output=True, text=True,
                           env={**os.environ, "LC_ALL": "C"}).stdout
    match = re.search(r"Build ID: ([0-9a-fA-F]{2})([0-9a-fA-F]+)", notes)
    if not match:
        raise SystemExit(f"dist_record: {path} has no build ID")
    # The debug link holds the debug file's name (without its folders) and the CRC of its contents.
    debug_name = match.group(2) + ".debug"
    with tempfile.TemporaryDirectory() as scratch:
        copy = os.path.join(scratch, "shipped")
        shutil.copyfile(path, copy)
        subprocess.run([objcopy, "--only-keep-debug", path, debug_name], check=True, cwd=scratch)
        subprocess.run([objcopy, "--strip-unneeded", copy], check=True, cwd=scratch)
        subprocess.run([objcopy, f"--add-gnu-debuglink={debug_name}", copy], check=True, cwd=scratch)
        with open(copy, "rb") as f:
            return f.read()


def main() -> int:
    site, dist_info = sys.argv[1], sys.argv[2]
    tools = sys.argv[3:5] if len(sys.argv) >= 5 else None
    record = os.path.join(site, dist_info, "RECORD")
    top_level = os.path.join(site, dist_info, "top_level.txt")
    with open(top_level, encoding="utf-8") as f:
        packages = [line.strip() for line in f if line.strip()]
    files = []
    for folder in [*packages, dist_info]:
        for root, dirs, names in os.walk(os.path.join(site, folder)):
            dirs[:] = sorted(d for d in dirs if d != "__pycache__")
            files += [os.path.relpath(os.path.join(root, n), site) for n in names]
    rows = []
    for name in sorted(files):
        path = os.path.join(site, name)
        if name == os.path.join(dist_info, "RECORD"):
            continue
        data = shipped_bytes(path, *tools) if tools else open(path, "rb").read()
        digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode("ascii")
        rows.append([name.replace(os.sep, "/"), f"sha256={digest}", str(len(data))])
    rows.append([f"{dist_info}/RECORD", "", ""])
    with open(record, "w", encoding="utf-8", newline="") as f:
        csv.writer(f, lineterminator="\n").writerows(rows)
    return 0


if __name__ == "__main__":
    sys.exit(main())
