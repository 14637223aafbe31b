# Debian's build flags, as a Debian package build takes them: dpkg-buildflags with every hardening feature
# (stack protector, FORTIFY_SOURCE, read-only relocations with immediate binding, format checks), debugging
# information for the -dbgsym package, and file names inside the binaries relative to the source folder.
# The user's DEB_BUILD_MAINT_OPTIONS and DEB_*FLAGS_APPEND are honoured as dpkg-buildflags honours them.
# Release's -O3 follows Debian's -O2 on the command line and wins, so the numbers stay those of every build.
# Without dpkg-buildflags (dpkg-dev) the build goes on with the compiler's defaults.
option(VELMORA_DEBIAN_FLAGS "Build with Debian's compiler and linker flags (dpkg-buildflags, hardening=+all)" ON)
if(VELMORA_DEBIAN_FLAGS)
  find_program(VELMORA_DPKG_BUILDFLAGS dpkg-buildflags)
  if(VELMORA_DPKG_BUILDFLAGS)
    set(_maint "$ENV{DEB_BUILD_MAINT_OPTIONS} hardening=+all")
    string(STRIP "${_maint}" _maint)
    foreach(_kind CPPFLAGS CXXFLAGS LDFLAGS)
      execute_process(
        COMMAND ${CMAKE_COMMAND} -E env "DEB_BUILD_MAINT_OPTIONS=${_maint}" ${VELMORA_DPKG_BUILDFLAGS} --get ${_kind}
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        OUTPUT_VARIABLE _flags_${_kind} RESULT_VARIABLE _rc OUTPUT_STRIP_TRAILING_WHITESPACE)
      if(NOT _rc EQUAL 0)
        message(FATAL_ERROR "dpkg-buildflags --get ${_kind} failed")
      endif()
    endforeach()
    string(APPEND CMAKE_CXX_FLAGS " ${_flags_CPPFLAGS} ${_flags_CXXFLAGS}")
    foreach(_kind EXE SHARED MODULE)
      string(APPEND CMAKE_${_kind}_LINKER_FLAGS " ${_flags_LDFLAGS}")
    endforeach()
    message(STATUS "Debian build flags: ${_flags_CPPFLAGS} ${_flags_CXXFLAGS} ${_flags_LDFLAGS}")
  else()
    message(STATUS "Debian build flags: no dpkg-buildflags (dpkg-dev), the compiler's defaults")
  endif()
endif()
