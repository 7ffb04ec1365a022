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
  if(ARG_GUI)
    target_compile_definitions(${name} PRIVATE WINVYX_TEST_GUI=1)
    target_link_libraries(${name} PRIVATE Qt5::Widgets)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${ARG_ENV}" TIMEOUT 300)
  # The whole program once more in one process with every trace flag on: a test
  # that leaves state behind, or that depends on flags it did not set, fails here.
  add_test(NAME ${name}.wholerun COMMAND ${name})
  set_tests_properties(${name}.wholerun PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;WINVYX_TEST_FLAGS=${WINVYX_TRACE_FLAGS};${ARG_ENV}" TIMEOUT 600)
endfunction()

# The flags that only switch traces on (no behaviour): the whole-run tests set them all.
set(WINVYX_TRACE_FLAGS "102 103 104 105 110 120 121 122 123 125 141 143 150 152 170 172 178 226 227 240 276 281 308 314 318 338 371 376 540")

# winvyx_add_fuzzer(<name> SOURCES ... LIBS ...)
# With WINVYX_FUZZ (clang) a libFuzzer binary; otherwise the same entry point
# linked to a small driver that replays the seed corpus, run as a CTest test.
function(winvyx_add_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  set(_corpus ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name})
  if(WINVYX_FUZZ)
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz/asanoptions.cpp)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  else()
    target_link_libraries(${name} PRIVATE winvyx_fuzzreplay)
    if(WINVYX_TESTS AND EXISTS ${_corpus})
      add_test(NAME fuzzreplay.${name} COMMAND ${name} ${_corpus})
      set_tests_properties(fuzzreplay.${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    endif()
  endif()
endfunction()
