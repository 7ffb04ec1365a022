# The look check: look-specific code (the platform headers, window handles,
# window messages and the question which look a widget has) stays in the
# places listed in lookplaces.txt. Every other file of the client's sources
# is shared code; a hit there fails unless allowlist.txt names the file, the
# word and why, and an allow-list line that no longer matches fails too, so
# the list only shrinks.
#
#   cmake -DSOURCE_DIR=<libraries/gui/src> -DRULES_DIR=<tests/rules> -P lookcheck.cmake

cmake_minimum_required(VERSION 3.16)

if(NOT SOURCE_DIR OR NOT RULES_DIR)
  message(FATAL_ERROR "lookcheck: SOURCE_DIR and RULES_DIR are required")
endif()

# One word per kind of hit; CMake's expressions have no word boundary, so the
# neighbours are spelled out.
set(_word_platform "#include[ \t]*<platform/")
set(_word_HWND "(^|[^A-Za-z0-9_])HWND([^A-Za-z0-9_]|$)")
set(_word_WM_ "(^|[^A-Za-z0-9_])WM_[A-Z]")
set(_word_isNativeWindows "isNativeWindows[ \t]*\\([ \t]*\\)")
set(_words platform HWND WM_ isNativeWindows)

# Reads "<first> | <reason>" lines (the bar with blanks around it; the first
# part may hold bars of its own); a line without a reason is an error.
function(_read_rules file out_firsts)
  file(STRINGS "${file}" _lines)
  set(_firsts)
  foreach(_line IN LISTS _lines)
    if(_line MATCHES "^[ \t]*(#|$)")
      continue()
    endif()
    if(NOT _line MATCHES "^(.*[^ \t])[ \t]+\\|[ \t]+([^| \t][^|]*)$")
      message(SEND_ERROR "lookcheck: ${file}: a line without a reason: ${_line}")
      continue()
    endif()
    list(APPEND _firsts "${CMAKE_MATCH_1}")
  endforeach()
  set(${out_firsts} "${_firsts}" PARENT_SCOPE)
endfunction()

_read_rules("${RULES_DIR}/lookplaces.txt" _places)
_read_rules("${RULES_DIR}/allowlist.txt" _allowed)
# "<file> <word> <word>..." becomes one "<file> <word>" entry per word.
set(_allowed_words)
foreach(_entry IN LISTS _allowed)
  string(REGEX REPLACE "[ \t]+" ";" _parts "${_entry}")
  list(GET _parts 0 _name)
  list(REMOVE_AT _parts 0)
  foreach(_word IN LISTS _parts)
    if(NOT _word IN_LIST _words)
      message(SEND_ERROR "lookcheck: allowlist.txt: '${_word}' is no word of the check (${_entry})")
    endif()
    list(APPEND _allowed_words "${_name} ${_word}")
  endforeach()
endforeach()

file(GLOB_RECURSE _files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
list(SORT _files)
if(NOT _files)
  message(FATAL_ERROR "lookcheck: no sources under ${SOURCE_DIR}")
endif()

set(_used)
set(_failures 0)
set(_checked 0)
foreach(_file IN LISTS _files)
  set(_place FALSE)
  foreach(_pattern IN LISTS _places)
    if(_file MATCHES "${_pattern}")
      set(_place TRUE)
      break()
    endif()
  endforeach()
  if(_place)
    continue()
  endif()
  math(EXPR _checked "${_checked} + 1")
  get_filename_component(_name "${_file}" NAME)
  foreach(_word IN LISTS _words)
    file(STRINGS "${SOURCE_DIR}/${_file}" _hits REGEX "${_word_${_word}}")
    if(NOT _hits)
      continue()
    endif()
    # Allow-list lines name the file without its folder, so they survive a move.
    list(FIND _allowed_words "${_name} ${_word}" _at)
    if(_at GREATER -1)
      list(APPEND _used "${_name} ${_word}")
      continue()
    endif()
    math(EXPR _failures "${_failures} + 1")
    list(GET _hits 0 _first)
    string(STRIP "${_first}" _first)
    message("${_file}: look-specific '${_word}' in shared code: ${_first}")
  endforeach()
endforeach()

foreach(_entry IN LISTS _allowed_words)
  list(FIND _used "${_entry}" _at)
  if(_at EQUAL -1)
    math(EXPR _failures "${_failures} + 1")
    message("allowlist.txt: '${_entry}' matches nothing any more; remove the line")
  endif()
endforeach()

if(_failures GREATER 0)
  message(FATAL_ERROR "lookcheck: ${_failures} finding(s) in ${_checked} shared files; "
                      "move the code into its look (tests/rules/README.md)")
endif()
message("lookcheck: ${_checked} shared files keep to their look")
