# One whole HotSync of the news run: 2 topics of 20,000 items each, downloaded from the loopback
# HTTP server and written into the handheld simulator.
add_executable(bench_hotsync ${CMAKE_CURRENT_LIST_DIR}/bench_hotsync.cpp)
kvr_warnings(bench_hotsync)
target_link_libraries(bench_hotsync PRIVATE kvr_test_support kvr_core kvr_handheld kvr_news_resources
                                            benchmark::benchmark)
target_compile_definitions(bench_hotsync PRIVATE
  KVR_HTTP_SERVER_SCRIPT="${CMAKE_SOURCE_DIR}/tests/support/http_server.py")
