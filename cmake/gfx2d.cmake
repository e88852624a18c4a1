# The driver-independent 2D layer: quad transform, drawing state, font, images and the overlap test.
add_library(spritebench_gfx2d STATIC
  platform/quad_transform.cpp
  platform/graphics_2d.cpp
  platform/image_overlap.cpp)
target_link_libraries(spritebench_gfx2d PUBLIC spritebench_includes)
