# The conduit library itself through the host program, as its users run it (natively, or under
# Wine for the Windows target), against the news site of examples/ on the loopback server; and
# the main-job script scripts/demo.sh, run twice on this build folder.
include(${CMAKE_SOURCE_DIR}/tests/support/http_server.cmake)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
if(WIN32)
  set(kvr_emulator ${CMAKE_CROSSCOMPILING_EMULATOR})
  set(kvr_demo_target --windows)
  # What ships: the library of the package (package.cmake).
  set(kvr_conduit ${KVR_PACKAGE_DIR}/CondKavoraVuzoz.dll)
else()
  set(kvr_emulator "")
  set(kvr_demo_target "")
  set(kvr_conduit $<TARGET_FILE:CondKavoraVuzoz>)
endif()

add_test(NAME test_kavoranda_hotsync
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/test_kavoranda_hotsync.py
                 --host $<TARGET_FILE:hotsync> --emulator=${kvr_emulator}
                 --conduit ${kvr_conduit} --source ${CMAKE_SOURCE_DIR})

# The demo takes this build folder as it stands and works in a folder of the test's own.
add_test(NAME test_demo
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/test_demo.py
                 --script ${CMAKE_SOURCE_DIR}/scripts/demo.sh --build ${CMAKE_BINARY_DIR}
                 --work ${CMAKE_CURRENT_BINARY_DIR}/demo ${kvr_demo_target})

# Under Wine the end-to-end test writes the current user's "HotSyncPath" in the registry of the
# prefix that every test shares (natively it keeps a registry file of its own); the demo keeps a
# registry of its own in its work folder on both targets.
set_tests_properties(test_kavoranda_hotsync PROPERTIES
                     TIMEOUT 600 RESOURCE_LOCK kvr_hotsync_registry
                     ENVIRONMENT "KVR_WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix")
set_tests_properties(test_demo PROPERTIES TIMEOUT 900)
kvr_http_server_fixture(kavoranda_site test_kavoranda_hotsync)
if(WIN32)
  set_property(TEST test_kavoranda_hotsync APPEND PROPERTY FIXTURES_REQUIRED kvr_package)
endif()
