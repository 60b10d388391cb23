# What scripts/windows.sh hands out, in dist/ of the build folder: the program file, a zip
# holding it with the licence and a short text in French, and a per-user MSI made by wixl
# (msitools) from Puissance.wxs.in. Included from win/resources.cmake, which sets the
# names and texts used here. The target puissance_dist makes them; the build preset
# windows-release builds it, in the build without tests (the test build's program also
# carries the software extended type, for the tests that compare it with long double).
set(dist_out ${CMAKE_BINARY_DIR}/dist)
set(PUISSANCE_DIST_ZIP ${dist_out}/Puissance-${PROJECT_VERSION}-windows-x64.zip)
set(PUISSANCE_DIST_MSI ${dist_out}/Puissance-${PROJECT_VERSION}-x64.msi)
set(PUISSANCE_DIST_EXE ${dist_out}/Puissance.exe)
set(windows_packaging ${PROJECT_SOURCE_DIR}/packaging/windows)

# The zip: one folder, its files dated the release day.
set(zip_folder Puissance-${PROJECT_VERSION})
set(zip_stage ${CMAKE_CURRENT_BINARY_DIR}/zip)
configure_file(${windows_packaging}/LISEZMOI.txt.in ${zip_stage}/${zip_folder}/LISEZMOI.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${zip_stage}/${zip_folder}/LICENSE.txt COPYONLY)
add_custom_command(OUTPUT ${PUISSANCE_DIST_EXE} ${PUISSANCE_DIST_ZIP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${dist_out}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:Puissance> ${PUISSANCE_DIST_EXE}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:Puissance> ${zip_stage}/${zip_folder}/Puissance.exe
  COMMAND ${CMAKE_COMMAND} -E rm -f ${PUISSANCE_DIST_ZIP}
  COMMAND ${CMAKE_COMMAND} -E tar cf ${PUISSANCE_DIST_ZIP} --format=zip --mtime=${PUISSANCE_RELEASE_DATE}
    ${zip_folder}/Puissance.exe ${zip_folder}/LICENSE.txt ${zip_folder}/LISEZMOI.txt
  WORKING_DIRECTORY ${zip_stage}
  DEPENDS Puissance ${windows_packaging}/LISEZMOI.txt.in ${PROJECT_SOURCE_DIR}/LICENSE
  COMMENT "The program and its zip in dist/"
  VERBATIM)

# The MSI. Its upgrade code never changes; its product code is derived from it and the
# version. wixl finds the files the script names beside it.
set(PUISSANCE_MSI_UPGRADE_CODE F64EF7AA-E4DF-420F-BD8A-59785C7DFF79)
string(UUID PUISSANCE_MSI_PRODUCT_CODE NAMESPACE ${PUISSANCE_MSI_UPGRADE_CODE}
  NAME ${PROJECT_VERSION} TYPE SHA1 UPPER)
set(msi_stage ${CMAKE_CURRENT_BINARY_DIR}/msi)
configure_file(${windows_packaging}/Puissance.wxs.in ${msi_stage}/Puissance.wxs @ONLY)
find_program(PUISSANCE_WIXL wixl NO_CMAKE_FIND_ROOT_PATH REQUIRED DOC "wixl (Debian's wixl, from msitools)")
add_custom_command(OUTPUT ${PUISSANCE_DIST_MSI}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${dist_out}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:Puissance> ${PUISSANCE_WIN_ICON} ${msi_stage}
  COMMAND ${PUISSANCE_WIXL} --arch x64 --output ${PUISSANCE_DIST_MSI} Puissance.wxs
  WORKING_DIRECTORY ${msi_stage}
  DEPENDS Puissance ${PUISSANCE_WIN_ICON} ${msi_stage}/Puissance.wxs
  COMMENT "The installer in dist/"
  VERBATIM)
add_custom_target(puissance_dist DEPENDS ${PUISSANCE_DIST_EXE} ${PUISSANCE_DIST_ZIP} ${PUISSANCE_DIST_MSI})
