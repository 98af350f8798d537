# The wait window's tests build the window, picture and all.
target_link_libraries(test_news PRIVATE kvr_news_resources)
