# Cross-builds the Windows executable on Debian with mingw-w64 (posix threads,
# for std::thread and friends inside JUCE). Use with
#   cmake -DCMAKE_TOOLCHAIN_FILE=platform/toolchains/mingw-w64.cmake \
#         -DJUCE_DIR=/usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5 ...
# JUCE_DIR is needed because a cross build does not search the host's package
# folders; juceaide, the host tool JUCE's CMake functions run, comes from there too.

set (CMAKE_SYSTEM_NAME Windows)
set (CMAKE_SYSTEM_PROCESSOR x86_64)

set (QF_MINGW_TRIPLE x86_64-w64-mingw32)
set (CMAKE_C_COMPILER   ${QF_MINGW_TRIPLE}-gcc-posix)
set (CMAKE_CXX_COMPILER ${QF_MINGW_TRIPLE}-g++-posix)
set (CMAKE_RC_COMPILER  ${QF_MINGW_TRIPLE}-windres)
set (CMAKE_AR           /usr/bin/${QF_MINGW_TRIPLE}-gcc-ar-posix CACHE FILEPATH "")
set (CMAKE_RANLIB       /usr/bin/${QF_MINGW_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "")

# Libraries and headers from the mingw-w64 sysroot only; programs from the host.
set (CMAKE_FIND_ROOT_PATH /usr/${QF_MINGW_TRIPLE})
set (CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set (CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set (CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set (CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

if (NOT DEFINED JUCE_DIR)
    set (JUCE_DIR /usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5 CACHE PATH "JUCE's CMake package folder")
endif ()
