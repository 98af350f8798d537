# The Windows package, CondKavoraVuzoz-<version>-win32.zip (`cmake --build build/win32 --target
# package`): the conduit library stripped of its debugging data, the install note for a Windows
# desktop and the licence notes of the run-time libraries linked into it. The texts are UTF-8
# with a byte-order mark and CR LF line ends, as Notepad reads them on any Windows.

# Debian's copyright files of the tool chain's run-time libraries, as they are installed.
set(KVR_LICENCE_FILES
    "mingw-w64.txt=/usr/share/doc/mingw-w64-i686-dev/copyright"
    "gcc-runtime.txt=/usr/share/doc/gcc-mingw-w64-base/copyright"
    "GPL-3.txt=/usr/share/common-licenses/GPL-3")

set(kvr_package_texts ${CMAKE_BINARY_DIR}/package-texts)
string(ASCII 239 187 191 kvr_bom)
# kvr_package_text(source destination): the note `source`, its @VARIABLES@ filled in.
function(kvr_package_text source destination)
  configure_file(${source} ${kvr_package_texts}/${destination}.lf @ONLY NEWLINE_STYLE LF)
  file(READ ${kvr_package_texts}/${destination}.lf text)
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${kvr_package_texts}/${destination} "${kvr_bom}${text}")
endfunction()
kvr_package_text(${CMAKE_CURRENT_LIST_DIR}/package/INSTALL.txt INSTALL.txt)
kvr_package_text(${CMAKE_CURRENT_LIST_DIR}/package/LICENCES.txt README.txt)

install(TARGETS CondKavoraVuzoz RUNTIME DESTINATION .)
install(FILES ${kvr_package_texts}/INSTALL.txt DESTINATION .)
install(FILES ${kvr_package_texts}/README.txt DESTINATION licences)
foreach(entry ${KVR_LICENCE_FILES})
  string(REPLACE "=" ";" entry "${entry}")
  list(GET entry 0 name)
  list(GET entry 1 file)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "${file} is missing: the package carries it (scripts/setup.sh installs "
                        "the packages that hold it)")
  endif()
  install(FILES ${file} DESTINATION licences RENAME ${name})
endforeach()

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME CondKavoraVuzoz)
set(CPACK_PACKAGE_VERSION ${KVR_VERSION})
set(kvr_package_name CondKavoraVuzoz-${KVR_VERSION}-win32)
set(CPACK_PACKAGE_FILE_NAME ${kvr_package_name})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Conduit Kavoranda Móvel")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
include(CPack)

# Where the tests find the package and what it holds, once the test `package` has made it.
set(KVR_PACKAGE_ZIP ${CMAKE_BINARY_DIR}/${kvr_package_name}.zip)
set(KVR_PACKAGE_DIR ${CMAKE_BINARY_DIR}/package-unpacked/${kvr_package_name})
