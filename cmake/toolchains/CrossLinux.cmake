# Shared part of the Debian cross toolchains: the including file sets
# PUISSANCE_CROSS_TRIPLE (GNU triple of the target) and CMAKE_SYSTEM_PROCESSOR.
# Debian's cross compilers search only the target's own tree, /usr/<triple>; Boost's
# headers reach them as BoostOnlyInclude.cmake says. Test programs run
# under qemu-user, which finds the target's C and C++ libraries under /usr/<triple>.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${PUISSANCE_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${PUISSANCE_CROSS_TRIPLE}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${PUISSANCE_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

string(REGEX REPLACE "-.*" "" _puissance_qemu_arch "${PUISSANCE_CROSS_TRIPLE}")
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${_puissance_qemu_arch} -L /usr/${PUISSANCE_CROSS_TRIPLE})

include(${CMAKE_CURRENT_LIST_DIR}/BoostOnlyInclude.cmake)
