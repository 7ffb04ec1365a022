# Shared build helpers. Every library folder holds include/<lib>/ (public headers)
# and src/ (implementation); sources are picked up by glob so that adding a class
# is adding its two files.

function(winvyx_add_library name)
  cmake_parse_arguments(ARG "" "" "PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/src/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/include/*.h ${CMAKE_CURRENT_SOURCE_DIR}/src/*.qrc)
  add_library(winvyx_${name} STATIC ${_src})
  add_library(winvyx::${name} ALIAS winvyx_${name})
  target_include_directories(winvyx_${name}
    PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
    PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(winvyx_${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  # With Ninja, moc's step only watches the headers it saw last time, so a new
  # Q_OBJECT header would go unnoticed: when the source list changes, drop the
  # step's stamp so that it runs again.
  set(_list_file ${CMAKE_CURRENT_BINARY_DIR}/winvyx_${name}_sources.txt)
  set(_old_list "")
  if(EXISTS ${_list_file})
    file(READ ${_list_file} _old_list)
  endif()
  if(NOT _old_list STREQUAL "${_src}")
    file(WRITE ${_list_file} "${_src}")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/winvyx_${name}_autogen/timestamp)
  endif()
endfunction()

# Instrumented builds run the tests several times slower: their time-outs grow
# with them (a hung test still ends the run).
if(WINVYX_SANITIZE OR WINVYX_TSAN)
  set(WINVYX_TEST_TIMEOUT_FACTOR 4)
else()
  set(WINVYX_TEST_TIMEOUT_FACTOR 1)
endif()

# Under ThreadSanitizer every test program runs through tests/sanitizer/tsancheck.py,
# which fails a test on a race in our code and counts those inside Qt; the tests
# of the socket thread's hand-offs carry the label "tsan", the set that
# `scripts/test --tsan` runs (test names that match WINVYX_TSAN_TESTS).
if(WINVYX_TSAN)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(WINVYX_TSAN_CHECK ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/sanitizer/tsancheck.py
      --source ${PROJECT_SOURCE_DIR} --build ${PROJECT_BINARY_DIR} --suppressions ${PROJECT_SOURCE_DIR}/tests/sanitizer/tsan.supp)
  set(WINVYX_TSAN_TESTS
      "^(test_socket|test_network)\\.|^(Comm[A-Za-z]*|(BothLooks|QtLook|Protocol)/(RecordScreens|ObjectSelection|LargeSelection|HeaderFetch|StrayServerMessages))\\.")
endif()

# winvyx_build_path(<var> <target>): the target's file relative to the build
# folder, a definition that is the same in every checkout (buildPath() in
# tests/support/buildpaths.h makes it whole).
function(winvyx_build_path var target)
  get_target_property(_type ${target} TYPE)
  if(_type STREQUAL "EXECUTABLE")
    get_target_property(_dir ${target} RUNTIME_OUTPUT_DIRECTORY)
  else()
    get_target_property(_dir ${target} LIBRARY_OUTPUT_DIRECTORY)
  endif()
  if(NOT _dir)
    get_target_property(_dir ${target} BINARY_DIR)
  endif()
  file(RELATIVE_PATH _rel ${CMAKE_BINARY_DIR} ${_dir})
  if(_rel STREQUAL "")
    set(${var} "$<TARGET_FILE_NAME:${target}>" PARENT_SCOPE)
  else()
    set(${var} "${_rel}/$<TARGET_FILE_NAME:${target}>" PARENT_SCOPE)
  endif()
endfunction()

# winvyx_add_test(<name> SOURCES ... LIBS ... [GUI])
# One GoogleTest program; every test case becomes a CTest test that runs on the
# offscreen Qt platform. Test flag 191 is set by the shared main, so assertions throw.
function(winvyx_add_test name)
  cmake_parse_arguments(ARG "GUI" "" "SOURCES;LIBS;ENV" ${ARGN})
  if(NOT ARG_SOURCES)
    return() # a test folder whose first test has not arrived yet
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE winvyx_testmain ${ARG_LIBS} GTest::gtest GTest::gmock Qt5::Test)
  if(WINVYX_TSAN)
    # Discovery, each case and the whole run go through the check (CMake
    # prefixes a target's emulator to its tests' commands).
    set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR ${WINVYX_TSAN_CHECK} --)
    if(CMAKE_VERSION VERSION_GREATER_EQUAL 3.29)
      set_property(TARGET ${name} PROPERTY TEST_LAUNCHER ${WINVYX_TSAN_CHECK} --)
    endif()
  endif()
  if(ARG_GUI)
    target_compile_definitions(${name} PRIVATE WINVYX_TEST_GUI=1)
    target_link_libraries(${name} PRIVATE Qt5::Widgets)
  endif()
  math(EXPR _case_timeout "300 * ${WINVYX_TEST_TIMEOUT_FACTOR}")
  # The whole run is one process of every case: on a loaded machine it can take
  # several times its idle 3 minutes, and its bound is only there to end a hang.
  math(EXPR _whole_timeout "1800 * ${WINVYX_TEST_TIMEOUT_FACTOR}")
  # Parameters whose values have no printer would otherwise put their raw bytes,
  # addresses among them, into the test's name: names change from build to build
  # and CTest can never match a test's earlier run time to schedule the longest first.
  gtest_discover_tests(${name}
    NO_PRETTY_VALUES
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${ARG_ENV}" TIMEOUT ${_case_timeout})
  # The whole program once more in one process with every trace flag on: a test
  # that leaves state behind, or that depends on flags it did not set, fails here.
  add_test(NAME ${name}.wholerun COMMAND ${name})
  set_tests_properties(${name}.wholerun PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;WINVYX_TEST_FLAGS=${WINVYX_TRACE_FLAGS};${ARG_ENV}" TIMEOUT ${_whole_timeout})
  if(WINVYX_TSAN)
    # The cases are known only once discovered, as CTest reads the tests:
    # they are labelled then.
    set(_labels ${CMAKE_CURRENT_BINARY_DIR}/${name}_tsan_labels.cmake)
    winvyx_write_if_changed(${_labels} "foreach(_test IN LISTS ${name}_TESTS)
  if(_test MATCHES [==[${WINVYX_TSAN_TESTS}]==])
    set_tests_properties(\"\${_test}\" PROPERTIES LABELS tsan)
  endif()
endforeach()
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_labels})
    if(${name}.wholerun MATCHES "${WINVYX_TSAN_TESTS}")
      set_tests_properties(${name}.wholerun PROPERTIES LABELS tsan)
    endif()
  endif()
endfunction()

# The flags that only switch traces on (no behaviour): the whole-run tests set them all.
set(WINVYX_TRACE_FLAGS "102 103 104 105 110 120 121 122 123 125 141 143 150 152 170 172 178 226 227 240 276 281 308 314 318 338 371 376 540")

# winvyx_add_fuzzer(<name> SOURCES ... LIBS ...): a libFuzzer program (WINVYX_FUZZ, clang).
function(winvyx_add_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/fuzz/asanoptions.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
endfunction()

# Batches. The C++ files of a library or test program compile a batch at a time:
# one generated file per batch includes its files, so the Qt and GoogleTest
# headers are read, and their inline code compiled, once per batch instead of
# once per file. Files in one batch share one translation unit: names in
# anonymous namespaces and file-level statics must differ across the target;
# a file that shares one with another file of its target is listed in
# cmake/shared-names.txt with the names it shares, and compiles in a batch of
# listed files none of which has any of those names (a file that sets
# SKIP_UNITY_BUILD_INCLUSION compiles alone). Batch boundaries
# follow from the file names (a file starts a new batch when its name's hash
# says so), so a file added or removed changes its own batch only. The
# generated files name their files relative to themselves, so ccache serves
# every worktree and clone alike. WINVYX_BATCH_SIZE 1 compiles file by file.
set(WINVYX_BATCH_SIZE 8 CACHE STRING "Mean number of C++ files compiled together; 1 compiles each alone")
set(_names_list ${CMAKE_CURRENT_LIST_DIR}/shared-names.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_names_list})
file(STRINGS ${_names_list} _names_lines REGEX "^[^#]")
set(WINVYX_SHARED_NAME_FILES)
foreach(_line ${_names_lines})
  string(STRIP "${_line}" _line)
  string(REGEX REPLACE "[ \t]+" ";" _words "${_line}")
  list(POP_FRONT _words _f)
  list(APPEND WINVYX_SHARED_NAME_FILES ${PROJECT_SOURCE_DIR}/${_f})
  string(MD5 _key "${PROJECT_SOURCE_DIR}/${_f}")
  set(WINVYX_SHARED_NAMES_${_key} ${_words})
endforeach()

function(winvyx_compile_in_batches target)
  if(WINVYX_BATCH_SIZE LESS 2)
    return()
  endif()
  math(EXPR _cap "2 * ${WINVYX_BATCH_SIZE}")
  get_target_property(_sources ${target} SOURCES)
  get_target_property(_srcdir ${target} SOURCE_DIR)
  get_target_property(_bindir ${target} BINARY_DIR)
  set(_outdir ${_bindir}/${target}_batches)
  set(_files)
  set(_named)
  foreach(_s ${_sources})
    if(_s MATCHES "\\$<" OR NOT _s MATCHES "\\.cpp$")
      continue()
    endif()
    get_filename_component(_abs ${_s} ABSOLUTE BASE_DIR ${_srcdir})
    # Alone: files that ask for it, generated files, and files with flags of their own.
    set(_alone FALSE)
    foreach(_property SKIP_UNITY_BUILD_INCLUSION GENERATED COMPILE_DEFINITIONS COMPILE_OPTIONS COMPILE_FLAGS
                      INCLUDE_DIRECTORIES)
      get_source_file_property(_value ${_abs} DIRECTORY ${_srcdir} ${_property})
      if(_value)
        set(_alone TRUE)
      endif()
    endforeach()
    if(_alone OR _abs MATCHES "^${CMAKE_BINARY_DIR}/")
      continue()
    endif()
    if(_abs IN_LIST WINVYX_SHARED_NAME_FILES)
      list(APPEND _named ${_abs})
    else()
      list(APPEND _files ${_abs})
    endif()
  endforeach()
  _winvyx_batch_by_names(${_outdir} "${_named}" _batches)
  list(LENGTH _files _count)
  if(_count LESS 2)
    set(_files)
  endif()
  list(SORT _files)
  set(_content "")
  set(_size 0)
  set(_index 0)
  foreach(_f ${_files})
    file(RELATIVE_PATH _name ${PROJECT_SOURCE_DIR} ${_f})
    string(MD5 _hash "${_name}")
    string(SUBSTRING ${_hash} 0 6 _hash)
    math(EXPR _draw "0x${_hash} % ${WINVYX_BATCH_SIZE}")
    if(_size GREATER 0 AND (_draw EQUAL 0 OR _size EQUAL _cap))
      _winvyx_write_batch(${_outdir}/batch_${_index}.cpp "${_content}")
      list(APPEND _batches ${_outdir}/batch_${_index}.cpp)
      math(EXPR _index "${_index} + 1")
      set(_content "")
      set(_size 0)
    endif()
    file(RELATIVE_PATH _rel ${_outdir} ${_f})
    string(APPEND _content "#include \"${_rel}\"\n")
    math(EXPR _size "${_size} + 1")
  endforeach()
  if(_size GREATER 0)
    _winvyx_write_batch(${_outdir}/batch_${_index}.cpp "${_content}")
    list(APPEND _batches ${_outdir}/batch_${_index}.cpp)
  endif()
  if(_batches)
    set_source_files_properties(${_files} ${_named} DIRECTORY ${_srcdir} PROPERTIES HEADER_FILE_ONLY ON)
    target_sources(${target} PRIVATE ${_batches})
  endif()
endfunction()

# Files listed with the names they share go, in path order, into the first batch
# that holds none of their names and is not full.
function(_winvyx_batch_by_names outdir files result)
  list(SORT files)
  set(_count 0)
  foreach(_f ${files})
    string(MD5 _key "${_f}")
    set(_names ${WINVYX_SHARED_NAMES_${_key}})
    set(_chosen -1)
    set(_i 0)
    while(_i LESS _count AND _chosen EQUAL -1)
      set(_clash FALSE)
      foreach(_n ${_names})
        if(_n IN_LIST _taken_${_i})
          set(_clash TRUE)
        endif()
      endforeach()
      list(LENGTH _members_${_i} _size)
      if(NOT _clash AND _size LESS WINVYX_BATCH_SIZE)
        set(_chosen ${_i})
      endif()
      math(EXPR _i "${_i} + 1")
    endwhile()
    if(_chosen EQUAL -1)
      set(_chosen ${_count})
      set(_taken_${_chosen})
      set(_members_${_chosen})
      math(EXPR _count "${_count} + 1")
    endif()
    list(APPEND _taken_${_chosen} ${_names})
    list(APPEND _members_${_chosen} ${_f})
  endforeach()
  set(_batches)
  set(_i 0)
  while(_i LESS _count)
    set(_content "")
    foreach(_f ${_members_${_i}})
      file(RELATIVE_PATH _rel ${outdir} ${_f})
      string(APPEND _content "#include \"${_rel}\"\n")
    endforeach()
    _winvyx_write_batch(${outdir}/named_${_i}.cpp "${_content}")
    list(APPEND _batches ${outdir}/named_${_i}.cpp)
    math(EXPR _i "${_i} + 1")
  endwhile()
  set(${result} ${_batches} PARENT_SCOPE)
endfunction()

# Writes a generated file only when its text changed, so that what depends on
# it is not built again.
function(winvyx_write_if_changed file text)
  if(EXISTS ${file})
    file(READ ${file} _old)
    if(_old STREQUAL text)
      return()
    endif()
  endif()
  file(WRITE ${file} "${text}")
endfunction()

# GCC does not take a file that a batch includes for a main file: a class of
# its own that uses its anonymous namespace would be reported as if a header
# defined it.
function(_winvyx_write_batch file content)
  winvyx_write_if_changed(${file} "// Generated by the build: one batch of files compiled together.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored \"-Wsubobject-linkage\"
#endif
${content}")
endfunction()

# Puts every library and program below `dir` in batches.
function(winvyx_batch_all dir)
  get_property(_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(_t ${_targets})
    get_target_property(_type ${_t} TYPE)
    if(_type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY)$")
      winvyx_compile_in_batches(${_t})
    endif()
  endforeach()
  get_property(_subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(_sub ${_subdirs})
    winvyx_batch_all(${_sub})
  endforeach()
endfunction()
