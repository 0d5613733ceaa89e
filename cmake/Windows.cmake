# The Windows build (cross-compiled with cmake/toolchain-mingw64.cmake): the layers that need
# neither Qt nor ICU nor gumbo, each on the platform's own services, and their tests, which
# run under Wine through CMAKE_CROSSCOMPILING_EMULATOR. GoogleTest is compiled for the target
# from Debian's googletest sources.
find_package(ZLIB REQUIRED)
find_package(Threads REQUIRED)

set(MOVIRO_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources to build")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${MOVIRO_GOOGLETEST_SOURCE} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

enable_testing()
include(GoogleTest)

add_subdirectory(src/base)
add_subdirectory(src/platform)
add_subdirectory(src/framework)
add_subdirectory(src/kit)
add_subdirectory(src/engine)

add_subdirectory(tests/base)
add_subdirectory(tests/framework)
add_subdirectory(tests/kit)
include(tests/platform/collation.cmake)
include(tests/platform/filesystem.cmake)
include(tests/platform/registry-contract.cmake)
include(tests/platform/unicodetext.cmake)
include(tests/engine/crosscheck.cmake)
