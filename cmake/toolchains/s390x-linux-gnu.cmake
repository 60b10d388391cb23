# IBM Z (s390x, big-endian) with Debian's g++-s390x-linux-gnu; tests run under qemu-s390x.
set(PUISSANCE_CROSS_TRIPLE s390x-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR s390x)
include(${CMAKE_CURRENT_LIST_DIR}/CrossLinux.cmake)
