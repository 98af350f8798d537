# The default site as a user sets it (test_site_setting.py): a build of its own, configured like
# this one but with another -DKVR_SITE_PADRAO, makes the conduit library that this build's host
# program loads for a HotSync against the loopback test server.
include(${CMAKE_SOURCE_DIR}/tests/support/http_server.cmake)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(kvr_site_configure -G ${CMAKE_GENERATOR} -DCMAKE_MAKE_PROGRAM=${CMAKE_MAKE_PROGRAM}
    -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE} -DKVR_SANITIZE=${KVR_SANITIZE}
    -DKVR_WERROR=${KVR_WERROR} -DKVR_BENCHMARKS=OFF)
if(CMAKE_TOOLCHAIN_FILE)
  list(APPEND kvr_site_configure -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE})
else()
  list(APPEND kvr_site_configure -DCMAKE_C_COMPILER=${CMAKE_C_COMPILER}
       -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER})
endif()
if(WIN32)
  set(kvr_site_emulator ${CMAKE_CROSSCOMPILING_EMULATOR})
else()
  set(kvr_site_emulator "")
endif()

add_test(NAME test_site_setting
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/test_site_setting.py
                 --source ${CMAKE_SOURCE_DIR} --build-dir ${CMAKE_CURRENT_BINARY_DIR}/site-build
                 --cmake ${CMAKE_COMMAND} --host $<TARGET_FILE:hotsync>
                 --emulator=${kvr_site_emulator} --configure ${kvr_site_configure})
# Under Wine the host writes the current user's "HotSyncPath" in the registry of the shared
# prefix, as the other host tests do.
set_tests_properties(test_site_setting PROPERTIES TIMEOUT 1200 RESOURCE_LOCK kvr_hotsync_registry
                     ENVIRONMENT "KVR_WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix")
kvr_http_server_fixture(site_setting_server test_site_setting)
