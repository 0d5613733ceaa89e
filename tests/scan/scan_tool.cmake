moviro_test(scan_tool_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ScanToolTest.cpp
  DEPS moviro_scan)
add_dependencies(scan_tool_tests moviromenu-scan)
target_compile_definitions(scan_tool_tests PRIVATE
  SCAN_TOOL="$<TARGET_FILE:moviromenu-scan>"
  SCAN_EXAMPLES="${PROJECT_SOURCE_DIR}/examples")
