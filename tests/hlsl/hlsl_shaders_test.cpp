// sprite.hlsl compiles with the system's run-time compiler (under Wine, Wine's d3dcompiler_47, which
// refuses what Windows' accepts in places: discard and clip() among them), every entry point to
// shader model 4.0 bytecode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/hlsl/hlsl_shaders.h"
#include "platform/platform_error.h"

namespace {

bool IsBytecode(const std::vector<unsigned char>& code) {
    return code.size() > 32 && std::string(code.begin(), code.begin() + 4) == "DXBC";
}

TEST(SpriteShaders, EveryEntryPointCompiles) {
    SpriteShaderCode code;
    try {
        code = CompileSpriteShaders();
    } catch (const PlatformError& error) {
        FAIL() << error.what();
    }
    EXPECT_TRUE(IsBytecode(code.spriteVertex));
    EXPECT_TRUE(IsBytecode(code.spritePixel));
    EXPECT_TRUE(IsBytecode(code.maskedPixel));
    EXPECT_TRUE(IsBytecode(code.dualSourcePixel));
    // Three programs, not one compiled three times.
    EXPECT_NE(code.spritePixel, code.maskedPixel);
    EXPECT_NE(code.maskedPixel, code.dualSourcePixel);
}

}  // namespace
