# The record codec on the news record, and a whole table written and read back through the
# handheld simulator.
add_executable(bench_tables ${CMAKE_CURRENT_LIST_DIR}/bench_tables.cpp)
kvr_warnings(bench_tables)
target_link_libraries(bench_tables PRIVATE kvr_core kvr_handheld benchmark::benchmark
                                           benchmark::benchmark_main)
