moviro_test(scan_core_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/UrlHelperTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FlashUrlsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScanDocumentTest.cpp
  DEPS moviro_scan)
