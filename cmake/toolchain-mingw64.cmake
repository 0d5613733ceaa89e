# Cross build for 64-bit Windows with Debian's mingw-w64 compilers (g++-mingw-w64-x86-64).
# The "-posix" variants have the C++ threads (std::thread, std::mutex) the libraries use.
# The C and C++ runtimes and zlib are linked statically, so the programs and the module import
# only system DLLs. Tests run under Wine (CMAKE_CROSSCOMPILING_EMULATOR).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(moviro_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${moviro_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${moviro_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${moviro_mingw}-windres)
find_program(MOVIRO_WIDL NAMES ${moviro_mingw}-widl widl)
set(CMAKE_FIND_ROOT_PATH /usr/${moviro_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
# zlib too: its static library, not the import library of zlib1.dll.
set(ZLIB_USE_STATIC_LIBS ON)
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(moviro_wine NAMES wine64 wine PATHS /usr/lib/wine)
  if(moviro_wine)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${moviro_wine})
  endif()
endif()
