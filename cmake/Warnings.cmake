# Warning set of every target of the project's own code.
function(kvr_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                           -Wold-style-cast -Wcast-align -Woverloaded-virtual
                                           -Wconversion -Wsign-conversion -Wnull-dereference)
  if(KVR_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# One test executable per folder of tests: under Wine a process start costs seconds, so ctest
# runs each executable once with all its cases.
function(kvr_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  kvr_warnings(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} gtest gtest_main gmock)
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES TIMEOUT 900
                       ENVIRONMENT "KVR_WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix")
endfunction()

# The test program of one folder of tests: every *.cpp of the folder, linked with LIBS, and the
# further set-up of the folder (servers, data, extra libraries) from its *.cmake files.
macro(kvr_test_folder name)
  file(GLOB _kvr_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(_kvr_sources)
    kvr_add_test(${name} SOURCES ${_kvr_sources} ${ARGN})
  endif()
  file(GLOB _kvr_fragments CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cmake)
  foreach(_kvr_fragment ${_kvr_fragments})
    include(${_kvr_fragment})
  endforeach()
endmacro()
