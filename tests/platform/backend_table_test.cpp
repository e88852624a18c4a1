// The back end table: every name a command line or a file name can carry leads to its row, and
// nothing else does.
#include <gtest/gtest.h>

#include <string_view>

#include "platform/backend_table.h"

// Looks back ends up by token and by program file name and holds the results against values
// written out here, not read from the table. The first test takes names that must be found and
// checks that both lookups reach the same driver; the second takes near misses that must give
// null.
TEST(BackendTable, TokensAndProgramFilesLeadToTheirRows) {
    struct Case {
        std::string_view token, programFile;
        GraphicsDriver driver;
        std::string_view name, report;
    };
    const Case cases[] = {
        {"gl", "spritebench-gl", GraphicsDriver::OpenGL, "OpenGL", "TestData_OpenGL.txt"},
        {"d3d9", "spritebench-d3d9.exe", GraphicsDriver::Direct3D9, "Direct3D 9", "TestData_DirectX9.txt"},
        {"vulkan", "spritebench-vulkan", GraphicsDriver::Vulkan, "Vulkan", "TestData_Vulkan.txt"},
        {"vulkan", "spritebench-vulkan.exe", GraphicsDriver::Vulkan, "Vulkan", "TestData_Vulkan.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.programFile);
        // Ends the test on null, before the next line follows the pointer.
        ASSERT_NE(BackendByToken(c.token), nullptr);
        EXPECT_EQ(BackendByToken(c.token)->driver, c.driver);
        ASSERT_NE(BackendByProgramFile(c.programFile), nullptr);
        EXPECT_EQ(BackendByProgramFile(c.programFile)->driver, c.driver);
        EXPECT_EQ(GraphicsDriverName(c.driver), c.name);
        EXPECT_EQ(Backend(c.driver).reportFile, c.report);
    }
}

TEST(BackendTable, OtherNamesLeadNowhere) {
    for (std::string_view token : {"", "GL", "opengl", "d3d", "vk", "gl "}) {
        EXPECT_EQ(BackendByToken(token), nullptr) << token;
    }
    // One lower-case .exe ending is accepted, but not two, and the rest must match exactly, with
    // nothing before or after it.
    for (std::string_view file : {"", ".exe", "spritebench", "spritebench-gl.exe.exe", "spritebench-vulkan2",
                                  "my-spritebench-gl", "spritebench-GL", "spritebench-gl.EXE"}) {
        EXPECT_EQ(BackendByProgramFile(file), nullptr) << file;
    }
}
