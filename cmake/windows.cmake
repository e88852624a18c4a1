# Windows pieces: the Win32 window with its WGL context, the Direct3D 9 driver and the OpenGL driver
# over WGL. Cross builds also get GoogleTest from source and run their test programs under Wine.
add_library(spritebench_win32 STATIC platform/win32_window.cpp)
target_link_libraries(spritebench_win32 PUBLIC spritebench_includes user32 gdi32 opengl32)

add_library(spritebench_d3d9 STATIC platform/d3d9_driver.cpp)
target_link_libraries(spritebench_d3d9 PUBLIC spritebench_includes d3d9)

if(EXISTS ${CMAKE_SOURCE_DIR}/platform/gl_driver.cpp)
  add_library(spritebench_gl STATIC platform/gl_driver.cpp platform/gl_api.cpp platform/gl_dual_source_blend.cpp)
  target_link_libraries(spritebench_gl PUBLIC spritebench_includes opengl32)
endif()

if(SPRITEBENCH_TESTS AND CMAKE_CROSSCOMPILING)
  # No GoogleTest for the target system is installed; Debian's googletest package carries its
  # sources. OVERRIDE_FIND_PACKAGE makes the tests' find_package(GTest) take this build.
  set(SPRITEBENCH_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources for the cross build")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  include(FetchContent)
  FetchContent_Declare(GTest SOURCE_DIR ${SPRITEBENCH_GOOGLETEST_SOURCE_DIR} OVERRIDE_FIND_PACKAGE)
  FetchContent_MakeAvailable(GTest)

  # Test programs run through Wine, in a prefix that belongs to this build.
  set(SPRITEBENCH_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/tests/wine/run_under_wine.sh --prefix ${SPRITEBENCH_WINEPREFIX})
  # The prefix is made at build time (about 15 s, once), so that no test's discovery pays for it.
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/wineprefix.stamp
                     COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} --prepare
                     COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/wineprefix.stamp
                     DEPENDS ${CMAKE_SOURCE_DIR}/tests/wine/run_under_wine.sh
                     COMMENT "Preparing the Wine prefix for the tests")
  add_custom_target(spritebench_wineprefix ALL DEPENDS ${CMAKE_BINARY_DIR}/wineprefix.stamp)
  # Every test of this build runs under Wine, whatever its own area labels it.
  set_property(DIRECTORY APPEND PROPERTY LABELS wine)
endif()
