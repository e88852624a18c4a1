# Body and services on the recording platform: no display needed.
add_executable(unit_tests
  ${CMAKE_CURRENT_LIST_DIR}/stage_controller_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sprite_workload_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/status_overlay_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/results_report_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/whole_run_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/services_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/doubles/recording_platform.cpp
  ${CMAKE_SOURCE_DIR}/tests/doubles/counting_busy_loop.cpp)
target_link_libraries(unit_tests PRIVATE spritebench_body spritebench_services GTest::gtest_main)
spritebench_gtest(unit_tests PROPERTIES LABELS unit)

# The production busy loop (unit_tests links the counting stand-in in its place): its iteration count,
# and in each program as built, that the optimiser left the nested loop in place.
add_executable(busy_loop_test ${CMAKE_CURRENT_LIST_DIR}/busy_loop_test.cpp)
target_link_libraries(busy_loop_test PRIVATE spritebench_busy_loop GTest::gtest_main)
spritebench_gtest(busy_loop_test PROPERTIES LABELS unit)

find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(busy_loop_programs spritebench-gl)
if(WIN32)
  list(APPEND busy_loop_programs spritebench-d3d9)
endif()
foreach(program ${busy_loop_programs})
  add_test(NAME busy_loop_machine_code_${program}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/busy_loop_machine_code.py ${CMAKE_OBJDUMP}
            $<TARGET_FILE:${program}>)
  set_tests_properties(busy_loop_machine_code_${program} PROPERTIES LABELS unit)
endforeach()
