# Run by CPack once the package's files are staged, before the package is made:
# the package's dependencies from one dpkg-shlibdeps call over its programs and
# libraries. CPack's own search starts `file` (through `cmake -E env`) once for
# every staged file, and thousands of them are the HTML editor's scripts and
# images: minutes on a busy machine. The ELF files are known here by their
# first four bytes, read in this process.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
find_program(_shlibdeps dpkg-shlibdeps)
if(NOT _shlibdeps)
  message(WARNING "dpkg-shlibdeps is not installed (package dpkg-dev): the package names no dependencies")
  return()
endif()
set(_stage "${CPACK_TEMPORARY_DIRECTORY}")
file(GLOB_RECURSE _files LIST_DIRECTORIES false RELATIVE "${_stage}" "${_stage}/*")
set(_binaries)
set(_libraries)
foreach(_file IN LISTS _files)
  if(IS_SYMLINK "${_stage}/${_file}")
    continue()
  endif()
  file(READ "${_stage}/${_file}" _magic LIMIT 4 HEX)
  if(_magic STREQUAL "7f454c46")
    list(APPEND _binaries "./${_file}")
    if(_file MATCHES "\\.so(\\.[0-9]+)*$")
      list(APPEND _libraries "./${_file}")
    endif()
  endif()
endforeach()
if(NOT _binaries)
  message(FATAL_ERROR "no program or library among the staged files in ${_stage}")
endif()

# As CPack calls it: an empty control file, and a DEBIAN folder by which it
# finds the package's root when it resolves $ORIGIN.
file(MAKE_DIRECTORY "${_stage}/debian" "${_stage}/DEBIAN")
file(WRITE "${_stage}/debian/control" "")
execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C ${_shlibdeps} --ignore-missing-info -O ${_binaries}
                WORKING_DIRECTORY "${_stage}"
                OUTPUT_VARIABLE _output ERROR_VARIABLE _error RESULT_VARIABLE _result
                OUTPUT_STRIP_TRAILING_WHITESPACE)
file(REMOVE_RECURSE "${_stage}/debian" "${_stage}/DEBIAN")
if(NOT _result EQUAL 0 OR NOT _output MATCHES "^shlibs:Depends=")
  message(FATAL_ERROR "dpkg-shlibdeps failed (${_result}): ${_error}")
endif()
string(REGEX REPLACE "^shlibs:Depends=" "" CPACK_DEBIAN_PACKAGE_DEPENDS "${_output}")
# CPack adds its ldconfig calls for the shared libraries it would have found
# with `file`; the package keeps them (see lintian-overrides).
set(CPACK_DEB_SHARED_OBJECT_FILES ${_libraries})
