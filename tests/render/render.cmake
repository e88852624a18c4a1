# The driver-agnostic rendering scenes. Each back end builds them once with its own
# driver_under_test_<back end>.cpp:
#   spritebench_add_render_tests(<target> DRIVER <source> LIBRARIES <libs...> LABEL <label>
#                                [RESOURCE_LOCK <name>])
include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/../support/reference.cmake)

set(SPRITEBENCH_RENDER_SCENE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/render_scene_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render_arithmetic_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scene_support.cpp
  ${CMAKE_CURRENT_LIST_DIR}/driver_under_test.cpp)

function(spritebench_add_render_tests target)
  cmake_parse_arguments(ARG "" "DRIVER;LABEL;RESOURCE_LOCK" "LIBRARIES" ${ARGN})
  add_executable(${target} ${SPRITEBENCH_RENDER_SCENE_SOURCES} ${ARG_DRIVER})
  target_link_libraries(${target} PRIVATE spritebench_reference_rasteriser ${ARG_LIBRARIES} GTest::gtest_main)
  # The text scene needs the 2D layer and is built whenever that layer is.
  if(TARGET spritebench_gfx2d)
    target_sources(${target} PRIVATE ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/render_text_test.cpp)
    target_link_libraries(${target} PRIVATE spritebench_gfx2d)
  endif()
  set(lock)
  if(ARG_RESOURCE_LOCK)
    set(lock RESOURCE_LOCK ${ARG_RESOURCE_LOCK})
  endif()
  spritebench_gtest(${target} PROPERTIES LABELS ${ARG_LABEL} ${lock})
endfunction()
