# Reading a news file of 20,000 items as the news run does, beside one pass of inih over it.
find_package(PkgConfig REQUIRED)
pkg_check_modules(INIH REQUIRED IMPORTED_TARGET inih)
add_executable(bench_ini ${CMAKE_CURRENT_LIST_DIR}/bench_ini.cpp)
kvr_warnings(bench_ini)
target_link_libraries(bench_ini PRIVATE kvr_core benchmark::benchmark PkgConfig::INIH)
