moviro_test(store_eventlogger_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/EventLoggerTest.cpp
  DEPS moviro_store)

# The desktop side of the logger lives with the window layer.
moviro_test(window_eventnotifier_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../window/EventNotifierTest.cpp
  DEPS moviro_window Qt6::Test Qt6::DBus)
set_target_properties(window_eventnotifier_tests PROPERTIES AUTOMOC ON)
