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

# --- The layers of the module above the engine (scan without its HTML binding, companion,
# store), and their tests that need only files and the platform services.
add_subdirectory(src/scan)
add_subdirectory(src/companion)
add_subdirectory(src/store)
include(tests/scan/scan.cmake)
moviro_test(platform_win32_userfolders_tests
  SOURCES tests/platform/Win32UserFoldersTest.cpp tests/platform/Win32SystemCodePageTest.cpp
  DEPS moviro_platform)
# The code page cases once more in a double-byte code page (Wine takes it from the locale). A
# program that starts in another locale rewrites the prefix's locale settings, which other
# programs then read: it runs alone.
add_test(NAME Win32SystemCodePage.InADoubleByteCodePage
  COMMAND platform_win32_userfolders_tests --gtest_filter=Win32SystemCodePage.*)
set_tests_properties(Win32SystemCodePage.InADoubleByteCodePage PROPERTIES
  ENVIRONMENT "LC_ALL=zh_CN.UTF-8;LANG=zh_CN.UTF-8" FAIL_REGULAR_EXPRESSION "SKIPPED" RUN_SERIAL TRUE)
include(tests/store/schema.cmake)
moviro_test(companion_record_tests
  SOURCES tests/companion/AddDownloadRecordTest.cpp
  DEPS moviro_companion)
moviro_test(store_eventlogger_tests
  SOURCES tests/store/EventLoggerTest.cpp
  DEPS moviro_store)

# The module, moviromenu.dll, over the system's automation runtime.
add_subdirectory(src/com)
add_subdirectory(src/automation)
moviro_test(com_system_tests
  SOURCES tests/com/win32/SystemAutomationTest.cpp
  DEPS moviro_com)
# --- end of the module's layers

add_subdirectory(tests/base)
add_subdirectory(tests/framework)
add_subdirectory(tests/kit)
include(tests/platform/collation.cmake)
include(tests/platform/filesystem.cmake)
include(tests/platform/moduleloader.cmake)
include(tests/platform/win32services.cmake)
include(tests/platform/registry-contract.cmake)
include(tests/platform/unicodetext.cmake)
# --- The contract tests of window messages, named events, program starts and the locale, on
# the Win32 backends (the same cases run on the POSIX ones in the Linux build).
include(tests/platform/contract.cmake)
# --- end of the contract tests
include(tests/engine/crosscheck.cmake)

# The engine's test pieces that need nothing of the system beyond files (the others drive
# child processes or POSIX folders and run in the Linux build only).
moviro_test(engine_storage_tests
  SOURCES
    tests/engine/StreamTest.cpp
    tests/engine/TinyDBFormatTest.cpp
    tests/engine/Compress_ZlibTest.cpp
    tests/engine/EngineOpenCorpusTest.cpp
    fuzz/engine-open/EngineOpenFuzz.cpp
  DEPS moviro_engine)
target_compile_definitions(engine_storage_tests PRIVATE
  MOVIRO_ENGINE_OPEN_CORPUS="${PROJECT_SOURCE_DIR}/fuzz/engine-open/corpus")
moviro_test(engine_table_tests
  SOURCES
    tests/engine/IndexListTest.cpp
    tests/engine/TinyDefsTest.cpp
    tests/engine/FieldBuffersTest.cpp
    tests/engine/BlobStreamsTest.cpp
    tests/engine/TableLoadCorpusTest.cpp
    fuzz/table-load/TableLoadFuzz.cpp
  DEPS moviro_engine)
target_compile_definitions(engine_table_tests PRIVATE
  MOVIRO_TABLE_LOAD_CORPUS="${PROJECT_SOURCE_DIR}/fuzz/table-load/corpus")

# --- The Flash list window: its logic and native views, and their tests.
include(src/window/win32/windows.cmake)
# The module's tests; those that open its window share the window tests' display.
include(tests/automation/win32/win32.cmake)

# The Windows test programs (companion stand-in, test page server) and their tests.
include(tests/windows/windows.cmake)
