# The HotSync runs of the data module are tested against the handheld simulator.
target_link_libraries(test_news PRIVATE kvr_handheld)
