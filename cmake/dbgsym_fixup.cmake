# Run by cpack after it has made the packages (CPACK_POST_BUILD_SCRIPTS): each -dbgsym package is unpacked and
# made again as Debian's dh_strip makes one. CPack 3.25 writes its md5sums with the staging folder's absolute
# paths (so dpkg --verify would find none of its files), gives the debug files the binaries' execute bits and
# leaves out the documentation folder; Debian's -dbgsym packages list their files relative to the root, ship
# the debug files 0644 and link usr/share/doc/<package>-dbgsym to the package's own folder, whose copyright and
# changelog they depend on.
find_program(_dpkg_deb dpkg-deb REQUIRED)
foreach(_package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT _package MATCHES "\\.ddeb$")
    continue()
  endif()
  set(_tree "${_package}.tree")
  file(REMOVE_RECURSE "${_tree}")
  execute_process(COMMAND ${_dpkg_deb} -R "${_package}" "${_tree}" COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${_dpkg_deb} -f "${_package}" Package OUTPUT_VARIABLE _name
    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX REPLACE "-dbgsym$" "" _main "${_name}")
  file(GLOB_RECURSE _files LIST_DIRECTORIES false RELATIVE "${_tree}" "${_tree}/usr/*")
  list(SORT _files)
  set(_sums "")
  foreach(_file IN LISTS _files)
    file(CHMOD "${_tree}/${_file}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    file(MD5 "${_tree}/${_file}" _md5)
    string(APPEND _sums "${_md5}  ${_file}\n")
  endforeach()
  file(WRITE "${_tree}/DEBIAN/md5sums" "${_sums}")
  file(CHMOD "${_tree}/DEBIAN/md5sums" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  file(MAKE_DIRECTORY "${_tree}/usr/share/doc")
  file(CHMOD "${_tree}/usr/share" "${_tree}/usr/share/doc" DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  file(CREATE_LINK "${_main}" "${_tree}/usr/share/doc/${_name}" SYMBOLIC)
  execute_process(COMMAND ${_dpkg_deb} --root-owner-group -Zgzip -b "${_tree}" "${_package}"
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${_tree}")
endforeach()
