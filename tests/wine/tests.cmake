# Tests of the Windows platform pieces, run under Wine by the cross build: the Win32 window and its WGL
# context, the Windows services, and the Direct3D 9 and OpenGL-over-WGL drivers' pixels. The window
# and driver tests need an X display ($DISPLAY, an Xvfb for tests) and share it one program at a time.
if(NOT WIN32)
  return()
endif()

add_executable(win32_system_tests ${CMAKE_CURRENT_LIST_DIR}/system_win32_test.cpp)
target_link_libraries(win32_system_tests PRIVATE spritebench_services spritebench_includes GTest::gtest_main)
gtest_discover_tests(win32_system_tests PROPERTIES LABELS "unit;wine")

add_executable(win32_window_tests ${CMAKE_CURRENT_LIST_DIR}/win32_window_test.cpp)
target_link_libraries(win32_window_tests PRIVATE spritebench_win32 spritebench_includes GTest::gtest_main)
gtest_discover_tests(win32_window_tests PROPERTIES LABELS "gl;wine" RESOURCE_LOCK display)

add_executable(d3d9_driver_tests ${CMAKE_CURRENT_LIST_DIR}/d3d9_driver_test.cpp)
target_link_libraries(d3d9_driver_tests PRIVATE spritebench_d3d9 spritebench_win32 spritebench_includes GTest::gtest_main)
gtest_discover_tests(d3d9_driver_tests PROPERTIES LABELS "gl;wine" RESOURCE_LOCK display)

if(TARGET spritebench_gl)
  add_executable(windows_driver_pixel_tests ${CMAKE_CURRENT_LIST_DIR}/driver_pixels_test.cpp)
  target_link_libraries(windows_driver_pixel_tests PRIVATE spritebench_d3d9 spritebench_gl spritebench_win32
                        spritebench_includes GTest::gtest_main)
  gtest_discover_tests(windows_driver_pixel_tests PROPERTIES LABELS "gl;wine" RESOURCE_LOCK display)
endif()
