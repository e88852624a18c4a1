// The GL string helpers (whole-word extension lookup, version parsing) and the blend program's text.
#include <gtest/gtest.h>

#include <string>

#include "platform/gl/gl_api.h"
#include "platform/gl/gl_dual_source_blend.h"

namespace {

TEST(ExtensionListed, MatchesWholeWordsOnly) {
    struct Row {
        const char* list;
        const char* name;
        bool expected;
    };
    const char* list = "GL_ARB_multitexture GL_EXT_blend_func_extended GL_EXT_blend GL_ARB_x ";
    const Row rows[] = {
        {list, "GL_ARB_multitexture", true},  // first word
        {list, "GL_EXT_blend", true},         // listed after a longer name it prefixes
        {list, "GL_ARB_x", true},             // last word, before a trailing space
        {"GL_A GL_B", "GL_B", true},          // last word, at the end of the string
        {list, "GL_EXT_blend_func", false},   // a prefix of a listed name
        {list, "ARB_multitexture", false},    // a suffix of a listed name
        {list, "GL_ARB", false},
        {list, "", false},
        {nullptr, "GL_EXT_blend", false},
        {"", "GL_EXT_blend", false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ExtensionListed(row.list, row.name), row.expected) << (row.name ? row.name : "(null)");
    }
}

TEST(ParseGlVersion, ReadsMajorAndMinor) {
    struct Row {
        const char* text;
        int major, minor;
    };
    const Row rows[] = {
        {"4.5 (Compatibility Profile) Mesa 22.3.6", 4, 5},
        {"1.1.0", 1, 1},
        {"2.1 NVIDIA 340.108", 2, 1},
        {"12.34", 12, 34},
        {"OpenGL ES 3.2 Mesa", 0, 0},
        {"4", 0, 0},
        {"", 0, 0},
        {nullptr, 0, 0},
    };
    for (const Row& row : rows) {
        const GlVersion version = ParseGlVersion(row.text);
        EXPECT_EQ(version.major, row.major) << (row.text ? row.text : "(null)");
        EXPECT_EQ(version.minor, row.minor) << (row.text ? row.text : "(null)");
    }
    EXPECT_TRUE((GlVersion{1, 2}.AtLeast(1, 2)));
    EXPECT_TRUE((GlVersion{2, 0}.AtLeast(1, 2)));
    EXPECT_FALSE((GlVersion{1, 1}.AtLeast(1, 2)));
}

// The OpenGL program's shaders are written from the shared weight table.
TEST(GlDualSourceBlend, ShadersCarryEveryRowOfTheTable) {
    // The vertex shader's tables are written from DUAL_SOURCE_WEIGHTS: the mask row with its cut of
    // 0.5, the add row with its cut of -1 (never discards), and both outputs in the fragment shader.
    const std::string vertex = GlDualSourceVertexShader();
    const std::string fragment = GlDualSourceFragmentShader();
    EXPECT_NE(vertex.find("vec3(1.000000, 0.000000, 0.500000)"), std::string::npos) << vertex;
    EXPECT_NE(vertex.find("vec3(0.000000, 1.000000, -1.000000)"), std::string::npos) << vertex;
    EXPECT_NE(vertex.find("kSourceWeights[6]"), std::string::npos) << vertex;
    EXPECT_NE(vertex.find("kDestinationWeights[6]"), std::string::npos) << vertex;
    EXPECT_NE(fragment.find("out vec4 colour0"), std::string::npos);
    EXPECT_NE(fragment.find("out vec4 colour1"), std::string::npos);
}

}  // namespace
