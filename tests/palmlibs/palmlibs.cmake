# The binding tests load the stand-in Palm desktop's libraries, libraries made for the tests and
# the conduit library, each copied into folders the tests lay out. They find them beside the test
# program's folder in the build tree, under these names.
set(KVR_PALMLIBS_FIXTURES_DIR ${CMAKE_BINARY_DIR}/palmlibs-fixtures)
kvr_standin_library(kvr_fixture_lacking_hslog20 FILE hslog20.dll
                    SOURCE fixtures/HotSyncLogLackingName.cpp
                    FOLDER ${KVR_PALMLIBS_FIXTURES_DIR}/lacking)

if(TARGET test_palmlibs)
  get_property(standins GLOBAL PROPERTY KVR_PALM_DESKTOP_LIBRARIES)
  add_dependencies(test_palmlibs kvr_fixture_lacking_hslog20 CondKavoraVuzoz ${standins})
  target_link_libraries(test_palmlibs PRIVATE kvr_palm_desktop)
  file(RELATIVE_PATH desktop ${CMAKE_BINARY_DIR}/bin ${KVR_PALM_DESKTOP_DIR})
  file(RELATIVE_PATH fixtures ${CMAKE_BINARY_DIR}/bin ${KVR_PALMLIBS_FIXTURES_DIR})
  target_compile_definitions(test_palmlibs PRIVATE
    KVR_CONDUIT_FILE_NAME="$<TARGET_FILE_NAME:CondKavoraVuzoz>"
    KVR_PALM_DESKTOP_FOLDER="${desktop}" KVR_PALMLIBS_FIXTURES_FOLDER="${fixtures}")
  # The tests write the current user's "HotSyncPath": on Linux in a registry file of their own,
  # under Wine in the registry of the prefix that every test shares.
  set_property(TEST test_palmlibs APPEND PROPERTY ENVIRONMENT
               "KVR_REGISTRY=${CMAKE_CURRENT_BINARY_DIR}/registry.txt")
  set_property(TEST test_palmlibs APPEND PROPERTY RESOURCE_LOCK kvr_hotsync_registry)
endif()
