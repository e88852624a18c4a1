# The sprite image loader: PNG files decoded with libpng into 8-bit RGBA.
find_package(PNG REQUIRED)
add_library(spritebench_png STATIC platform/png_loader.cpp)
target_link_libraries(spritebench_png PUBLIC spritebench_includes PRIVATE PNG::PNG)
if(MSVC)
  # C4611 flags every setjmp in C++; the loader's setjmp frames hold no object with a destructor,
  # which is what makes libpng's longjmp safe there. C4996 objects to plain fopen, which the
  # loader uses on purpose so the same code builds everywhere.
  target_compile_options(spritebench_png PRIVATE /wd4611)
  target_compile_definitions(spritebench_png PRIVATE _CRT_SECURE_NO_WARNINGS)
endif()
