# The brute-force overlap reference, shared by the overlap tests and the microbenchmarks (which are
# built without the tests too).
include_guard(GLOBAL)

add_library(spritebench_overlap_reference STATIC ${CMAKE_CURRENT_LIST_DIR}/overlap_reference.cpp)
target_link_libraries(spritebench_overlap_reference PUBLIC spritebench_gfx2d)
