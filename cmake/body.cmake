# The benchmark body: runs on any Platform implementation. The busy loop is a library of its own so
# that the whole-run unit test can link a counting stand-in instead of spending minutes in it.
add_library(spritebench_body STATIC
  bench/benchmark.cpp
  bench/stage_controller.cpp
  bench/sprite_workload.cpp
  bench/status_overlay.cpp
  bench/results_report.cpp)
target_link_libraries(spritebench_body PUBLIC spritebench_includes)

add_library(spritebench_busy_loop STATIC bench/busy_loop.cpp)
target_link_libraries(spritebench_busy_loop PUBLIC spritebench_includes)
