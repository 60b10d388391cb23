# Shared part of the cross toolchains: Boost's headers, which do not depend on the target,
# shown to a cross compiler through an include directory that holds nothing but a link to
# /usr/include/boost, so that no other header of the build machine can slip into the
# target's build. The tests need them: they compare the software extended type with the
# target's own.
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
