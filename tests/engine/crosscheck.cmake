# A program that writes and checks a database file of a fixed content, so that the files of
# two systems' builds can be read across and compared (the Windows build's script does that).
add_executable(engine_db_crosscheck ${CMAKE_CURRENT_LIST_DIR}/crosscheck/DbCrossCheck.cpp)
target_link_libraries(engine_db_crosscheck PRIVATE moviro_options moviro_engine)
