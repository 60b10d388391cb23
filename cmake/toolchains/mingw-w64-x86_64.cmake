# 64-bit Windows with Debian's mingw-w64 (g++-mingw-w64-x86-64-posix: the posix thread
# model, so that std::thread and std::mutex work); programs and tests run under wine64
# through scripts/wine-run.sh. mingw's long double is the x87 format: the core takes its
# x87 route, as on Linux x86.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(PUISSANCE_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${PUISSANCE_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PUISSANCE_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${PUISSANCE_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${PUISSANCE_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One .exe that needs no DLL of the compiler's: the C++ and thread runtimes linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../../scripts/wine-run.sh)

include(${CMAKE_CURRENT_LIST_DIR}/BoostOnlyInclude.cmake)
