# The real programs, end to end, under the test display.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
if(NOT WIN32)
  add_test(NAME e2e_gl_full_run
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/run_program.py full $<TARGET_FILE:spritebench-gl>)
  add_test(NAME e2e_gl_escape
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/run_program.py escape $<TARGET_FILE:spritebench-gl>)
  # Both use the display exclusively: the escape run moves the keyboard focus, and a full run is timed.
  set_tests_properties(e2e_gl_full_run e2e_gl_escape PROPERTIES LABELS e2e TIMEOUT 900 RUN_SERIAL TRUE
    RESOURCE_LOCK x11_keyboard)
endif()
