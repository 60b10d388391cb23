# Run by cpack between the installation into its staging folder and the package's
# tarball (CPACK_PRE_BUILD_SCRIPTS, packaging/CMakeLists.txt): every folder of the tree
# rwxr-xr-x, whatever the umask cpack ran under.
if(NOT CPACK_TEMPORARY_DIRECTORY MATCHES "/_CPack_Packages/")
  message(FATAL_ERROR "FolderModes.cmake: '${CPACK_TEMPORARY_DIRECTORY}' is not a cpack staging folder")
endif()
file(GLOB_RECURSE items LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
set(folders)
foreach(item IN LISTS items)
  if(IS_DIRECTORY "${item}" AND NOT IS_SYMLINK "${item}")
    list(APPEND folders "${item}")
  endif()
endforeach()
if(folders)
  file(CHMOD ${folders} PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endif()
