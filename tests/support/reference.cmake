# The tests' reference rasteriser (a CPU model of the drawing rules) and its own hand-checked tests.
include_guard(GLOBAL)

add_library(spritebench_reference_rasteriser STATIC
  ${CMAKE_CURRENT_LIST_DIR}/reference_rasteriser.cpp)
target_link_libraries(spritebench_reference_rasteriser PUBLIC spritebench_includes)

add_executable(reference_rasteriser_tests ${CMAKE_CURRENT_LIST_DIR}/reference_rasteriser_test.cpp)
target_link_libraries(reference_rasteriser_tests PRIVATE spritebench_reference_rasteriser GTest::gtest_main)
spritebench_gtest(reference_rasteriser_tests PROPERTIES LABELS unit)
