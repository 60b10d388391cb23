# Shared part of the Debian cross toolchains: the including file sets
# PUISSANCE_CROSS_TRIPLE (GNU triple of the target) and CMAKE_SYSTEM_PROCESSOR.
# Debian's cross compilers search only the target's own tree, /usr/<triple>; the
# Boost headers, which do not depend on the processor, are shown to them through an
# include directory that holds nothing but a link to /usr/include/boost, so no other
# header of the build machine can slip into the target's build. Test programs run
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

get_property(_puissance_in_try_compile GLOBAL PROPERTY IN_TRY_COMPILE)
if(NOT _puissance_in_try_compile)
  set(_puissance_boost_only "${CMAKE_BINARY_DIR}/boost-only-include")
  file(MAKE_DIRECTORY "${_puissance_boost_only}")
  if(NOT EXISTS "${_puissance_boost_only}/boost")
    file(CREATE_LINK /usr/include/boost "${_puissance_boost_only}/boost" SYMBOLIC)
  endif()
  set(Boost_INCLUDE_DIR "${_puissance_boost_only}" CACHE PATH "Boost headers for the target")
  set(Boost_NO_BOOST_CMAKE ON CACHE BOOL "")
endif()
