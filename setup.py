"""The velmora wheel: setuptools runs the project's CMake build for the native module _velmora.

The version is the build's, as the programs get it from cmake/version.cmake: project(velmora VERSION ...) in
CMakeLists.txt at a release, with the commit between releases, and in a source archive the version it was made
with (its PKG-INFO). Everything setuptools writes for a wheel goes under build/pip, beside the project's own build
tree (VELMORA_PIP_BUILD_BASE names another folder); a source archive keeps its egg-info in python/, as setuptools
lays one out. VELMORA_CMAKE_BUILD_DIR names a CMake build folder to build the module in (an existing one is
reused as it is configured); by default a folder of its own is configured with only what the module needs.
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
    cmake = shutil.which("cmake")
    if not cmake:
        raise RuntimeError("the version and the build need cmake (Debian: apt install cmake)")
    done = subprocess.run([cmake, f"-DSOURCE_DIR={ROOT}", "-P", str(ROOT / "cmake" / "version.cmake")],
                          check=True, capture_output=True, text=True)
    version = done.stdout.strip()
    if not re.fullmatch(r"[0-9]+\.[0-9]+\.[0-9]+(\+git[0-9]+\.[0-9a-f]+)?", version):
        raise RuntimeError(f"cmake/version.cmake gave no version: {done.stdout}{done.stderr}")
    return version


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


# Where setuptools works (VELMORA_PIP_BUILD_BASE, default build/pip). A source archive takes its egg-info from
# where it is made and holds it at that path, so for one the egg-info is made in python/, beside the package,
# rather than under a build folder the archive should not carry.
BASE = os.environ.get("VELMORA_PIP_BUILD_BASE", "build/pip")
Path(BASE).mkdir(parents=True, exist_ok=True)
making_sdist = "sdist" in sys.argv[1:]
setup(
    version=project_version(),
    ext_modules=[Extension("velmora._velmora", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    options={"build": {"build_base": BASE}, "egg_info": {"egg_base": "python" if making_sdist else BASE}},
)
