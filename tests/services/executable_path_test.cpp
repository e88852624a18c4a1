// The running program's own path: a file that exists, named as the program, in the folder that
// ChangeToExecutableDirectory goes to.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/services/system.h"

namespace {

TEST(ExecutablePath, IsThisProgramInTheFolderItChangesTo) {
    const std::filesystem::path path = std::filesystem::u8path(ExecutablePath());
    EXPECT_TRUE(path.is_absolute()) << path;
    EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;
    EXPECT_EQ(path.filename().string(), std::string("services_tests") + ExecutableSuffix());
    const std::filesystem::path here = std::filesystem::current_path();
    ChangeToExecutableDirectory();
    EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::current_path(), path.parent_path()));
    std::filesystem::current_path(here);
}

}  // namespace
