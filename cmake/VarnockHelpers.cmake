# The warnings of every target of our own; CI turns them into errors.
add_library(varnock_warnings INTERFACE)
if(MSVC)
  target_compile_options(varnock_warnings INTERFACE /W4 /permissive-)
  if(VARNOCK_WERROR)
    target_compile_options(varnock_warnings INTERFACE /WX)
  endif()
else()
  target_compile_options(varnock_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast)
  if(VARNOCK_WERROR)
    target_compile_options(varnock_warnings INTERFACE -Werror)
  endif()
endif()

if(VARNOCK_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VARNOCK_FUZZ needs clang: configure with CXX=clang++ (tools/run-fuzz.sh does)")
  endif()
  set(VARNOCK_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
endif()

# The layers as the build sees them. Each folder of core/, drivers/ and gui/
# is a target whose include directory is a view in the build folder holding
# that folder alone; a target sees its own headers and those of the targets it
# links, so an include of a folder after it (or of Qt in core/ and drivers/)
# does not compile. Each links the folder before it in HACKING's order.
#
# varnock_folder_view(target FOLDER): target sees FOLDER (core/midi) by its
# name from the root.
function(varnock_folder_view name folder)
  set(view ${PROJECT_BINARY_DIR}/layers/${name})
  cmake_path(GET folder PARENT_PATH layer)
  file(MAKE_DIRECTORY ${view}/${layer})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${view}/${folder} SYMBOLIC)
  target_include_directories(${name} PUBLIC ${view})
endfunction()

# varnock_add_folder(target FOLDER core/midi SOURCES a.cpp ... [LINKS target ...]
#                    [PRIVATE_LINKS target ...]): a static library of one folder.
function(varnock_add_folder name)
  cmake_parse_arguments(ARG "" "FOLDER" "SOURCES;LINKS;PRIVATE_LINKS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  varnock_folder_view(${name} ${ARG_FOLDER})
  target_link_libraries(${name} PUBLIC ${ARG_LINKS} PRIVATE ${ARG_PRIVATE_LINKS} varnock_warnings)
  if(VARNOCK_FUZZ AND ARG_FOLDER MATCHES "^core/")
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link ${VARNOCK_SANITIZERS})
  endif()
endfunction()

# Tests, benchmarks and the programs may name any file from the root.
add_library(varnock_whole_tree INTERFACE)
target_include_directories(varnock_whole_tree INTERFACE ${PROJECT_SOURCE_DIR})
