moviro_test(automation_listflash_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ListFlashTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ListFlashServerTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ComDocumentSourceTest.cpp
  DEPS moviro_automation moviromenu_document)

moviro_test(automation_runtime_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ModuleRuntimeTest.cpp
  DEPS moviro_automation)
