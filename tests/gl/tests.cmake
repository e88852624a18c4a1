# OpenGL driver, X11 window and rendering tests. Label gl: they need an X display (DISPLAY set,
# e.g. through tests/xvfb_run.sh); the unit-labelled ones here need none.
include(${CMAKE_CURRENT_LIST_DIR}/../render/render.cmake)

if(WIN32 OR NOT TARGET spritebench_x11)
  return()
endif()

add_executable(gl_api_tests ${CMAKE_CURRENT_LIST_DIR}/gl_api_test.cpp
                            ${CMAKE_CURRENT_LIST_DIR}/gl_dual_source_weights_test.cpp)
target_link_libraries(gl_api_tests PRIVATE spritebench_gl GTest::gtest_main)
spritebench_gtest(gl_api_tests PROPERTIES LABELS unit)

spritebench_add_render_tests(render_tests
  DRIVER ${CMAKE_CURRENT_LIST_DIR}/../render/driver_under_test_gl.cpp
  LIBRARIES spritebench_x11 spritebench_gl
  LABEL gl)

# The same scenes once more on the driver's state-switching path (the default build above takes the
# dual-source path where the context offers it). Prefixed so the two sets keep distinct test names.
add_executable(render_tests_state_switching ${SPRITEBENCH_RENDER_SCENE_SOURCES}
  ${CMAKE_CURRENT_LIST_DIR}/../render/render_text_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/driver_under_test_gl_state_switching.cpp)
target_link_libraries(render_tests_state_switching PRIVATE spritebench_reference_rasteriser spritebench_gfx2d
  spritebench_x11 spritebench_gl GTest::gtest_main)
spritebench_gtest(render_tests_state_switching TEST_PREFIX "StateSwitching." PROPERTIES LABELS gl)

add_executable(gl_driver_tests ${CMAKE_CURRENT_LIST_DIR}/gl_driver_state_test.cpp)
target_link_libraries(gl_driver_tests PRIVATE spritebench_x11 spritebench_gl GTest::gtest_main)
spritebench_gtest(gl_driver_tests PROPERTIES LABELS gl)

add_executable(gl_dual_source_tests ${CMAKE_CURRENT_LIST_DIR}/gl_dual_source_state_test.cpp)
target_link_libraries(gl_dual_source_tests PRIVATE spritebench_x11 spritebench_gl GTest::gtest_main)
spritebench_gtest(gl_dual_source_tests PROPERTIES LABELS gl)

add_executable(window_tests ${CMAKE_CURRENT_LIST_DIR}/../window/x11_window_test.cpp)
target_link_libraries(window_tests PRIVATE spritebench_x11 X11::Xtst GTest::gtest_main)
# They move the keyboard focus and press keys through the X server: never two at a time on one
# display (ctest -j), nor beside anything else that does (lock name x11_keyboard).
spritebench_gtest(window_tests PROPERTIES LABELS gl RESOURCE_LOCK x11_keyboard)
