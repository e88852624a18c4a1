# Services every build shares: random numbers, handles, the report stream, clock and folders.
add_library(spritebench_services STATIC
  platform/random.cpp
  platform/text_stream.cpp
  $<IF:$<BOOL:${WIN32}>,platform/system_win32.cpp,platform/system_posix.cpp>)
target_link_libraries(spritebench_services PUBLIC spritebench_includes)
if(WIN32)
  target_link_libraries(spritebench_services PUBLIC winmm)
endif()

# What the results companion asks of the system: machine facts and child processes, per OS.
add_library(spritebench_sysinfo STATIC
  $<IF:$<BOOL:${WIN32}>,platform/system_info_win32.cpp,platform/system_info_posix.cpp>
  $<IF:$<BOOL:${WIN32}>,platform/process_win32.cpp,platform/process_posix.cpp>)
target_link_libraries(spritebench_sysinfo PUBLIC spritebench_includes)
if(WIN32)
  target_link_libraries(spritebench_sysinfo PUBLIC advapi32)
endif()
