# libFuzzer target for the PNG loader (configure with SPRITEBENCH_FUZZ=ON and clang: the `fuzz` preset).
# The loader is compiled into the fuzzer itself with coverage and address/undefined-behaviour checks;
# the system libpng and zlib are not instrumented, so only our side of their calls is checked.
option(SPRITEBENCH_FUZZ "Build the libFuzzer target for the PNG loader (clang only)" OFF)

if(SPRITEBENCH_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "SPRITEBENCH_FUZZ needs clang (libFuzzer); use the fuzz preset")
  endif()
  find_package(PNG REQUIRED)
  set(spritebench_fuzz_flags -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
                             -fno-omit-frame-pointer)
  add_executable(png_loader_fuzz tests/fuzz/png_loader_fuzz.cpp platform/png_loader.cpp)
  target_link_libraries(png_loader_fuzz PRIVATE spritebench_includes PNG::PNG)
  target_compile_options(png_loader_fuzz PRIVATE ${spritebench_fuzz_flags})
  target_link_options(png_loader_fuzz PRIVATE ${spritebench_fuzz_flags})

  # Runs every seed and every regression file once, each as a single input (libFuzzer never writes
  # into the source tree that way): a quick check that none of them trips a sanitizer in this build.
  # scripts/fuzz_png.sh does the real fuzzing.
  enable_testing()
  set(SPRITEBENCH_TESTDATA_DIR "${CMAKE_SOURCE_DIR}/../shared/testdata" CACHE PATH
      "PNG test material with expected decodes")
  file(GLOB spritebench_fuzz_seeds CONFIGURE_DEPENDS
       ${SPRITEBENCH_TESTDATA_DIR}/pngsuite/*.png ${SPRITEBENCH_TESTDATA_DIR}/hostile/*.png
       ${CMAKE_SOURCE_DIR}/tests/png/regressions/* ${CMAKE_SOURCE_DIR}/assets/*.png)
  add_test(NAME png_loader_fuzz_replay
           COMMAND png_loader_fuzz -rss_limit_mb=2048 -timeout=10 ${spritebench_fuzz_seeds})
  set_tests_properties(png_loader_fuzz_replay PROPERTIES LABELS fuzz)
endif()
