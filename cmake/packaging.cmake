# Debian packages from this build (`cpack -G DEB` in the build folder, or `scripts/setup.sh package`):
#   velmora          the programs, desktop entry, icons, AppStream metadata, help, manual pages, completion
#   python3-velmora  the Python module for Debian's python3
# Each is one install component; the libraries a binary links come from dpkg-shlibdeps, and what the
# programs load at run time is named here.
set(VELMORA_PACKAGE_COMPONENTS programs)
if(VELMORA_PYTHON)
  list(APPEND VELMORA_PACKAGE_COMPONENTS pymodule)
endif()

# Debian wants a copyright file and, for a package without a Debian revision, a changelog in each package's
# documentation folder.
set(_deb_dir ${PROJECT_BINARY_DIR}/debian-docs)
configure_file(${PROJECT_SOURCE_DIR}/cmake/copyright.in ${_deb_dir}/copyright @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/cmake/changelog.in ${_deb_dir}/changelog @ONLY)
find_program(VELMORA_GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${_deb_dir}/changelog.gz
  COMMAND ${VELMORA_GZIP} -9nc ${_deb_dir}/changelog > ${_deb_dir}/changelog.gz
  DEPENDS ${_deb_dir}/changelog VERBATIM)
add_custom_target(velmora_package_docs ALL DEPENDS ${_deb_dir}/changelog.gz)
install(FILES ${_deb_dir}/copyright ${_deb_dir}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/velmora
  COMPONENT programs)
install(FILES ${_deb_dir}/copyright ${_deb_dir}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/python3-velmora COMPONENT pymodule EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VENDOR "The Velmora developers")
set(CPACK_PACKAGE_CONTACT "The Velmora developers <velmora@example.org>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://velmora.example.org/")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL ${VELMORA_PACKAGE_COMPONENTS})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)

set(CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME velmora)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SECTION science)
# Loaded at run time, so no linker dependency names them: the fonts (Liberation Sans for the figures and the
# main window, DejaVu Sans for the print dialog and the software notice) and Qt's
# platform plugins (offscreen, which velmora-plot draws on, and xcb come with libqt6gui6, the others here).
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_DEPENDS "fonts-dejavu-core, fonts-liberation2, qt6-qpa-plugins")
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_RECOMMENDS "sound-theme-freedesktop")
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SUGGESTS "python3-velmora")
set(CPACK_COMPONENT_PROGRAMS_DESCRIPTION "desktop calculator for igneous rocks
Velmora takes a whole-rock analysis (thirteen major oxides) and the melt's
conditions, and gives its CIPW norm, Q-A-P-F ratios, alumina- and
silica-saturation classes, an IUGS-style rock name, densities, liquidus
temperature, melt viscosities and thermal expansion, and places it on two
published total alkali-silica diagrams.
.
This package holds the window program velmora, the headless velmora-cli,
which calculates whole data sets from CSV files, and velmora-plot, which
draws them on the TAS diagrams as SVG, PDF or PNG figures.")

set(CPACK_DEBIAN_PYMODULE_PACKAGE_NAME python3-velmora)
set(CPACK_DEBIAN_PYMODULE_PACKAGE_SECTION python)
# The module is built for one python3 (its file name carries the interpreter's ABI).
set(CPACK_DEBIAN_PYMODULE_PACKAGE_DEPENDS
  "python3 (>= ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}~), python3 (<< ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}.999), python3-numpy, python3-pandas")
set(CPACK_DEBIAN_PYMODULE_PACKAGE_SUGGESTS "python3-dask, python3-distributed")
set(CPACK_COMPONENT_PYMODULE_DESCRIPTION "igneous rock calculations for pandas and Dask
The Python module velmora runs Velmora's whole calculation (CIPW norm,
classes and rock names, densities, liquidus, melt viscosities, thermal
expansion) over pandas DataFrames, row by row on worker threads, and maps it
over Dask DataFrames partition by partition.")

include(CPack)
