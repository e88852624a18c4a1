// Helpers over GL's version and extension strings, its error state and its fixed-function blender,
// shared by the GL driver, its dual-source program and the GLX/WGL windows.
#include "platform/gl/gl_api.h"

#include <cstring>

namespace {

// Turns the shared blend descriptions into GL state through this factor table, and reads the
// strings by which the driver picks its optional features. Nothing is kept between calls; the
// blend and error helpers act on the current context, so one must be current first.
constexpr BlendFactorRow<GLenum> GL_BLEND_FACTORS[] = {
    {BlendFactor::Zero, GL_ZERO},
    {BlendFactor::One, GL_ONE},
    {BlendFactor::SourceAlpha, GL_SRC_ALPHA},
    {BlendFactor::OneMinusSourceAlpha, GL_ONE_MINUS_SRC_ALPHA},
    {BlendFactor::DestinationColour, GL_DST_COLOR},
    {BlendFactor::SecondSourceColour, GL_SRC1_COLOR},
};
static_assert(FollowsBlendFactors(GL_BLEND_FACTORS), "one GL factor per BlendFactor, in enum order");

}  // namespace

bool ExtensionListed(const char* list, const char* name) {
    if (list == nullptr || name == nullptr || *name == '\0') return false;
    const std::size_t length = std::strlen(name);
    // strstr alone would take "GL_EXT_foo" for a match inside "GL_EXT_foo_bar".
    for (const char* at = std::strstr(list, name); at != nullptr; at = std::strstr(at + 1, name)) {
        // The first test guards at[-1], which would read before the list when the match opens it.
        const bool startsWord = at == list || at[-1] == ' ';
        const bool endsWord = at[length] == '\0' || at[length] == ' ';
        if (startsWord && endsWord) return true;
    }
    return false;
}

void GlDrainErrors() {
    // The count is tested first, so glGetError runs at most 16 times.
    for (int stale = 0; stale < 16 && glGetError() != GL_NO_ERROR; ++stale) {
    }
}

void GlApplyBlendState(const BlendDescription& state) {
    if (state.blend) {
        glEnable(GL_BLEND);
        // With blending off the old factors stay set but have no effect; turning it on sends both
        // again.
        glBlendFunc(BlendFactorIn(GL_BLEND_FACTORS, state.source),
                    BlendFactorIn(GL_BLEND_FACTORS, state.destination));
    } else {
        glDisable(GL_BLEND);
    }
    if (state.alphaTest) {
        glEnable(GL_ALPHA_TEST);
    } else {
        glDisable(GL_ALPHA_TEST);
    }
}

GlVersion ParseGlVersion(const char* version) {
    GlVersion parsed;
    if (version == nullptr) return parsed;
    const char* at = version;
    auto readNumber = [&at](int& out) {
        if (*at < '0' || *at > '9') return false;
        out = 0;
        while (*at >= '0' && *at <= '9') out = out * 10 + (*at++ - '0');
        return true;
    };
    int major = 0;
    int minor = 0;
    // For "4.5 (Compatibility Profile)" this reads 4, steps over the dot and stops after 5. Both
    // parts are stored together or not at all, so "4." gives 0.0, not 4.0.
    if (!readNumber(major) || *at++ != '.' || !readNumber(minor)) return parsed;
    parsed.major = major;
    parsed.minor = minor;
    return parsed;
}
