# Shared build settings and helpers for the subsystem libraries and tests.

add_library(moviro_options INTERFACE)
target_compile_options(moviro_options INTERFACE -Wall -Wextra -Wpedantic)
if(MOVIRO_WERROR)
  target_compile_options(moviro_options INTERFACE -Werror)
endif()
if(MOVIRO_SANITIZE)
  set(moviro_san -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_compile_options(moviro_options INTERFACE ${moviro_san})
  target_link_options(moviro_options INTERFACE ${moviro_san})
endif()

# moviro_library(NAME DEPS dep...): a subsystem library made of every .cpp in
# the calling folder; its headers are included as "<subsystem>/Header.h".
function(moviro_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC moviro_options ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE moviro_options ${ARG_DEPS})
  endif()
endfunction()

# moviro_test(NAME SOURCES src... DEPS dep...): one GoogleTest program whose
# cases ctest lists one by one.
function(moviro_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE moviro_options GTest::gtest GTest::gtest_main GTest::gmock
    moviro_platform_doubles ${ARG_DEPS})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# moviro_add_subfolders(): adds every direct subfolder that has a CMakeLists.txt,
# so each subsystem keeps its programs, benchmarks or fuzz targets in its own folder.
function(moviro_add_subfolders)
  file(GLOB lists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(list ${lists})
    get_filename_component(dir ${list} DIRECTORY)
    add_subdirectory(${dir})
  endforeach()
endfunction()

# moviro_fuzz_target(NAME SOURCES src... DEPS dep... [SANITIZE check...]): a
# libFuzzer program over a fuzz target's LLVMFuzzerTestOneInput, built only when
# MOVIRO_FUZZ is ON (clang). SANITIZE adds sanitizers to -fsanitize=fuzzer for
# sources compiled into the program itself. Its corpus is replayed by an
# ordinary test in every build.
function(moviro_fuzz_target name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;SANITIZE" ${ARGN})
  if(NOT MOVIRO_FUZZ)
    return()
  endif()
  set(flag -fsanitize=fuzzer)
  foreach(check ${ARG_SANITIZE})
    string(APPEND flag ",${check}")
  endforeach()
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${flag})
  target_link_options(${name} PRIVATE ${flag})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE moviro_options ${ARG_DEPS})
endfunction()
