# Cross toolchain for 64-bit Windows with mingw-w64 (posix thread model, so std::thread and std::mutex
# exist), linking the C and C++ runtimes statically so the programs need no DLL beyond the system's.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_mingw x86_64-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${_mingw}-gcc-posix ${_mingw}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${_mingw}-g++-posix ${_mingw}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${_mingw}-windres REQUIRED)

# The libpng the project builds from Debian's source package (scripts/build_mingw_libpng.sh).
get_filename_component(SPRITEBENCH_MINGW_LIBPNG "${CMAKE_CURRENT_LIST_DIR}/../build/deps/mingw-libpng" ABSOLUTE)

set(CMAKE_FIND_ROOT_PATH /usr/${_mingw} ${SPRITEBENCH_MINGW_LIBPNG})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libz-mingw-w64-dev ships both libz.a and the import library libz.dll.a; take the archive.
set(ZLIB_USE_STATIC_LIBS ON)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# The libpng build itself runs with this file before the library exists; it sets this variable.
if(NOT DEFINED ENV{SPRITEBENCH_BUILDING_DEPS} AND NOT EXISTS "${SPRITEBENCH_MINGW_LIBPNG}/lib/libpng16.a")
  message(FATAL_ERROR "No libpng for Windows in ${SPRITEBENCH_MINGW_LIBPNG}: run scripts/build_mingw_libpng.sh first.")
endif()
