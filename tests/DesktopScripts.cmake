# The desktop scripts' view of the program, for every build that registers them (the test
# build, and the package build's end-to-end run): both windows' rows, the application
# title and the main window's opening state and place, as the web build writes them for
# the page's tests, in controls.json; and the function that gives a script the shared
# Python modules, that file and the application id.
include(${CMAKE_CURRENT_LIST_DIR}/PythonTests.cmake)

add_executable(WriteLayout ${CMAKE_CURRENT_LIST_DIR}/support/WriteLayout.cpp)
target_link_libraries(WriteLayout PRIVATE form)
set(PUISSANCE_CONTROLS_JSON ${CMAKE_BINARY_DIR}/controls.json)
add_custom_command(OUTPUT ${PUISSANCE_CONTROLS_JSON}
  COMMAND WriteLayout $<TARGET_FILE_NAME:Puissance> ${PUISSANCE_CONTROLS_JSON}
  DEPENDS WriteLayout
  COMMENT "Both windows' rows for the desktop scripts")
add_custom_target(controls_json ALL DEPENDS ${PUISSANCE_CONTROLS_JSON})

function(puissance_desktop_scripts)
  puissance_python_tests(${ARGN})
  set_property(TEST ${ARGN} APPEND PROPERTY ENVIRONMENT_MODIFICATION
    "PUISSANCE_CONTROLS_JSON=set:${PUISSANCE_CONTROLS_JSON}" "PUISSANCE_APP_ID=set:${PUISSANCE_APP_ID}")
endfunction()
