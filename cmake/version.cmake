# The version of this build, written in one place for the programs, the Python module and wheel, the manual
# pages and the Debian packages.
#
# A release is the plain version of project() (1.0.0). A build between releases carries the commit it came
# from, in the "+git<date>" form Debian gives snapshots of upstream's history:
#   1.0.0+git<commit time, UTC, YYYYMMDDhhmmss>.<abbreviated commit hash>
# The time stamp comes first so that dpkg (Debian Policy 5.6.12) and PEP 440 both order a later commit's build
# above an earlier one's, and above the release (apt upgrades a rebuilt package), also for two commits of one
# day; the hash names the commit. The plain version
# is taken at a commit tagged v<version> or <version>, in a source tree without git (or not at the top of a
# git work tree) and from a source archive, whose PKG-INFO carries the version it was made with.
#
# Included from CMakeLists.txt after project(): velmora_version(SOURCE_DIR BASE_VERSION) sets VELMORA_VERSION,
# VELMORA_VERSION_DATE (the commit's time in RFC 5322 form, empty without one) and VELMORA_VERSION_INPUTS (the
# git files whose change means a new version, for CMAKE_CONFIGURE_DEPENDS) in the caller's scope.
#
# As a script it prints the version (setup.py asks it, so the wheel and the programs agree):
#   cmake -DSOURCE_DIR=<project folder> -P cmake/version.cmake
cmake_minimum_required(VERSION 3.25)

function(velmora_version source_dir base)
  set(version ${base})
  set(date "")
  set(inputs "")
  find_package(Git QUIET)
  set(top "")
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${source_dir} rev-parse --show-toplevel
      OUTPUT_VARIABLE top RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT rc EQUAL 0)
      set(top "")
    endif()
  endif()
  # Only this project's own history counts: a source archive unpacked inside some other work tree has none.
  if(top)
    file(REAL_PATH "${top}" top)
    file(REAL_PATH "${source_dir}" real_source)
    if(NOT top STREQUAL real_source)
      set(top "")
    endif()
  endif()

  if(top)
    # The commit's time and hash in one call; TZ=UTC with format-local gives the same text on every machine.
    execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC
      ${GIT_EXECUTABLE} -C ${source_dir} log -1 --no-show-signature --abbrev=7
      "--date=format-local:%Y%m%d%H%M%S" "--format=%cd %h %H %cD"
      OUTPUT_VARIABLE head RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(rc EQUAL 0 AND head MATCHES "^([0-9]+) ([0-9a-f]+) ([0-9a-f]+) (.+)$")
      set(stamp ${CMAKE_MATCH_1})
      set(hash ${CMAKE_MATCH_2})
      set(full_hash ${CMAKE_MATCH_3})
      set(date ${CMAKE_MATCH_4})
      # PEP 440 reads an all-digit part of a local version as a number, so 0123456 would be written 123456 in
      # the wheel's name; such a hash is taken one digit longer until a letter shows (still the commit's hash).
      string(LENGTH "${full_hash}" full_length)
      string(LENGTH "${hash}" length)
      while(hash MATCHES "^0[0-9]*$" AND length LESS full_length)
        math(EXPR length "${length} + 1")
        string(SUBSTRING "${full_hash}" 0 ${length} hash)
      endwhile()
      # The nearest release tag, as git describe finds it; at the release itself the version is plain.
      execute_process(COMMAND ${GIT_EXECUTABLE} -C ${source_dir} describe --tags --long --match "v${base}"
        --match "${base}" HEAD
        OUTPUT_VARIABLE described RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      if(rc EQUAL 0 AND described MATCHES "-0-g[0-9a-f]+$")
        set(version ${base})
      else()
        set(version "${base}+git${stamp}.${hash}")
      endif()
      # A commit, checkout, pull, reset or new tag changes one of these (HEAD's log is this work tree's own), and
      # the build configures itself again; the branches of other work trees of the repository do not count.
      foreach(path HEAD logs/HEAD packed-refs refs/tags)
        execute_process(COMMAND ${GIT_EXECUTABLE} -C ${source_dir} rev-parse --path-format=absolute --git-path ${path}
          OUTPUT_VARIABLE file RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        if(rc EQUAL 0 AND EXISTS "${file}")
          list(APPEND inputs "${file}")
        endif()
      endforeach()
      # The loose reference of the branch checked out, which a commit rewrites also where HEAD keeps no log.
      execute_process(COMMAND ${GIT_EXECUTABLE} -C ${source_dir} symbolic-ref -q HEAD
        OUTPUT_VARIABLE ref RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      if(rc EQUAL 0 AND ref)
        execute_process(COMMAND ${GIT_EXECUTABLE} -C ${source_dir} rev-parse --path-format=absolute --git-path ${ref}
          OUTPUT_VARIABLE file RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        if(rc EQUAL 0 AND EXISTS "${file}")
          list(APPEND inputs "${file}")
        endif()
      endif()
      list(REMOVE_DUPLICATES inputs)
    endif()
  elseif(EXISTS "${source_dir}/PKG-INFO")
    # A source archive: the version it was made with, when it is this project's and of this release.
    file(STRINGS "${source_dir}/PKG-INFO" fields LIMIT_COUNT 8 REGEX "^(Name|Version): ")
    string(REPLACE "." "\\." base_pattern "${base}")
    if("Name: velmora" IN_LIST fields)
      foreach(field IN LISTS fields)
        if(field MATCHES "^Version: (${base_pattern}(\\+git[0-9]+\\.[0-9a-f]+)?)$")
          set(version ${CMAKE_MATCH_1})
        endif()
      endforeach()
    endif()
  endif()

  set(VELMORA_VERSION ${version} PARENT_SCOPE)
  set(VELMORA_VERSION_DATE "${date}" PARENT_SCOPE)
  set(VELMORA_VERSION_INPUTS "${inputs}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT SOURCE_DIR)
    get_filename_component(SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
  endif()
  file(READ "${SOURCE_DIR}/CMakeLists.txt" _text)
  if(NOT _text MATCHES "project\\([ \t\r\n]*velmora[ \t\r\n]+VERSION[ \t\r\n]+([0-9]+\\.[0-9]+\\.[0-9]+)")
    message(FATAL_ERROR "${SOURCE_DIR}/CMakeLists.txt: no project(velmora VERSION ...)")
  endif()
  velmora_version("${SOURCE_DIR}" ${CMAKE_MATCH_1})
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${VELMORA_VERSION}")
endif()
