# The Windows package as it ships. The test `package` makes it as the `package` target does and
# unpacks it; the export table, the package's contents, the library's version resource and its
# registration through regsvr32 are checked on what it holds, and the end-to-end HotSync
# (kavoranda_hotsync.cmake) runs the conduit from it.
if(WIN32)
  add_test(NAME package
           COMMAND ${CMAKE_COMMAND} -DCPACK=${CMAKE_CPACK_COMMAND} -DBUILD=${CMAKE_BINARY_DIR}
                   -DPACKAGE=${KVR_PACKAGE_ZIP} -DUNPACKED=${CMAKE_BINARY_DIR}/package-unpacked
                   -P ${CMAKE_SOURCE_DIR}/cmake/MakePackage.cmake)
  set_tests_properties(package PROPERTIES FIXTURES_SETUP kvr_package TIMEOUT 300)

  # The export table as the host sees it: names and ordinals of the .def file, and nothing of
  # the compiler's runtime imported.
  find_program(KVR_OBJDUMP NAMES i686-w64-mingw32-objdump REQUIRED)
  add_test(NAME conduit_exports
           COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${KVR_OBJDUMP}
                   -DLIBRARY=${KVR_PACKAGE_DIR}/CondKavoraVuzoz.dll
                   -DDEF=${CMAKE_SOURCE_DIR}/conduit/CondKavoraVuzoz.def
                   -P ${CMAKE_SOURCE_DIR}/cmake/CheckExports.cmake)

  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_test(NAME test_package
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/test_package.py
                   --zip ${KVR_PACKAGE_ZIP} --unpacked ${KVR_PACKAGE_DIR}
                   --windres ${CMAKE_RC_COMPILER} --objdump ${KVR_OBJDUMP}
                   --host $<TARGET_FILE:hotsync> --emulator ${CMAKE_CROSSCOMPILING_EMULATOR})
  set_tests_properties(conduit_exports test_package PROPERTIES FIXTURES_REQUIRED kvr_package)
  # Registration writes the current user's "HotSyncPath" in the registry of the prefix that the
  # tests share.
  set_tests_properties(test_package PROPERTIES TIMEOUT 600 RESOURCE_LOCK kvr_hotsync_registry
                       ENVIRONMENT "KVR_WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix")
endif()
