# The loopback HTTP server of the tests (http_server.py) as a ctest fixture.
#
#   kvr_http_server_fixture(FIXTURE TEST...)
#
# adds the tests FIXTURE_start and FIXTURE_stop that start the server before the given test
# programs and stop it after them, and hands each program the server's state folder in the
# environment variable KVR_HTTP_SERVER_DIR (tests/support/HttpTestServer.h reads it). The server
# serves the folder "root" of the state folder, which the tests may fill.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

function(kvr_http_server_fixture fixture)
  set(state ${CMAKE_CURRENT_BINARY_DIR}/${fixture})
  set(script ${CMAKE_SOURCE_DIR}/tests/support/http_server.py)
  add_test(NAME ${fixture}_start COMMAND ${Python3_EXECUTABLE} ${script} start --state ${state})
  add_test(NAME ${fixture}_stop COMMAND ${Python3_EXECUTABLE} ${script} stop --state ${state})
  set_tests_properties(${fixture}_start PROPERTIES FIXTURES_SETUP ${fixture} TIMEOUT 60)
  set_tests_properties(${fixture}_stop PROPERTIES FIXTURES_CLEANUP ${fixture} TIMEOUT 60)
  foreach(test ${ARGN})
    set_property(TEST ${test} APPEND PROPERTY FIXTURES_REQUIRED ${fixture})
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "KVR_HTTP_SERVER_DIR=${state}")
  endforeach()
endfunction()
