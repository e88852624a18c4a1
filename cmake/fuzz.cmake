# libFuzzer targets for the PNG loader and the results companion's readers (configure with
# SPRITEBENCH_FUZZ=ON and clang: the `fuzz` preset).
# The loader is compiled into the fuzzer itself with coverage and address/undefined-behaviour checks.
# The system libpng and zlib are not instrumented: only our side of their calls is checked, and
# libFuzzer sees no coverage inside libpng. SPRITEBENCH_FUZZ_LIBPNG_SOURCE, a libpng 1.6 source tree
# of the system's version (Debian's source package, as scripts/build_mingw_libpng.sh fetches it),
# builds libpng with the same instrumentation instead, so mutations are guided through its chunk code.
option(SPRITEBENCH_FUZZ "Build the libFuzzer target for the PNG loader (clang only)" OFF)
set(SPRITEBENCH_FUZZ_LIBPNG_SOURCE "" CACHE PATH
    "libpng source tree to build instrumented for fuzzing (empty: the system libpng)")

if(SPRITEBENCH_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "SPRITEBENCH_FUZZ needs clang (libFuzzer); use the fuzz preset")
  endif()
  set(spritebench_fuzz_flags -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
                             -fno-omit-frame-pointer)
  if(SPRITEBENCH_FUZZ_LIBPNG_SOURCE)
    set(libpng_source ${SPRITEBENCH_FUZZ_LIBPNG_SOURCE})
    if(NOT EXISTS ${libpng_source}/pngrutil.c OR NOT EXISTS ${libpng_source}/scripts/pnglibconf.h.prebuilt)
      message(FATAL_ERROR "SPRITEBENCH_FUZZ_LIBPNG_SOURCE: no libpng 1.6 source tree at ${libpng_source}")
    endif()
    find_package(ZLIB REQUIRED)
    # The default configuration, as the system library is built (only PNG_ZLIB_VERNUM differs).
    configure_file(${libpng_source}/scripts/pnglibconf.h.prebuilt ${CMAKE_BINARY_DIR}/fuzz_libpng/pnglibconf.h
                   COPYONLY)
    set(libpng_files png pngerror pngget pngmem pngpread pngread pngrio pngrtran pngrutil pngset pngtrans
                     pngwio pngwrite pngwtran pngwutil)
    list(TRANSFORM libpng_files PREPEND ${libpng_source}/)
    list(TRANSFORM libpng_files APPEND .c)
    add_library(spritebench_fuzz_libpng STATIC ${libpng_files})
    # Listed before the system include folder, so <png.h> is this tree's.
    target_include_directories(spritebench_fuzz_libpng SYSTEM PUBLIC ${libpng_source}
                               ${CMAKE_BINARY_DIR}/fuzz_libpng)
    target_compile_options(spritebench_fuzz_libpng PRIVATE -fsanitize=fuzzer-no-link,address,undefined
                           -fno-sanitize-recover=undefined -fno-omit-frame-pointer -w)
    target_link_libraries(spritebench_fuzz_libpng PUBLIC ZLIB::ZLIB m)
    set(spritebench_fuzz_png spritebench_fuzz_libpng)
  else()
    find_package(PNG REQUIRED)
    set(spritebench_fuzz_png PNG::PNG)
  endif()
  add_executable(png_loader_fuzz tests/fuzz/png_loader_fuzz.cpp platform/png_loader.cpp)
  target_link_libraries(png_loader_fuzz PRIVATE spritebench_includes ${spritebench_fuzz_png})
  target_compile_options(png_loader_fuzz PRIVATE ${spritebench_fuzz_flags})
  target_link_options(png_loader_fuzz PRIVATE ${spritebench_fuzz_flags})

  # The results companion's readers: reports, and run records (JSON, a target of its own so that the
  # report reader runs at full speed).
  find_package(nlohmann_json 3 REQUIRED)
  add_executable(report_reader_fuzz tests/fuzz/report_reader_fuzz.cpp results/report_reader.cpp)
  add_executable(run_record_fuzz tests/fuzz/run_record_fuzz.cpp results/report_reader.cpp results/run_record.cpp)
  foreach(target report_reader_fuzz run_record_fuzz)
    target_link_libraries(${target} PRIVATE spritebench_includes nlohmann_json::nlohmann_json)
    target_compile_options(${target} PRIVATE ${spritebench_fuzz_flags})
    target_link_options(${target} PRIVATE ${spritebench_fuzz_flags})
  endforeach()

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
  file(GLOB spritebench_report_fuzz_seeds CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fuzz/report_seeds/*
       ${CMAKE_SOURCE_DIR}/tests/results/regressions/*)
  foreach(target report_reader_fuzz run_record_fuzz)
    add_test(NAME ${target}_replay COMMAND ${target} -rss_limit_mb=2048 -timeout=10 ${spritebench_report_fuzz_seeds})
    set_tests_properties(${target}_replay PROPERTIES LABELS fuzz)
  endforeach()
endif()
