# Real library files from outside the project live beside the checkout; tests skip without them.
set(VARNOCK_TESTDATA_DIR "${PROJECT_SOURCE_DIR}/../shared/testdata/real" CACHE PATH "Real test data")

find_package(GTest REQUIRED)
include(GoogleTest)

# varnock_add_test(name SOURCES a.cpp b.cpp [LIBS lib...] [JACK])
# JACK: the tests start JACK servers of their own. They run alone and carry the
# label "jack", so that test.sh can run them apart from the rest.
function(varnock_add_test name)
  cmake_parse_arguments(ARG "JACK" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE varnock_core varnock_whole_tree varnock_warnings GTest::gtest GTest::gtest_main GTest::gmock ${ARG_LIBS})
  target_compile_definitions(${name} PRIVATE VARNOCK_TESTDATA_DIR="${VARNOCK_TESTDATA_DIR}")
  if(ARG_JACK)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES RUN_SERIAL TRUE LABELS jack)
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
