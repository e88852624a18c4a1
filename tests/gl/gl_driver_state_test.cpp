// The OpenGL driver's device state on its state-switching path, read back from GL: every blend mode
// sets its whole state after any other mode, the fixed state is what drawing sprites needs, and
// textures sample nearest. (gl_dual_source_state_test.cpp covers the dual-source path.)
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/gl/gl_api.h"
#include "platform/gl/gl_driver.h"
#include "platform/platform.h"

namespace {

// What GL must report after a quad is drawn in one mode: mode goes to DrawQuad, name only labels
// failures, and the remaining fields are compared by ExpectState.
struct ExpectedBlendState {
    int mode;
    const char* name;
    bool blend;
    GLint source, destination;  // checked only when blending is on
    bool alphaTest;
};

// From the blend mode rules: mask = no blending and alpha >= 0.5, add = src*srcAlpha + dst,
// multiply = dst*src, alpha = src*srcAlpha + dst*(1 - srcAlpha), solid = plain copy.
const ExpectedBlendState EXPECTED[] = {
    {BLEND_MASK, "mask", false, 0, 0, true},
    {BLEND_SOLID, "solid", false, 0, 0, false},
    {BLEND_ALPHA, "alpha", true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, false},
    {BLEND_ADD, "add", true, GL_SRC_ALPHA, GL_ONE, false},
    {BLEND_MULTIPLY, "multiply", true, GL_DST_COLOR, GL_ZERO, false},
};

// Window, driver and texture are created once and shared by the whole suite, so GL state carries
// over from one test to the next. A test that depends on a mode or a bound texture therefore draws
// first.
class GlDriverState : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        window_ = OpenGlWindow("spritebench GL state tests", 64, 48).release();
        driver_ = CreateOpenGLDriver(window_->Gl(), StateSwitchingHooks()).release();
        RgbaImage texel;
        texel.width = texel.height = 1;
        // A white, opaque texel leaves the vertex colour unchanged when the two are multiplied.
        texel.pixels = {255, 255, 255, 255};
        texture_ = driver_->CreateTexture(texel);
    }
    // The driver was created from the window's GL context, so it is deleted while that window
    // still exists.
    static void TearDownTestSuite() {
        delete driver_;
        delete window_;
    }

    static void Draw(int blend, Rgb8 colour = {255, 255, 255}) {
        const ScreenQuad quad{{{0, 0, 0, 0}, {8, 0, 1, 0}, {8, 8, 1, 1}, {0, 8, 0, 1}}};
        driver_->DrawQuad(texture_, quad, colour, blend);
    }

    // Blend factors have no effect while blending is off, so for mask and solid they may still be
    // those of an earlier mode and are not compared. The same goes for the alpha function and
    // reference when the alpha test is off.
    static void ExpectState(const ExpectedBlendState& expected, const std::string& context) {
        EXPECT_EQ(glIsEnabled(GL_BLEND) == GL_TRUE, expected.blend) << context;
        if (expected.blend) {
            GLint source = 0;
            GLint destination = 0;
            glGetIntegerv(GL_BLEND_SRC, &source);
            glGetIntegerv(GL_BLEND_DST, &destination);
            EXPECT_EQ(source, expected.source) << context;
            EXPECT_EQ(destination, expected.destination) << context;
        }
        EXPECT_EQ(glIsEnabled(GL_ALPHA_TEST) == GL_TRUE, expected.alphaTest) << context;
        if (expected.alphaTest) {
            GLint function = 0;
            GLfloat reference = 0;
            glGetIntegerv(GL_ALPHA_TEST_FUNC, &function);
            glGetFloatv(GL_ALPHA_TEST_REF, &reference);
            EXPECT_EQ(function, GL_GEQUAL) << context;
            // 0.5 is exact in a float, so plain equality holds. With GL_GEQUAL an alpha byte of
            // 128 (about 0.502) passes and 127 (about 0.498) is dropped.
            EXPECT_EQ(reference, 0.5f) << context;
        }
    }

    static GlWindow* window_;
    static RenderDriver* driver_;
    static int texture_;
};

GlWindow* GlDriverState::window_ = nullptr;
RenderDriver* GlDriverState::driver_ = nullptr;
int GlDriverState::texture_ = -1;

TEST_F(GlDriverState, ForcedStateSwitchingIsTheBlendPath) {
    // Starting from "unset" shows that the query itself empties the text; the -1 below does the
    // same for the program number.
    std::string why = "unset";
    EXPECT_EQ(OpenGLDriverBlendPath(*driver_, &why), GlBlendPath::StateSwitching);
    EXPECT_EQ(why, "");  // forced, not refused
    GLint program = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(program, 0);
}

// Runs all 25 ordered pairs, a mode after itself included. Mask then add, for instance, must turn
// the alpha test off as well as blending on; a mode that set only its own switches would fail
// here.
TEST_F(GlDriverState, EveryModeSetsItsWholeStateAfterEveryOtherMode) {
    for (const ExpectedBlendState& from : EXPECTED) {
        for (const ExpectedBlendState& to : EXPECTED) {
            Draw(from.mode);
            Draw(to.mode);
            ExpectState(to, std::string(from.name) + " then " + to.name);
        }
    }
    // GL keeps an error flag until it is read, so this one call covers the draws and queries of
    // the whole loop.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GlDriverState, ColourIsTheVertexColourWithFullAlpha) {
    struct Row {
        Rgb8 colour;
        GLint expected[4];
    };
    // Order matters: the last row repeats the one before it to exercise an unchanged colour.
    const Row rows[] = {{{255, 255, 255}, {255, 255, 255, 255}},
                        {{1, 128, 254}, {1, 128, 254, 255}},
                        {{0, 0, 0}, {0, 0, 0, 255}},
                        {{0, 0, 0}, {0, 0, 0, 255}}};  // unchanged colour: nothing to send, still right
    for (const Row& row : rows) {
        Draw(BLEND_MASK, row.colour);
        GLfloat current[4] = {-1, -1, -1, -1};
        glGetFloatv(GL_CURRENT_COLOR, current);
        for (int channel = 0; channel < 4; ++channel) {
            // GL returns the colour as floats from 0 to 1; adding 0.5 before the cast rounds to
            // the nearest byte, so 128 / 255 comes back as 128 even if the product lands slightly
            // below it.
            EXPECT_EQ(static_cast<GLint>(current[channel] * 255.0f + 0.5f), row.expected[channel]) << channel;
        }
    }
}

TEST_F(GlDriverState, FixedStateSuitsSprites) {
    // Drawing first means the state is checked as a sprite leaves it, not merely as the driver set
    // it up.
    Draw(BLEND_ADD);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_FOG));
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    GLint environment = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &environment);
    EXPECT_EQ(environment, GL_MODULATE);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // Entries 2 and 3 are the viewport's width and height, which must match the window opened for
    // the suite.
    EXPECT_EQ(viewport[2], 64);
    EXPECT_EQ(viewport[3], 48);
    // -1 is not a possible bit count, so a query that wrote nothing could not pass for the
    // expected 0.
    GLint depthBits = -1;
    GLint stencilBits = -1;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    EXPECT_EQ(depthBits, 0);
    EXPECT_EQ(stencilBits, 0);
    GLboolean doubleBuffered = GL_FALSE;
    glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
    EXPECT_EQ(doubleBuffered, GL_TRUE);
}

TEST_F(GlDriverState, TexturesSampleNearestAndClampToTheEdge) {
    // The queries below read whichever texture is bound to GL_TEXTURE_2D, and this draw leaves the
    // suite's texture bound.
    Draw(BLEND_MASK);
    GLint values[4] = {};
    const GLenum names[4] = {GL_TEXTURE_MIN_FILTER, GL_TEXTURE_MAG_FILTER, GL_TEXTURE_WRAP_S,
                             GL_TEXTURE_WRAP_T};
    for (int i = 0; i < 4; ++i) glGetTexParameteriv(GL_TEXTURE_2D, names[i], &values[i]);
    // GL's default minifying filter expects mipmaps, and a texture with only level 0 would be
    // incomplete under it, so the filter has to be set explicitly.
    EXPECT_EQ(values[0], GL_NEAREST);
    EXPECT_EQ(values[1], GL_NEAREST);
    EXPECT_EQ(values[2], GL_CLAMP_TO_EDGE);
    EXPECT_EQ(values[3], GL_CLAMP_TO_EDGE);
    GLint internalFormat = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internalFormat);
    EXPECT_EQ(internalFormat, GL_RGBA8);
}

TEST_F(GlDriverState, DrawingAreaFollowsTheWindowSize) {
    driver_->Clear();
    const RgbaImage image = driver_->ReadBackBuffer();
    EXPECT_EQ(image.width, 64);
    EXPECT_EQ(image.height, 48);
    // Four bytes per pixel with no row padding: 64 * 48 * 4 = 12288.
    EXPECT_EQ(image.pixels.size(), std::size_t{64} * 48 * 4);
}

}  // namespace
