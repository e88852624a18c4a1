# Unit tests of the 2D layer against the recording driver, and of the overlap test against the
# brute-force reference; no display needed.
include(${CMAKE_CURRENT_LIST_DIR}/../support/overlap_reference.cmake)

add_executable(gfx2d_tests
  ${CMAKE_CURRENT_LIST_DIR}/quad_transform_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/graphics_2d_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/font_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/image_overlap_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/overlap_agreement_test.cpp)
target_link_libraries(gfx2d_tests PRIVATE spritebench_gfx2d spritebench_overlap_reference spritebench_services
  GTest::gtest_main)
spritebench_gtest(gfx2d_tests PROPERTIES LABELS unit)
