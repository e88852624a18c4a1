# PNG loader tests: both test-data manifests, refusal reasons, forged files, our sprite image.
if(NOT TARGET spritebench_test_sha256)
  add_library(spritebench_test_sha256 STATIC ${CMAKE_SOURCE_DIR}/tests/support/sha256.cpp)
  target_link_libraries(spritebench_test_sha256 PUBLIC spritebench_includes)
endif()

add_executable(png_tests
  ${CMAKE_CURRENT_LIST_DIR}/png_manifest_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/png_loader_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sha256_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/test_png_writer.cpp)
target_link_libraries(png_tests PRIVATE spritebench_png spritebench_test_sha256 spritebench_includes GTest::gtest_main)
target_compile_definitions(png_tests PRIVATE
  SPRITEBENCH_TESTDATA_DIR="${SPRITEBENCH_TESTDATA_DIR}"
  SPRITEBENCH_ASSETS_DIR="${CMAKE_SOURCE_DIR}/assets")
spritebench_gtest(png_tests PROPERTIES LABELS unit)

# Decoding from memory, libpng's memory cap, and the inputs fuzzing found (tests/png/regressions).
target_sources(png_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/png_fuzz_regression_test.cpp)
target_compile_definitions(png_tests PRIVATE SPRITEBENCH_REGRESSIONS_DIR="${CMAKE_CURRENT_LIST_DIR}/regressions")
