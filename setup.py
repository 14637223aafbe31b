"""The velmora wheel: setuptools runs the project's CMake build for the native module _velmora.

The version is the one project(velmora VERSION ...) sets in CMakeLists.txt. Everything setuptools writes goes
under build/pip, beside the project's own build tree (VELMORA_PIP_BUILD_BASE names another folder). VELMORA_CMAKE_BUILD_DIR names a CMake build folder to
build the module in (an existing one is reused as it is configured); by default a folder of its own is
configured with only what the module needs.
"""

import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = Path(__file__).resolve().parent


def project_version() -> str:
    text = (ROOT / "CMakeLists.txt").read_text(encoding="utf-8")
    match = re.search(r"project\(\s*velmora\s+VERSION\s+([0-9][0-9.]*)", text)
    if not match:
        raise RuntimeError("CMakeLists.txt: no project(velmora VERSION ...)")
    return match.group(1)


class CMakeBuild(build_ext):
    """Builds the target _velmora with CMake and puts the module where setuptools packs it."""

    def build_extension(self, ext: Extension) -> None:
        target = Path(self.get_ext_fullpath(ext.name)).resolve()
        given = os.environ.get("VELMORA_CMAKE_BUILD_DIR")
        build = Path(given).resolve() if given else Path(self.build_temp).resolve() / "cmake"
        cmake = shutil.which("cmake") or "cmake"
        if not (build / "CMakeCache.txt").exists():
            args = [
                f"-DPython3_EXECUTABLE={sys.executable}",
                "-DCMAKE_BUILD_TYPE=Release",
                "-DVELMORA_PYTHON=ON",
                "-DVELMORA_GUI=OFF",
                "-DBUILD_TESTING=OFF",
                "-DVELMORA_BENCH=OFF",
                "-DVELMORA_FUZZ=OFF",
            ]
            try:  # pybind11 from PyPI (an isolated build) carries its CMake files; Debian's pybind11-dev is found without
                import pybind11

                args.append(f"-Dpybind11_DIR={pybind11.get_cmake_dir()}")
            except ImportError:
                pass
            if shutil.which("ninja"):
                args += ["-G", "Ninja"]
            subprocess.run([cmake, "-S", str(ROOT), "-B", str(build), *args], check=True)
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(os.cpu_count() or 1)
        subprocess.run([cmake, "--build", str(build), "--target", "_velmora", "-j", jobs], check=True)
        built = sorted((build / "python" / "velmora").glob("_velmora*.so"))
        if not built:
            raise RuntimeError(f"the CMake build left no _velmora module in {build / 'python' / 'velmora'}")
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built[0], target)


# Where setuptools works (VELMORA_PIP_BUILD_BASE, default build/pip).
BASE = os.environ.get("VELMORA_PIP_BUILD_BASE", "build/pip")
Path(BASE).mkdir(parents=True, exist_ok=True)
setup(
    version=project_version(),
    ext_modules=[Extension("velmora._velmora", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    options={"build": {"build_base": BASE}, "egg_info": {"egg_base": BASE}},
)
