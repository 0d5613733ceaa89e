# The contract tests of the window messages, named events, program starts and the user locale:
# the same cases on the system's backend of each system. The helper is their second process,
# started through the system's program starter: by its path on POSIX, and on Windows by its
# name from the folder of the test programs, where the system looks first.
add_executable(platform_contract_helper ${CMAKE_CURRENT_LIST_DIR}/ContractHelper.cpp)
target_include_directories(platform_contract_helper PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(platform_contract_helper PRIVATE moviro_options moviro_platform)
if(WIN32)
  set(moviro_contract_helper "$<TARGET_FILE_NAME:platform_contract_helper>")
else()
  set(moviro_contract_helper "$<TARGET_FILE:platform_contract_helper>")
endif()
target_compile_definitions(platform_contract_helper PRIVATE
  MOVIRO_CONTRACT_HELPER="${moviro_contract_helper}")
function(moviro_contract_test name source)
  moviro_test(${name} SOURCES ${CMAKE_CURRENT_LIST_DIR}/${source} DEPS moviro_platform)
  target_compile_definitions(${name} PRIVATE MOVIRO_CONTRACT_HELPER="${moviro_contract_helper}")
  add_dependencies(${name} platform_contract_helper)
endfunction()
moviro_contract_test(platform_windowmessages_contract_tests WindowMessagesContractTest.cpp)
moviro_contract_test(platform_namedevent_contract_tests NamedEventContractTest.cpp)
moviro_contract_test(platform_processstart_contract_tests ProcessStartContractTest.cpp)

# The locale's cases under a German user locale, set for the program on both systems.
add_executable(platform_locale_contract_tests ${CMAKE_CURRENT_LIST_DIR}/LocaleContractTest.cpp)
target_link_libraries(platform_locale_contract_tests PRIVATE moviro_options GTest::gtest
  GTest::gtest_main moviro_platform)
add_test(NAME LocaleContract.FollowsTheGermanUserLocale COMMAND platform_locale_contract_tests)
set_tests_properties(LocaleContract.FollowsTheGermanUserLocale PROPERTIES
  ENVIRONMENT "LC_ALL=de_DE.UTF-8;LANG=de_DE.UTF-8" FAIL_REGULAR_EXPRESSION "SKIPPED")
if(WIN32)
  # The system keeps the user's number and date forms in the user's registry, which every
  # program that starts in another locale rewrites: this one runs alone.
  set_tests_properties(LocaleContract.FollowsTheGermanUserLocale PROPERTIES RUN_SERIAL TRUE)
endif()
