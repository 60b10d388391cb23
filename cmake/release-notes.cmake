# Writes the release's notes, CHANGELOG.md's first entry, to NOTES and prints the release's
# version and day, "VERSION YYYY-MM-DD", for scripts/release.sh:
#   cmake -DNOTES=dist/puissance-1.0.0-notes.md -P cmake/release-notes.cmake
# Without NOTES it only prints them.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/Release.cmake)
if(NOTES)
  file(WRITE ${NOTES} "# Puissance ${PUISSANCE_VERSION} (${PUISSANCE_RELEASE_DATE})\n\n${PUISSANCE_RELEASE_NOTES}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${PUISSANCE_VERSION} ${PUISSANCE_RELEASE_DATE}")
