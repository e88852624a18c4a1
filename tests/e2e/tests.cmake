# The real programs, end to end, under the test display: native spritebench-gl, and in the Windows
# cross build both .exe deliverables under Wine.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(SPRITEBENCH_E2E ${CMAKE_CURRENT_LIST_DIR}/run_program.py)

if(WIN32)
  if(NOT CMAKE_CROSSCOMPILING)
    return()
  endif()
  list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " wine_runner)
  foreach(program spritebench-gl spritebench-d3d9)
    add_test(NAME e2e_wine_${program}_full_run
      COMMAND ${Python3_EXECUTABLE} ${SPRITEBENCH_E2E} full $<TARGET_FILE:${program}> --wine "${wine_runner}")
    add_test(NAME e2e_wine_${program}_escape
      COMMAND ${Python3_EXECUTABLE} ${SPRITEBENCH_E2E} escape $<TARGET_FILE:${program}> --wine "${wine_runner}")
    # A CTest emulator would wrap python itself; these tests call the runner on their own.
    set_tests_properties(e2e_wine_${program}_full_run e2e_wine_${program}_escape PROPERTIES
      LABELS "e2e;wine" TIMEOUT 900 RUN_SERIAL TRUE RESOURCE_LOCK x11_keyboard)
    add_test(NAME dist_${program}
      COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/check_dist.py ${CMAKE_BINARY_DIR}/dist/${program}.zip
              ${program} ${CMAKE_OBJDUMP})
    set_tests_properties(dist_${program} PROPERTIES LABELS "unit;wine")
    foreach(row image_missing image_directory image_not_png image_truncated image_empty image_huge_header
                report_directory)
      add_test(NAME e2e_wine_${program}_fault_${row}
        COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/fault_matrix.py $<TARGET_FILE:${program}> ${row}
                --wine "${wine_runner}")
      set_tests_properties(e2e_wine_${program}_fault_${row} PROPERTIES LABELS "e2e;wine" TIMEOUT 300
        ENVIRONMENT "SPRITEBENCH_TESTDATA_DIR=${SPRITEBENCH_TESTDATA_DIR}")
    endforeach()
  endforeach()
  return()
endif()

add_test(NAME e2e_gl_full_run COMMAND ${Python3_EXECUTABLE} ${SPRITEBENCH_E2E} full $<TARGET_FILE:spritebench-gl>)
add_test(NAME e2e_gl_escape COMMAND ${Python3_EXECUTABLE} ${SPRITEBENCH_E2E} escape $<TARGET_FILE:spritebench-gl>)
# Both use the display exclusively: the escape run moves the keyboard focus, and a full run is timed.
set_tests_properties(e2e_gl_full_run e2e_gl_escape PROPERTIES LABELS e2e TIMEOUT 900 RUN_SERIAL TRUE
  RESOURCE_LOCK x11_keyboard)

# Fault matrix: one test per broken thing.
set(SPRITEBENCH_FAULT_ROWS image_missing image_directory image_not_png image_truncated image_empty
  image_huge_header report_directory report_full_device report_fails_after_pass_1 no_display
  display_without_glx display_goes_away killed_in_pass_2)
foreach(row IN LISTS SPRITEBENCH_FAULT_ROWS)
  add_test(NAME e2e_gl_fault_${row}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/fault_matrix.py $<TARGET_FILE:spritebench-gl> ${row})
  set_tests_properties(e2e_gl_fault_${row} PROPERTIES LABELS e2e TIMEOUT 600
    ENVIRONMENT "SPRITEBENCH_TESTDATA_DIR=${SPRITEBENCH_TESTDATA_DIR}")
endforeach()
# Rows that press keys or time a run use the display alone.
set_tests_properties(e2e_gl_fault_report_full_device e2e_gl_fault_report_fails_after_pass_1
  e2e_gl_fault_killed_in_pass_2 PROPERTIES RESOURCE_LOCK x11_keyboard)
