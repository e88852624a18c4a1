// The frames the counted-driver tests draw: one quad of one texture per mode given, and the API calls
// the quads cost the counted driver.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "perf/counted/counted_driver.h"
#include "platform/platform.h"
#include "tests/support/pixel_quads.h"

struct FrameCase {
    const char* name;
    std::vector<int> blends;  // one quad each, all of one texture
    std::int64_t calls;       // what the driver contract asks the quads to cost
};

inline void PrintTo(const FrameCase& frame, std::ostream* out) {
    *out << frame.name;
}

inline std::vector<int> Repeated(const std::vector<int>& pattern, int times) {
    std::vector<int> blends;
    for (int i = 0; i < times; ++i) blends.insert(blends.end(), pattern.begin(), pattern.end());
    return blends;
}

// 60 solid quads, then 40 alpha ones.
inline std::vector<int> ARunOfEachMode() {
    std::vector<int> blends = Repeated({BLEND_SOLID}, 60);
    const std::vector<int> alpha = Repeated({BLEND_ALPHA}, 40);
    blends.insert(blends.end(), alpha.begin(), alpha.end());
    return blends;
}

// Makes a texture, clears, and draws the frame's quads; the calls of the quads alone.
inline std::int64_t FrameCalls(CountedDriver& counted, const std::vector<int>& blends) {
    RenderDriver& driver = counted.Driver();
    const int texture = driver.CreateTexture(WhiteTexel());
    driver.Clear();
    const std::int64_t before = counted.ApiCalls();
    for (std::size_t i = 0; i < blends.size(); ++i)
        driver.DrawQuad(texture, PixelQuad(static_cast<int>(i), 0), Rgb8{200, 100, 50}, blends[i]);
    return counted.ApiCalls() - before;
}
