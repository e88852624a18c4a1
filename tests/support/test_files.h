// A scratch folder per test and whole-file reads.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

inline std::filesystem::path ScratchFolder() {
    // There is a current test only while one runs, so this must be called from inside a test.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    auto folder = std::filesystem::temp_directory_path() / "spritebench-tests" /
                  (std::string(info->test_suite_name()) + "." + info->name());
    // Clears what an earlier run left; a second call in the same test empties the folder too.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

inline std::string ReadBytes(const std::filesystem::path& path) {
    // Binary mode keeps line endings untouched.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
