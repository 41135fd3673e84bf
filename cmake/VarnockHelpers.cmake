add_library(varnock_warnings INTERFACE)
target_compile_options(varnock_warnings INTERFACE -Wall -Wextra -Wpedantic)
if(VARNOCK_WERROR)
  target_compile_options(varnock_warnings INTERFACE -Werror)
endif()

# Real library files from outside the project live beside the checkout; tests skip without them.
set(VARNOCK_TESTDATA_DIR "${PROJECT_SOURCE_DIR}/../shared/testdata/real" CACHE PATH "Real test data")

find_package(GTest REQUIRED)
include(GoogleTest)

# varnock_add_test(name SOURCES a.cpp b.cpp [LIBS lib...])
function(varnock_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE varnock_core varnock_warnings GTest::gtest GTest::gtest_main GTest::gmock ${ARG_LIBS})
  target_compile_definitions(${name} PRIVATE VARNOCK_TESTDATA_DIR="${VARNOCK_TESTDATA_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()
