moviro_test(store_collection_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/AppDaoTest.cpp ${CMAKE_CURRENT_LIST_DIR}/CategoryDaoTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/CollectionFilterTest.cpp
  DEPS moviro_store)
add_dependencies(store_collection_tests moviro-db companion_test_companion)
target_compile_definitions(store_collection_tests PRIVATE
  MOVIRO_DB_PATH="$<TARGET_FILE:moviro-db>"
  TEST_COMPANION_PATH="$<TARGET_FILE:companion_test_companion>")
