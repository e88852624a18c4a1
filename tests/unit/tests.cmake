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

# Machine facts and child processes. process_probe is the child: built beside the tests, which find it
# next to themselves. The Windows build runs these under Wine and says so to the Wine check.
add_executable(process_probe ${CMAKE_CURRENT_LIST_DIR}/process_probe.cpp)
if(MINGW)
  # wmain: the probe reads its arguments as UTF-16, exactly as the C runtime split them.
  target_link_options(process_probe PRIVATE -municode)
endif()
target_link_libraries(process_probe PRIVATE spritebench_warnings)
add_executable(sysinfo_tests
  ${CMAKE_CURRENT_LIST_DIR}/system_info_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/process_test.cpp)
target_link_libraries(sysinfo_tests PRIVATE spritebench_sysinfo GTest::gtest_main)
add_dependencies(sysinfo_tests process_probe)
if(CMAKE_CROSSCOMPILING AND WIN32)
  set(sysinfo_environment ENVIRONMENT SPRITEBENCH_EXPECT_WINE=1)
endif()
spritebench_gtest(sysinfo_tests PROPERTIES LABELS unit ${sysinfo_environment})

# The renderer a run would use, through the desktop window and driver factory: needs an X display.
# Opening a window moves the keyboard focus, hence the lock shared with the key tests.
add_executable(renderer_query_tests ${CMAKE_CURRENT_LIST_DIR}/renderer_query_test.cpp)
target_link_libraries(renderer_query_tests PRIVATE spritebench_desktop GTest::gtest_main)
spritebench_gtest(renderer_query_tests PROPERTIES LABELS gl RESOURCE_LOCK x11_keyboard)
