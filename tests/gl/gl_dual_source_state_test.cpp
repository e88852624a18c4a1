// The OpenGL driver's device state on its dual-source path, read back from GL: the path is taken
// where the context offers it; a frame of one blend mode stays on the fixed pipeline with that mode's
// state; the first change of mode in a frame moves the rest of it onto the one program and blend
// function, the mode riding in the vertex colour's alpha; the next clear goes back; and a reset after
// direct GL calls restores all of it, the frame staying on the program.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/gl/gl_api.h"
#include "platform/gl/gl_driver.h"
#include "platform/platform.h"
#include "platform/platform_error.h"

namespace {

// The fixed-pipeline state of each mode, from the blend rules: mask = no blending and alpha >= 0.5,
// solid = plain copy, alpha = src*srcAlpha + dst*(1 - srcAlpha), add = src*srcAlpha + dst,
// multiply = dst*src.
struct FixedState {
    int mode;
    bool blend;
    GLint source, destination;  // checked only when blending is on
    bool alphaTest;
};

const FixedState FIXED_STATES[] = {
    {BLEND_MASK, false, 0, 0, true},
    {BLEND_SOLID, false, 0, 0, false},
    {BLEND_ALPHA, true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, false},
    {BLEND_ADD, true, GL_SRC_ALPHA, GL_ONE, false},
    {BLEND_MULTIPLY, true, GL_DST_COLOR, GL_ZERO, false},
};

class GlDualSourceState : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        window_ = OpenGlWindow("spritebench GL dual-source tests", 64, 48).release();
        driver_ = CreateOpenGLDriver(window_->Gl()).release();
        RgbaImage texel;
        texel.width = texel.height = 1;
        texel.pixels = {255, 255, 255, 255};
        texture_ = driver_->CreateTexture(texel);
    }
    static void TearDownTestSuite() {
        delete driver_;
        delete window_;
    }

    static void Draw(int blend, Rgb8 colour = {255, 255, 255}) {
        const ScreenQuad quad{{{0, 0, 0, 0}, {8, 0, 1, 0}, {8, 8, 1, 1}, {0, 8, 0, 1}}};
        driver_->DrawQuad(texture_, quad, colour, blend);
    }

    static GLint Integer(GLenum name) {
        GLint value = -1;
        glGetIntegerv(name, &value);
        return value;
    }

    // The vertex colour GL holds now, as bytes.
    static void CurrentColour(int out[4]) {
        GLfloat current[4] = {-1, -1, -1, -1};
        glGetFloatv(GL_CURRENT_COLOR, current);
        for (int channel = 0; channel < 4; ++channel)
            out[channel] = static_cast<int>(current[channel] * 255.0f + 0.5f);
    }

    static void ExpectProgramState(const std::string& context) {
        EXPECT_TRUE(glIsEnabled(GL_BLEND)) << context;
        EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST)) << context;
        EXPECT_EQ(Integer(GL_BLEND_SRC), GL_SRC_ALPHA) << context;
        EXPECT_EQ(Integer(GL_BLEND_DST), GL_SRC1_COLOR) << context;
        EXPECT_NE(Integer(GL_CURRENT_PROGRAM), 0) << context;
    }

    static void ExpectFixedState(const FixedState& expected, const std::string& context) {
        EXPECT_EQ(Integer(GL_CURRENT_PROGRAM), 0) << context;
        EXPECT_EQ(glIsEnabled(GL_BLEND) == GL_TRUE, expected.blend) << context;
        if (expected.blend) {
            EXPECT_EQ(Integer(GL_BLEND_SRC), expected.source) << context;
            EXPECT_EQ(Integer(GL_BLEND_DST), expected.destination) << context;
        }
        EXPECT_EQ(glIsEnabled(GL_ALPHA_TEST) == GL_TRUE, expected.alphaTest) << context;
    }

    static int CurrentAlpha() {
        int current[4];
        CurrentColour(current);
        return current[3];
    }

    static GlWindow* window_;
    static RenderDriver* driver_;
    static int texture_;
};

GlWindow* GlDualSourceState::window_ = nullptr;
RenderDriver* GlDualSourceState::driver_ = nullptr;
int GlDualSourceState::texture_ = -1;

TEST_F(GlDualSourceState, TakenWhereTheContextOffersDualSourceBlending) {
    // GLSL 1.30 needs GL 3.0; the second blend source needs GL 3.3 or the extension.
    const GlVersion version = ParseGlVersion(reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    const bool offered = version.AtLeast(3, 3) ||
                         (version.AtLeast(3, 0) && window_->Gl().HasExtension("GL_ARB_blend_func_extended"));
    std::string why = "unset";
    const GlBlendPath path = OpenGLDriverBlendPath(*driver_, &why);
    if (offered) {
        EXPECT_EQ(path, GlBlendPath::DualSource) << why;
        EXPECT_EQ(why, "");
    } else {
        EXPECT_EQ(path, GlBlendPath::StateSwitching);
        EXPECT_NE(why, "");
    }
    // The rest of this file and the default rendering scenes are about the dual-source path: the
    // machines the tests run on must offer it.
    ASSERT_TRUE(offered) << "this context has no dual-source blending: "
                         << reinterpret_cast<const char*>(glGetString(GL_VERSION));
}

TEST_F(GlDualSourceState, AFrameOfOneModeStaysOnTheFixedPipeline) {
    for (const FixedState& expected : FIXED_STATES) {
        driver_->Clear();
        for (int quad = 0; quad < 3; ++quad) Draw(expected.mode);
        ExpectFixedState(expected, "mode " + std::to_string(expected.mode));
        EXPECT_EQ(CurrentAlpha(), 255) << expected.mode;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GlDualSourceState, AChangeOfModeMovesTheRestOfTheFrameToTheProgram) {
    for (const FixedState& from : FIXED_STATES) {
        for (const FixedState& to : FIXED_STATES) {
            if (from.mode == to.mode) continue;
            const std::string context = std::to_string(from.mode) + " then " + std::to_string(to.mode);
            driver_->Clear();
            Draw(from.mode);
            ExpectFixedState(from, context + ", first quad");
            Draw(to.mode);
            ExpectProgramState(context);
            EXPECT_EQ(CurrentAlpha(), to.mode) << context;  // the mode's number is its code
            Draw(from.mode);
            ExpectProgramState(context + ", back to the first mode");
            EXPECT_EQ(CurrentAlpha(), from.mode) << context;
            // The next frame starts on the fixed pipeline again.
            driver_->Clear();
            Draw(to.mode);
            ExpectFixedState(to, context + ", next frame");
        }
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GlDualSourceState, ModeTravelsInTheVertexColoursAlphaOnTheProgram) {
    struct Row {
        Rgb8 colour;
        int blend;
        int expected[4];  // red, green, blue, then the mode's number as the alpha byte
    };
    const Row rows[] = {
        {{255, 255, 255}, BLEND_ADD, {255, 255, 255, 4}},
        {{1, 128, 254}, BLEND_MULTIPLY, {1, 128, 254, 5}},
        {{1, 128, 254}, BLEND_MASK, {1, 128, 254, 1}},  // same colour, new mode
        {{0, 0, 0}, BLEND_SOLID, {0, 0, 0, 2}},
        {{0, 0, 0}, BLEND_ALPHA, {0, 0, 0, 3}},
        {{0, 0, 0}, BLEND_ALPHA, {0, 0, 0, 3}},  // nothing changed, still right
        {{7, 8, 9}, 0, {7, 8, 9, 2}},            // not a mode: drawn as BLEND_SOLID
        {{7, 8, 9}, 42, {7, 8, 9, 2}},
    };
    driver_->Clear();
    Draw(BLEND_MASK);  // the frame's first mode; the first row changes it
    for (const Row& row : rows) {
        Draw(row.blend, row.colour);
        ExpectProgramState("mode " + std::to_string(row.blend));
        int current[4];
        CurrentColour(current);
        for (int channel = 0; channel < 4; ++channel) {
            EXPECT_EQ(current[channel], row.expected[channel])
                << "mode " << row.blend << ", channel " << channel;
        }
    }
}

TEST_F(GlDualSourceState, ResetRestoresTheStateAfterDirectGlCalls) {
    driver_->Clear();
    Draw(BLEND_MASK);
    Draw(BLEND_ADD, {10, 20, 30});
    ExpectProgramState("before the direct calls");
    // What a tool drawing on the same context might leave behind.
    auto useProgram = reinterpret_cast<GlUseProgramProc>(window_->Gl().GetProcAddress("glUseProgram"));
    ASSERT_NE(useProgram, nullptr);
    useProgram(0);
    glDisable(GL_BLEND);
    glBlendFunc(GL_ZERO, GL_ZERO);
    glEnable(GL_ALPHA_TEST);
    glColor4ub(9, 9, 9, 9);
    glBindTexture(GL_TEXTURE_2D, 0);

    driver_->ResetDeviceState();
    // No Clear: the frame carries on on the program, whose state the reset had to send again in full.
    Draw(BLEND_ADD, {10, 20, 30});
    ExpectProgramState("add after the reset");
    EXPECT_EQ(CurrentAlpha(), BLEND_ADD);
    Draw(BLEND_MULTIPLY);
    ExpectProgramState("multiply after the reset");

    // The next frame starts on the fixed pipeline, with the texture bound again: white texel x colour,
    // added to black.
    driver_->Clear();
    Draw(BLEND_ADD, {10, 20, 30});
    ExpectFixedState(FIXED_STATES[3], "add in the next frame");
    const RgbaImage image = driver_->ReadBackBuffer();
    const std::size_t at = (std::size_t{4} * image.width + 4) * 4;
    EXPECT_EQ(image.pixels[at + 0], 10);
    EXPECT_EQ(image.pixels[at + 1], 20);
    EXPECT_EQ(image.pixels[at + 2], 30);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GlDualSourceState, OtherDriversAreRefusedByTheGlQueries) {
    class OtherDriver final : public RenderDriver {
    public:
        int CreateTexture(const RgbaImage&) override { return 0; }
        void Clear() override {}
        void Present() override {}
        void DrawQuad(int, const ScreenQuad&, Rgb8, int) override {}
        RgbaImage ReadBackBuffer() override { return {}; }
        RendererInfo Describe() const override { return {}; }
        void ResetDeviceState() override {}
    };
    OtherDriver other;
    EXPECT_THROW(OpenGLDriverBlendPath(other), PlatformError);
}

}  // namespace
