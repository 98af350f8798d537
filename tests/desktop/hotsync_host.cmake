# The host program's tests: they run `hotsync` as a user does (natively, or under Wine for the
# Windows target) against two conduit libraries made for the tests, and check the desktop's files
# and the handheld's .pdb files.
set(KVR_HOST_FIXTURES_DIR ${CMAKE_BINARY_DIR}/desktop-fixtures)
foreach(conduit "TST1;3" "TST2;1")
  list(GET conduit 0 creator)
  list(GET conduit 1 priority)
  set(target kvr_test_conduit_${creator})
  add_library(${target} SHARED testconduit/TestConduit.cpp)
  kvr_warnings(${target})
  target_link_libraries(${target} PRIVATE kvr_core_objects kvr_rtl
                                          "$<LINK_LIBRARY:WHOLE_ARCHIVE,kvr_library_entry>")
  target_compile_definitions(${target} PRIVATE KVR_TEST_CREATOR="${creator}"
                                               KVR_TEST_PRIORITY="${priority}")
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME TestConduit${creator}
                        LIBRARY_OUTPUT_DIRECTORY ${KVR_HOST_FIXTURES_DIR}
                        RUNTIME_OUTPUT_DIRECTORY ${KVR_HOST_FIXTURES_DIR})
  if(WIN32)
    target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/conduit/CondKavoraVuzoz.def)
  else()
    set_target_properties(${target} PROPERTIES SUFFIX ".so")
  endif()
  list(APPEND test_conduits $<TARGET_FILE:${target}>)
  list(APPEND test_conduit_targets ${target})
endforeach()

find_package(Python3 REQUIRED COMPONENTS Interpreter)
if(WIN32)
  set(emulator ${CMAKE_CROSSCOMPILING_EMULATOR})
else()
  set(emulator "")
endif()
add_test(NAME test_hotsync_host
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/test_hotsync_host.py
                 --host $<TARGET_FILE:hotsync> --emulator=${emulator}
                 --conduits ${test_conduits})
set_tests_properties(test_hotsync_host PROPERTIES TIMEOUT 600 RESOURCE_LOCK kvr_hotsync_registry
                     ENVIRONMENT "KVR_WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix")
add_custom_target(kvr_host_test_fixtures ALL DEPENDS ${test_conduit_targets})
