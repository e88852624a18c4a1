# Linux graphics: the OpenGL driver (shared with the WGL window on Windows) and the X11 window with GLX.
set(OpenGL_GL_PREFERENCE GLVND)
find_package(OpenGL REQUIRED COMPONENTS OpenGL GLX)
find_package(X11 REQUIRED)

add_library(spritebench_gl STATIC
  platform/gl_api.cpp
  platform/gl_driver.cpp
  platform/gl_dual_source_blend.cpp)
target_link_libraries(spritebench_gl PUBLIC spritebench_includes OpenGL::GL)

add_library(spritebench_x11 STATIC
  platform/x11_window.cpp)
target_link_libraries(spritebench_x11 PUBLIC spritebench_includes spritebench_gl OpenGL::GLX X11::X11)
