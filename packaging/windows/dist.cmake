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

# Every file handed out depends only on the sources and on the release time
# (PUISSANCE_SOURCE_DATE_EPOCH), never on the time or the folder of the build, so that a
# release can be rebuilt from its commit to the same bytes (scripts/release.sh --check).
# The program file has no link time (win/resources.cmake).

# The zip: one folder, its files dated the release time, written by make_zip.py (which
# says why not by `cmake -E tar`). The two scripts run on Debian's Python, with its
# standard library alone.
find_program(PUISSANCE_HOST_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED
  DOC "Debian's Python 3 (python3), which writes the zip and mends the MSI")
set(zip_folder Puissance-${PROJECT_VERSION})
set(zip_stage ${CMAKE_CURRENT_BINARY_DIR}/zip)
configure_file(${windows_packaging}/LISEZMOI.txt.in ${zip_stage}/${zip_folder}/LISEZMOI.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${zip_stage}/${zip_folder}/LICENSE.txt COPYONLY)
add_custom_command(OUTPUT ${PUISSANCE_DIST_EXE} ${PUISSANCE_DIST_ZIP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${dist_out}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:Puissance> ${PUISSANCE_DIST_EXE}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:Puissance> ${zip_stage}/${zip_folder}/Puissance.exe
  COMMAND ${PUISSANCE_HOST_PYTHON} ${windows_packaging}/make_zip.py ${PUISSANCE_SOURCE_DATE_EPOCH} ${PUISSANCE_DIST_ZIP}
    ${zip_stage} ${zip_folder}/Puissance.exe ${zip_folder}/LICENSE.txt ${zip_folder}/LISEZMOI.txt
  DEPENDS Puissance ${windows_packaging}/make_zip.py ${windows_packaging}/LISEZMOI.txt.in ${PROJECT_SOURCE_DIR}/LICENSE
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
# make_msi.py runs wixl, and sets what wixl takes from its clock and its random numbers:
# the summary information's times, from the release time, and the package code, from
# the wxs, the program file and the icon.
add_custom_command(OUTPUT ${PUISSANCE_DIST_MSI}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${dist_out}
  COMMAND ${PUISSANCE_HOST_PYTHON} ${windows_packaging}/make_msi.py ${PUISSANCE_SOURCE_DATE_EPOCH} ${PUISSANCE_WIXL}
    ${PUISSANCE_DIST_MSI} ${msi_stage}/Puissance.wxs $<TARGET_FILE:Puissance> ${PUISSANCE_WIN_ICON}
    ${PUISSANCE_MSI_UPGRADE_CODE}
  DEPENDS Puissance ${PUISSANCE_WIN_ICON} ${msi_stage}/Puissance.wxs ${windows_packaging}/make_msi.py
  COMMENT "The installer in dist/"
  VERBATIM)
add_custom_target(puissance_dist DEPENDS ${PUISSANCE_DIST_EXE} ${PUISSANCE_DIST_ZIP} ${PUISSANCE_DIST_MSI})
