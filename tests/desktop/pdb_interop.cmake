# The interoperability check of the simulator's .pdb files with Debian's Palm::PDB (libpalm-perl):
# a program of the target writes and reads databases through the simulator, the Perl side reads
# and writes them too, and the two must agree. The program links the simulator alone, which also
# shows that kvr_handheld needs nothing of the conduit's units.
add_executable(pdb_interop ${CMAKE_CURRENT_LIST_DIR}/interop/pdb_interop.cpp)
kvr_warnings(pdb_interop)
target_link_libraries(pdb_interop PRIVATE kvr_handheld)

add_test(NAME pdb_interop
         COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/interop/pdb_interop.sh $<TARGET_FILE:pdb_interop>
                 ${CMAKE_CURRENT_LIST_DIR}/interop/pdb_interop.pl
                 ${CMAKE_CURRENT_BINARY_DIR}/pdb_interop_work)
set_tests_properties(pdb_interop PROPERTIES TIMEOUT 300
  ENVIRONMENT "KVR_EMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR};KVR_WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix")
