# The Windows host program by hand, through scripts/hotsync-wine, in a Wine prefix of its own and
# on a virtual display of its own, with the conduit of the package (package.cmake).
if(WIN32)
  add_test(NAME test_hotsync_wine
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/test_hotsync_wine.py
                   --script ${CMAKE_SOURCE_DIR}/scripts/hotsync-wine --build ${CMAKE_BINARY_DIR}
                   --conduit ${KVR_PACKAGE_DIR}/CondKavoraVuzoz.dll
                   --emulator ${CMAKE_CROSSCOMPILING_EMULATOR}
                   --work ${CMAKE_CURRENT_BINARY_DIR}/hotsync-wine)
  set_tests_properties(test_hotsync_wine PROPERTIES TIMEOUT 600 FIXTURES_REQUIRED kvr_package)
endif()
