# The news tests download from the loopback HTTP server.
include(${CMAKE_SOURCE_DIR}/tests/support/http_server.cmake)
if(TEST test_news)
  kvr_http_server_fixture(news_http_server test_news)
endif()
