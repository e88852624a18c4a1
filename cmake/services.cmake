# Services every build shares: random numbers, handles, the report stream, clock and folders.
add_library(spritebench_services STATIC
  platform/random.cpp
  platform/text_stream.cpp
  $<IF:$<BOOL:${WIN32}>,platform/system_win32.cpp,platform/system_posix.cpp>)
target_link_libraries(spritebench_services PUBLIC spritebench_includes)
if(WIN32)
  target_link_libraries(spritebench_services PUBLIC winmm)
endif()
