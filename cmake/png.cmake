# The sprite image loader: PNG files decoded with libpng into 8-bit RGBA.
find_package(PNG REQUIRED)
add_library(spritebench_png STATIC platform/png_loader.cpp)
target_link_libraries(spritebench_png PUBLIC spritebench_includes PRIVATE PNG::PNG)
