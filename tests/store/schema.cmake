moviro_test(store_schema_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/valueObjectTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/CollectionSchemaTest.cpp
  DEPS moviro_store)
