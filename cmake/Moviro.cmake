# Shared build settings and helpers for the subsystem libraries and tests.

add_library(moviro_options INTERFACE)
target_compile_options(moviro_options INTERFACE -Wall -Wextra -Wpedantic)
# GCC 12 warns about overlapping copies inside its own string code when it inlines it at -O3
# (a known false positive); later versions do not.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(moviro_options INTERFACE -Wno-restrict)
endif()
# Off by default: a first build must build with whatever compiler the system ships; CI turns it on.
if(MOVIRO_WERROR)
  target_compile_options(moviro_options INTERFACE -Werror)
endif()
if(MOVIRO_SANITIZE)
  set(moviro_san -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_compile_options(moviro_options INTERFACE ${moviro_san})
  target_link_options(moviro_options INTERFACE ${moviro_san})
endif()
# Shared libraries are linked with every symbol resolved, so a missing dependency fails the
# build and not the first load. clang leaves the sanitizer runtime to the program that loads
# the library, so a sanitized clang build lets those symbols stay open.
set(MOVIRO_NO_UNDEFINED -Wl,--no-undefined)
if(MOVIRO_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(MOVIRO_NO_UNDEFINED "")
endif()

# moviro_public_headers(TARGET PREFIX prefix [FROM dir] [HEADERS h...] [DIRS d...]): what other
# targets see of TARGET, under "<prefix>/": the whole folder FROM (default: the folder of the
# calling CMakeLists.txt) when neither HEADERS nor DIRS is given, else only the headers and
# subfolders of it named. They are linked into
# a folder of TARGET's own in the build tree, so a target that does not link TARGET cannot
# include them and a layering mistake fails the build.
function(moviro_public_headers target)
  cmake_parse_arguments(ARG "" "PREFIX;FROM" "HEADERS;DIRS" ${ARGN})
  if(NOT ARG_FROM)
    set(ARG_FROM ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  get_filename_component(parent ${root}/${ARG_PREFIX} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT ARG_HEADERS AND NOT ARG_DIRS)
    file(CREATE_LINK ${ARG_FROM} ${root}/${ARG_PREFIX} SYMBOLIC COPY_ON_ERROR)
  else()
    file(MAKE_DIRECTORY ${root}/${ARG_PREFIX})
    foreach(entry ${ARG_HEADERS} ${ARG_DIRS})
      file(CREATE_LINK ${ARG_FROM}/${entry} ${root}/${ARG_PREFIX}/${entry}
           SYMBOLIC COPY_ON_ERROR)
    endforeach()
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()

# moviro_library(NAME SOURCES src... DEPS dep... [SHARED]): a subsystem library of the calling
# folder src/<subsystem>/, whose headers are included as "<subsystem>/Header.h" by itself and by
# what links it. DEPS are public: a library's headers may use its dependencies' headers.
function(moviro_library name)
  cmake_parse_arguments(ARG "SHARED" "" "SOURCES;DEPS" ${ARGN})
  get_filename_component(subsystem ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  if(ARG_SHARED)
    add_library(${name} SHARED ${ARG_SOURCES})
  else()
    add_library(${name} STATIC ${ARG_SOURCES})
  endif()
  target_link_libraries(${name} PUBLIC moviro_options moviro_base ${ARG_DEPS})
  moviro_public_headers(${name} PREFIX ${subsystem})
endfunction()

# moviro_test(NAME SOURCES src... DEPS dep...): one GoogleTest program whose
# cases ctest lists one by one.
function(moviro_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE moviro_options GTest::gtest GTest::gtest_main GTest::gmock
    moviro_platform_doubles ${ARG_DEPS})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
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
  target_link_libraries(${name} PRIVATE moviro_options ${ARG_DEPS})
endfunction()
