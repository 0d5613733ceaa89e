# The Flash list window on Windows: the toolkit-free window logic and its native Win32 views
# (moviro_window_win32), over the scan, companion and store layers, and their tests under Wine.

add_subdirectory(${PROJECT_SOURCE_DIR}/src/window ${PROJECT_BINARY_DIR}/src/window)

set(moviro_window_win32_dir ${PROJECT_SOURCE_DIR}/src/window/win32)
add_library(moviro_window_win32 STATIC
  ${moviro_window_win32_dir}/CategoryManageUnit.cpp
  ${moviro_window_win32_dir}/EventNotifier.cpp
  ${moviro_window_win32_dir}/TinyDBLoginForm.cpp
  ${moviro_window_win32_dir}/UnitShowAllSwf.cpp
  ${moviro_window_win32_dir}/Win32PlayerHost.cpp
  ${moviro_window_win32_dir}/Win32Desktop.cpp
  ${moviro_window_win32_dir}/Win32PreviewCell.cpp
  ${moviro_window_win32_dir}/Win32TreeView.cpp
  ${moviro_window_win32_dir}/Win32Ui.cpp
  ${moviro_window_win32_dir}/WindowScript.cpp)
target_link_libraries(moviro_window_win32
  PUBLIC moviro_options moviro_base moviro_window_logic moviro_scan moviro_store moviro_engine
         moviro_companion moviro_platform comctl32 gdi32 user32 shell32 ole32 oleaut32 uuid wininet)
moviro_public_headers(moviro_window_win32 PREFIX window/win32 FROM ${moviro_window_win32_dir}
  HEADERS
    CategoryManageUnit.h
    EventNotifier.h
    TinyDBLoginForm.h
    UnitShowAllSwf.h
    Win32Desktop.h
    Win32PlayerHost.h
    Win32PreviewCell.h
    Win32TreeView.h
    Win32Ui.h
    WindowScript.h)

include(${PROJECT_SOURCE_DIR}/tests/window/win32.cmake)
