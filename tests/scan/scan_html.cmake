moviro_test(scan_html_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/HtmlPageTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CharsetTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MarkupLimitsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PageFileTest.cpp
  DEPS moviro_scan)
target_compile_definitions(scan_html_tests PRIVATE
  SCAN_TEST_DATA="${CMAKE_CURRENT_LIST_DIR}/data")
