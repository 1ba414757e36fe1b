# orvanta_layer(NAME DIR folder INCLUDE path DEPS t1 [t2...])
# One layer of the code: a library from the .cpp files of one folder (not its subfolders, which
# are layers of their own; adding a file needs no CMake edit). Its headers are reachable as
# "<INCLUDE>/File.h" only by itself and by the targets that link it: the build stages a folder
# holding just that path, so an include against the layers' direction fails to compile.
# With no sources yet it is an INTERFACE library, so dependants still link.
function(orvanta_layer name)
  cmake_parse_arguments(M "" "DIR;INCLUDE" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${M_DIR}/*.cpp)
  file(GLOB_RECURSE nested CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${M_DIR}/*/*.cpp)
  # engine/ is one layer of its own with subfolders (core, render, ui...).
  if(M_INCLUDE STREQUAL "engine")
    list(APPEND srcs ${nested})
  endif()
  set(stage ${CMAKE_BINARY_DIR}/include/${name})
  get_filename_component(parent ${stage}/${M_INCLUDE} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT EXISTS ${stage}/${M_INCLUDE})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${M_DIR} ${stage}/${M_INCLUDE} SYMBOLIC)
  endif()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${stage})
    target_link_libraries(${name} PUBLIC ${M_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${stage})
    target_link_libraries(${name} INTERFACE ${M_DEPS})
  endif()
endfunction()

# orvanta_test(NAME DEPS ...): one test program from every .cpp in the calling folder.
function(orvanta_test name)
  cmake_parse_arguments(T "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE s CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT s)
    return()
  endif()
  add_executable(${name} ${s})
  target_link_libraries(${name} PRIVATE ${T_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE
    ORVANTA_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    ORVANTA_ASSETS_DIR="${ORVANTA_ASSETS_DIR}"
    ORVANTA_RESOURCES_DIR="${ORVANTA_RESOURCES_DIR}"
    ORVANTA_TEST_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=offscreen")
endfunction()

# orvanta_bench(NAME DEPS ...): one benchmark program from every .cpp in the calling folder.
function(orvanta_bench name)
  cmake_parse_arguments(B "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE s CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT s)
    return()
  endif()
  add_executable(${name} ${s})
  target_link_libraries(${name} PRIVATE ${B_DEPS} benchmark::benchmark benchmark::benchmark_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE
    ORVANTA_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    ORVANTA_ASSETS_DIR="${ORVANTA_ASSETS_DIR}"
    ORVANTA_RESOURCES_DIR="${ORVANTA_RESOURCES_DIR}")
endfunction()

# Adds every subfolder that has its own CMakeLists.txt.
function(orvanta_add_subfolders)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(c ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${c} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${c}/CMakeLists.txt)
      add_subdirectory(${c})
    endif()
  endforeach()
endfunction()
