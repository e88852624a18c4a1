# Tests of the Windows platform pieces, run under Wine by the cross build: the Win32 window and its WGL
# context, the Windows services, what only the Direct3D 9 driver has, and the shared rendering scenes
# on the Direct3D 9 and OpenGL-over-WGL drivers. The window and driver tests need an X display
# ($DISPLAY, an Xvfb for tests). Opening a window moves the focus, which clears held keys: they never
# run beside each other or beside the key tests (x11_keyboard).
if(NOT WIN32)
  return()
endif()

add_executable(win32_system_tests ${CMAKE_CURRENT_LIST_DIR}/system_win32_test.cpp)
target_link_libraries(win32_system_tests PRIVATE spritebench_services spritebench_includes GTest::gtest_main)
spritebench_gtest(win32_system_tests PROPERTIES LABELS unit)

add_executable(win32_window_tests ${CMAKE_CURRENT_LIST_DIR}/win32_window_test.cpp)
target_link_libraries(win32_window_tests PRIVATE spritebench_win32 spritebench_includes GTest::gtest_main)
spritebench_gtest(win32_window_tests PROPERTIES LABELS gl RESOURCE_LOCK x11_keyboard)

add_executable(d3d9_driver_tests ${CMAKE_CURRENT_LIST_DIR}/d3d9_driver_test.cpp)
target_link_libraries(d3d9_driver_tests PRIVATE spritebench_d3d9 spritebench_win32 spritebench_includes GTest::gtest_main)
spritebench_gtest(d3d9_driver_tests PROPERTIES LABELS gl RESOURCE_LOCK x11_keyboard)

# The shared rendering scenes against the reference rasteriser, once per Windows driver. The OpenGL
# back end is the same code as on Linux, on a WGL context.
include(${CMAKE_SOURCE_DIR}/tests/render/render.cmake)
spritebench_add_render_tests(render_tests_d3d9
  DRIVER ${CMAKE_SOURCE_DIR}/tests/render/driver_under_test_d3d9.cpp
  LIBRARIES spritebench_win32 spritebench_d3d9
  LABEL gl RESOURCE_LOCK x11_keyboard)
if(TARGET spritebench_gl)
  spritebench_add_render_tests(render_tests_wgl
    DRIVER ${CMAKE_SOURCE_DIR}/tests/render/driver_under_test_gl.cpp
    LIBRARIES spritebench_win32 spritebench_gl
    LABEL gl RESOURCE_LOCK x11_keyboard)
endif()

# The whole way to the screen and back, checked from the X side: a screenshot of the presented frame
# and keys typed on the X server. Needs Wine, so only in the cross build.
if(TARGET spritebench_gl AND CMAKE_CROSSCOMPILING)
  add_executable(show_frame ${CMAKE_CURRENT_LIST_DIR}/show_frame.cpp)
  target_link_libraries(show_frame PRIVATE spritebench_d3d9 spritebench_gl spritebench_win32 spritebench_includes)
  foreach(driver gl d3d9)
    add_test(NAME wine_on_screen_${driver}
             COMMAND ${CMAKE_CURRENT_LIST_DIR}/on_screen_test.sh ${CMAKE_SOURCE_DIR}/tests/wine/run_under_wine.sh
                     ${SPRITEBENCH_WINEPREFIX} $<TARGET_FILE:show_frame> ${driver})
    set_tests_properties(wine_on_screen_${driver} PROPERTIES LABELS gl RESOURCE_LOCK x11_keyboard TIMEOUT 120)
  endforeach()
endif()

# Direct3D 9 against OpenGL over WGL on benchmark-like frames of the real sprite image and text.
if(TARGET spritebench_gl AND TARGET spritebench_gfx2d AND TARGET spritebench_png)
  add_executable(windows_drivers_agree_tests ${CMAKE_CURRENT_LIST_DIR}/drivers_agree_test.cpp)
  target_link_libraries(windows_drivers_agree_tests PRIVATE spritebench_d3d9 spritebench_gl spritebench_win32
                        spritebench_gfx2d spritebench_png spritebench_services spritebench_includes GTest::gtest_main)
  target_compile_definitions(windows_drivers_agree_tests PRIVATE SPRITEBENCH_ASSETS_DIR="${CMAKE_SOURCE_DIR}/assets")
  spritebench_gtest(windows_drivers_agree_tests PROPERTIES LABELS gl RESOURCE_LOCK x11_keyboard)
endif()
