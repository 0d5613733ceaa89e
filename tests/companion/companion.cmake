# The stand-in companion application the tests install as "moviro.exe".
add_executable(companion_test_companion ${CMAKE_CURRENT_LIST_DIR}/TestCompanion.cpp
                                        ${CMAKE_CURRENT_LIST_DIR}/TestCompanionParts.cpp)
target_include_directories(companion_test_companion PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(companion_test_companion PRIVATE moviro_options moviro_companion moviro_engine)

moviro_test(companion_link_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/AddDownloadRecordTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CompanionLinkTest.cpp
  DEPS moviro_companion)
target_compile_definitions(companion_link_tests
  PRIVATE TEST_COMPANION_PATH="$<TARGET_FILE:companion_test_companion>")
add_dependencies(companion_link_tests companion_test_companion)
