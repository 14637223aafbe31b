"""The Python metadata of the packaged module, written by the wheel's own build backend.

usage: dist_metadata.py SOURCE_DIR OUTPUT_DIR VERSION

Asks setuptools for the metadata a wheel of this source would carry (PEP 517's
prepare_metadata_for_build_wheel, as pip does before it builds) and leaves in OUTPUT_DIR the files of the
installed module's velmora-VERSION.dist-info that describe it: METADATA and top_level.txt. The Debian package adds
INSTALLER and RECORD when it is made. Fails when the backend's version is not VERSION, the version the programs
and the module were built with.
"""

import contextlib
import io
import os
import shutil
import sys
import tempfile


def main() -> int:
    source, output, version = sys.argv[1:4]
    os.chdir(source)
    sys.path.insert(0, source)
    import setuptools.build_meta as backend

    with tempfile.TemporaryDirectory() as scratch:
        said = io.StringIO()
        try:
            with contextlib.redirect_stdout(said):
                name = backend.prepare_metadata_for_build_wheel(scratch)
        except BaseException:
            print(said.getvalue(), file=sys.stderr)
            raise
        if name != f"velmora-{version}.dist-info":
            print(f"dist_metadata: the build backend wrote {name}, not velmora-{version}.dist-info", file=sys.stderr)
            return 1
        os.makedirs(output, exist_ok=True)
        with open(os.path.join(scratch, name, "METADATA"), encoding="utf-8") as f:
            headers, blank, body = f.read().partition("\n\n")
        # License-File names a file beside METADATA in a wheel; the package's licence is Debian's copyright file.
        headers = "\n".join(line for line in headers.split("\n") if not line.startswith("License-File:"))
        with open(os.path.join(output, "METADATA"), "w", encoding="utf-8") as f:
            f.write(headers + blank + body)
        shutil.copyfile(os.path.join(scratch, name, "top_level.txt"), os.path.join(output, "top_level.txt"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
