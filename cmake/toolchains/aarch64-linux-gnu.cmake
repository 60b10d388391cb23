# arm64 with Debian's g++-aarch64-linux-gnu; tests run under qemu-aarch64.
set(PUISSANCE_CROSS_TRIPLE aarch64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/CrossLinux.cmake)
