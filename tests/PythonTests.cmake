# The Python test scripts import the modules they share (testing.py, xsession.py,
# window_facts.py, the browser drivers, wine_session.py...) from tests/support/python/:
# CTest puts that folder on the import path of each, and of nothing else. Included by
# tests/, tests/web/ (the web build's tests) and tests/win/e2e/ (the Windows build's);
# scripts/bench.sh and the scripts run by hand name the same folder.
set(PUISSANCE_PYTHON_MODULES ${CMAKE_CURRENT_LIST_DIR}/support/python)

# Gives the tests named the shared modules' folder on PYTHONPATH, after whatever
# environment changes they have.
function(puissance_python_tests)
  set_property(TEST ${ARGN} APPEND PROPERTY ENVIRONMENT_MODIFICATION
    "PYTHONPATH=path_list_prepend:${PUISSANCE_PYTHON_MODULES}")
endfunction()
