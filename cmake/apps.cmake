# The desktop platform (window + driver + 2D layer + services) and the deliverables built on it.
if(WIN32)
  add_library(spritebench_desktop STATIC platform/desktop_platform.cpp platform/driver_factory_win32.cpp
                                         platform/renderer_query.cpp)
  target_link_libraries(spritebench_desktop PUBLIC spritebench_win32 spritebench_gl spritebench_d3d9)
else()
  add_library(spritebench_desktop STATIC platform/desktop_platform.cpp platform/driver_factory_posix.cpp
                                         platform/renderer_query.cpp)
  target_link_libraries(spritebench_desktop PUBLIC spritebench_x11 spritebench_gl)
endif()
target_link_libraries(spritebench_desktop PUBLIC spritebench_gfx2d spritebench_png spritebench_services)

add_library(spritebench_program STATIC apps/run_program.cpp)
target_link_libraries(spritebench_program PUBLIC spritebench_desktop spritebench_body spritebench_busy_loop)

set(SPRITEBENCH_SPRITE ${CMAKE_SOURCE_DIR}/assets/QPlatTrans.png)

function(spritebench_program name source)
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE spritebench_program)
  # The program looks for its sprite beside itself.
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${SPRITEBENCH_SPRITE} $<TARGET_FILE_DIR:${name}>/QPlatTrans.png
    VERBATIM)
endfunction()

spritebench_program(spritebench-gl apps/spritebench_gl.cpp)
if(WIN32)
  spritebench_program(spritebench-d3d9 apps/spritebench_d3d9.cpp)
endif()

# dist: one zip per Windows deliverable with the sprite, the results companion (results/) and a short
# README, ready to unpack and run.
if(WIN32)
  set(SPRITEBENCH_DIST_DIR ${CMAKE_BINARY_DIR}/dist)
  set(dist_outputs)
  foreach(program spritebench-gl spritebench-d3d9)
    set(stage ${SPRITEBENCH_DIST_DIR}/${program})
    set(zip ${SPRITEBENCH_DIST_DIR}/${program}.zip)
    add_custom_command(OUTPUT ${zip}
      COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}
      COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${program}> ${stage}/
      COMMAND ${CMAKE_STRIP} ${stage}/$<TARGET_FILE_NAME:${program}>
      COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:spritebench-results> ${stage}/
      COMMAND ${CMAKE_STRIP} ${stage}/$<TARGET_FILE_NAME:spritebench-results>
      COMMAND ${CMAKE_COMMAND} -E copy ${SPRITEBENCH_SPRITE} ${stage}/QPlatTrans.png
      COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/assets/README-windows.txt ${stage}/README.txt
      COMMAND ${CMAKE_COMMAND} -E tar cf ${zip} --format=zip ${program}
      WORKING_DIRECTORY ${SPRITEBENCH_DIST_DIR}
      DEPENDS ${program} spritebench-results ${SPRITEBENCH_SPRITE} ${CMAKE_SOURCE_DIR}/assets/README-windows.txt
      VERBATIM)
    list(APPEND dist_outputs ${zip})
  endforeach()
  # Part of every Windows build, so the packages are always there to check and hand out.
  add_custom_target(dist ALL DEPENDS ${dist_outputs})
endif()
