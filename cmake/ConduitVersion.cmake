# The conduit's version, "MAJOR.MINOR", as the data module's stored form gives it to the conduit
# component (its ConduitVersion): the project, the package and the library's version resource take
# it from there, so that the version a host asks of the library and the one Windows shows of the
# file cannot differ.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../news/DataModule.cpp kvr_version_line
     REGEX "\"ConduitVersion\", \"[0-9]+\\.[0-9]+\"")
if(NOT kvr_version_line MATCHES "\"ConduitVersion\", \"([0-9]+)\\.([0-9]+)\"")
  message(FATAL_ERROR "news/DataModule.cpp gives the conduit component no ConduitVersion")
endif()
set(KVR_VERSION_MAJOR ${CMAKE_MATCH_1})
set(KVR_VERSION_MINOR ${CMAKE_MATCH_2})
set(KVR_VERSION ${KVR_VERSION_MAJOR}.${KVR_VERSION_MINOR})
