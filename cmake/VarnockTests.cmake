# Real library files from outside the project live beside the checkout; tests skip without them.
set(VARNOCK_TESTDATA_DIR "${PROJECT_SOURCE_DIR}/../shared/testdata/real" CACHE PATH "Real test data")

find_package(GTest REQUIRED)
include(GoogleTest)

# varnock_add_test(name SOURCES a.cpp b.cpp [LIBS lib...] [JACK])
# JACK: the tests start JACK servers of their own (tests/support/JackServer.h),
# one each, and carry the label "jack", so that test.sh can run them apart
# from the rest; they run side by side like the others.
function(varnock_add_test name)
  cmake_parse_arguments(ARG "JACK" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE varnock_core varnock_whole_tree varnock_warnings GTest::gtest GTest::gtest_main GTest::gmock ${ARG_LIBS})
  target_compile_definitions(${name} PRIVATE VARNOCK_TESTDATA_DIR="${VARNOCK_TESTDATA_DIR}")
  if(ARG_JACK)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS jack)
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# varnock_lock_tests(LOCK test...): the named tests, once gtest_discover_tests
# has listed them, never run at the same time as any other test that holds LOCK.
function(varnock_lock_tests lock)
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${lock}.cmake)
  list(JOIN ARGN " " tests)
  file(WRITE ${file} "set_tests_properties(${tests} PROPERTIES RESOURCE_LOCK ${lock})\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()

# JACK names a client's socket after the client alone, whatever its server, and
# varnock-lib names its clients alike in every run: two of them opening at once
# on two servers could take each other's socket. The tests that run varnock-lib
# as a process over JACK take turns.
set(VARNOCK_LIB_JACK_LOCK varnock_lib_jack_client)
