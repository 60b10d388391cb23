# Fails unless each pattern of FILTER (a --gtest_filter, patterns separated by ":") names
# at least one test of PROGRAM.
#   cmake -D PROGRAM=ui_tests -D FILTER=Suite.*:Other.Test -P EveryPatternNamesATest.cmake
# EMULATOR, when given, runs the program: its commands separated by "|"
# ("scripts/on-own-display.sh|scripts/wine-run.sh").
string(REPLACE ":" ";" patterns "${FILTER}")
string(REPLACE "|" ";" emulator "${EMULATOR}")
set(unmatched "")
foreach(pattern IN LISTS patterns)
  execute_process(COMMAND ${emulator} "${PROGRAM}" --gtest_list_tests "--gtest_filter=${pattern}"
    OUTPUT_VARIABLE listed RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} could not list its tests (${result})")
  endif()
  # gtest lists each suite on a line of its own and each test under it, indented.
  if(listed MATCHES "\n  [^ \n]")
    message(STATUS "${pattern}: listed")
  else()
    list(APPEND unmatched "${pattern}")
  endif()
endforeach()
if(unmatched)
  list(JOIN unmatched ", " unmatched)
  message(FATAL_ERROR "no test matches ${unmatched}")
endif()
