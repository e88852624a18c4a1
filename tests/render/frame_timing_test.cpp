// Device time per frame, on every driver with timer queries: once switched on, every frame is timed
// under its own number, a frame of many full-screen quads takes the device far longer than a frame
// that only clears, and results arrive without the test (or the driver) ever waiting for them. (The
// first frame may go untimed: llvmpipe makes up the first elapsed time of an OpenGL context.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/platform.h"
#include "tests/render/driver_under_test.h"
#include "tests/render/scene_support.h"

namespace {

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

TEST(FrameTiming, EachFrameIsTimedUnderItsOwnNumberAndHeavyFramesTakeLonger) {
    RenderDriver& driver = *ReopenSharedDriverUnderTest().driver;
    const int texture = driver.CreateTexture(ScenePlainTexture());
    const ScreenQuad screen = ScenePlaceQuad(4, 4, 0, 0, 200, 0);  // 800 x 800: the whole window
    ASSERT_TRUE(driver.StartFrameTiming()) << "this machine's devices all have timestamp queries";

    // Frames 1..24: even ones draw 40 blended full-screen quads, odd ones only clear.
    constexpr std::uint64_t FRAMES = 25;
    for (std::uint64_t frame = 0; frame < FRAMES; ++frame) {
        driver.Clear();
        if (frame % 2 == 0)
            for (int quad = 0; quad < 40; ++quad) driver.DrawQuad(texture, screen, Rgb8{3, 3, 3}, BLEND_ADD);
        driver.Present();
    }
    // Empty frames until the device has answered for the first 24; each Present hands work over, and
    // nothing else here waits for the device.
    std::vector<DeviceFrameTime> times;
    for (int extra = 0; extra < 2000; ++extra) {
        driver.CollectFrameTimes(times);
        if (std::count_if(times.begin(), times.end(), [](const DeviceFrameTime& t) {
                return t.frame > 0 && t.frame < FRAMES;
            }) == static_cast<std::ptrdiff_t>(FRAMES - 1))
            break;
        driver.Clear();
        driver.Present();
    }
    std::vector<double> heavy, empty;
    for (std::size_t k = 0; k < times.size(); ++k) {
        if (k > 0) {
            EXPECT_GT(times[k].frame, times[k - 1].frame) << "frames out of order or repeated";
        }
        if (times[k].frame == 0 || times[k].frame >= FRAMES) continue;
        EXPECT_LT(times[k].nanoseconds, 10'000'000'000u) << "frame " << times[k].frame;
        (times[k].frame % 2 == 0 ? heavy : empty).push_back(static_cast<double>(times[k].nanoseconds));
    }
    ASSERT_EQ(heavy.size() + empty.size(), FRAMES - 1) << "frames left untimed";
    // 40 full-screen blends against a clear: a time given to the wrong frame mixes the two.
    EXPECT_GT(Median(heavy), 4 * Median(empty))
        << "heavy " << Median(heavy) << " ns, empty " << Median(empty) << " ns";

    ReopenSharedDriverUnderTest();  // the scenes after this one draw on a driver that times nothing
}

}  // namespace
