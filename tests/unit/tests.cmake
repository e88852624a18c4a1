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
