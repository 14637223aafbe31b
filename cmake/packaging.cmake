# Debian packages from this build (`cpack -G DEB` in the build folder, or `scripts/setup.sh package`):
#   velmora          the programs, desktop entry, icons, AppStream metadata, help, manual pages, completion
#   python3-velmora  the Python module for Debian's python3, with its dist-info and byte-compiling scripts
#   velmora-dbgsym, python3-velmora-dbgsym (.ddeb)  the binaries' debugging information by build ID
# Each is one install component; the libraries a binary links come from dpkg-shlibdeps, and what the
# programs load at run time is named here. The version is the build's (cmake/version.cmake).
set(VELMORA_PACKAGE_COMPONENTS programs)
if(VELMORA_PYTHON)
  list(APPEND VELMORA_PACKAGE_COMPONENTS pymodule)
endif()

# Debian wants a copyright file and, for a package without a Debian revision, a changelog in each package's
# documentation folder.
set(_deb_dir ${PROJECT_BINARY_DIR}/debian-docs)
configure_file(${PROJECT_SOURCE_DIR}/cmake/copyright.in ${_deb_dir}/copyright @ONLY)
# The entry's date is the commit's, so that the same commit gives the same package; a release without git keeps
# the date written in the template.
if(VELMORA_VERSION_DATE)
  set(VELMORA_CHANGELOG_DATE "${VELMORA_VERSION_DATE}")
else()
  set(VELMORA_CHANGELOG_DATE "Wed, 16 Dec 2026 00:00:00 +0000")
endif()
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
set(CPACK_PACKAGE_VERSION ${VELMORA_VERSION})
set(CPACK_PACKAGE_VENDOR "The Velmora developers")
set(CPACK_PACKAGE_CONTACT "The Velmora developers <velmora@example.org>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://velmora.example.org/")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The binaries go in with their debugging information, which the DEB generator splits off into a -dbgsym
# package (objcopy --only-keep-debug, by build ID under /usr/lib/debug/.build-id) before it strips them and
# links each to its debug file, as Debian's dh_strip does; so a crash report can be traced with the symbols.
set(CPACK_STRIP_FILES OFF)
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/dbgsym_fixup.cmake)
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
if(VELMORA_PYTHON)
  # Byte-compiled on install and cleaned before removal, by the scripts dh_python3 would write.
  set(_scripts_dir ${PROJECT_BINARY_DIR}/debian-scripts/python3-velmora)
  set(PACKAGE python3-velmora)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/postinst-py3compile.in ${_scripts_dir}/postinst @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/prerm-py3clean.in ${_scripts_dir}/prerm @ONLY)
  unset(PACKAGE)
  set(CPACK_DEBIAN_PYMODULE_PACKAGE_CONTROL_EXTRA ${_scripts_dir}/postinst ${_scripts_dir}/prerm)

  # The installed module's dist-info, so that importlib.metadata and pip know it: METADATA and top_level.txt as
  # the wheel's build backend writes them (cmake/dist_metadata.py), INSTALLER, and RECORD over the files as
  # packaged (cmake/dist_record.py, run when the component is installed).
  set(_dist_info velmora-${VELMORA_VERSION}.dist-info)
  set(_meta_dir ${PROJECT_BINARY_DIR}/python-metadata/${_dist_info})
  file(WRITE ${PROJECT_BINARY_DIR}/python-metadata/INSTALLER "debian\n")
  add_custom_command(OUTPUT ${_meta_dir}/METADATA ${_meta_dir}/top_level.txt
    COMMAND ${CMAKE_COMMAND} -E env VELMORA_PIP_BUILD_BASE=${PROJECT_BINARY_DIR}/python-metadata/setuptools
            PYTHONDONTWRITEBYTECODE=1
            ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/dist_metadata.py ${PROJECT_SOURCE_DIR} ${_meta_dir}
            ${VELMORA_VERSION}
    DEPENDS ${PROJECT_SOURCE_DIR}/pyproject.toml ${PROJECT_SOURCE_DIR}/setup.py ${PROJECT_SOURCE_DIR}/python/README.md
            ${PROJECT_SOURCE_DIR}/cmake/dist_metadata.py ${PROJECT_SOURCE_DIR}/cmake/version.cmake
    COMMENT "Writing the Python metadata of ${_dist_info}"
    VERBATIM)
  add_custom_target(velmora_python_metadata ALL DEPENDS ${_meta_dir}/METADATA ${_meta_dir}/top_level.txt)
  set(_site lib/python3/dist-packages)
  install(FILES ${_meta_dir}/METADATA ${_meta_dir}/top_level.txt ${PROJECT_BINARY_DIR}/python-metadata/INSTALLER
    DESTINATION ${_site}/${_dist_info} COMPONENT pymodule EXCLUDE_FROM_ALL)
  # Installed after the module's files (install rules run in the order they are written). Within cpack the
  # debugging information is split off after this step, which the record takes into account.
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/python-metadata/record.cmake @ONLY CONTENT [[
set(_tools)
if(VELMORA_CPACK_DEBUGINFO)
  set(_tools "@CMAKE_OBJCOPY@" "@CMAKE_READELF@")
endif()
execute_process(COMMAND "@Python3_EXECUTABLE@" -B "@PROJECT_SOURCE_DIR@/cmake/dist_record.py"
  "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/@_site@" "@_dist_info@" ${_tools} COMMAND_ERROR_IS_FATAL ANY)
]])
  install(SCRIPT ${PROJECT_BINARY_DIR}/python-metadata/record.cmake COMPONENT pymodule EXCLUDE_FROM_ALL)
  set(CPACK_CUSTOM_INSTALL_VARIABLES "VELMORA_CPACK_DEBUGINFO=ON")
endif()
set(CPACK_COMPONENT_PYMODULE_DESCRIPTION "igneous rock calculations for pandas and Dask
The Python module velmora runs Velmora's whole calculation (CIPW norm,
classes and rock names, densities, liquidus, melt viscosities, thermal
expansion) over pandas DataFrames, row by row on worker threads, and maps it
over Dask DataFrames partition by partition.")

include(CPack)
