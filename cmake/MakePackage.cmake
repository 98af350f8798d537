# Makes the Windows package as the `package` target does and unpacks it, so that tests run against
# what ships. Usage: cmake -DCPACK=... -DBUILD=<build folder> -DPACKAGE=<zip> -DUNPACKED=<folder>
#                          -P MakePackage.cmake
execute_process(COMMAND ${CPACK} --config ${BUILD}/CPackConfig.cmake WORKING_DIRECTORY ${BUILD}
                RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT EXISTS ${PACKAGE})
  message(FATAL_ERROR "cpack did not make ${PACKAGE}")
endif()
file(REMOVE_RECURSE ${UNPACKED})
file(ARCHIVE_EXTRACT INPUT ${PACKAGE} DESTINATION ${UNPACKED})
message(STATUS "${PACKAGE} unpacked in ${UNPACKED}")
