// The counting Direct3D 11 of the perf tools: the driver takes on it the paths it takes under Wine,
// each quad costs the calls the driver contract asks for, and a call it does not serve is counted
// against it.
#include <gtest/gtest.h>

#include "platform/windows/windows_include.h"
#include <d3d11.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "perf/counted/counted_driver.h"
#include "platform/d3d11/d3d11_driver.h"
#include "platform/platform.h"
#include "tests/perf/counted_frames.h"
#include "tests/support/pixel_quads.h"

namespace {

// What Wine's Direct3D 11 answers on llvmpipe: feature level 11_1 on a hardware adapter.
TEST(CountedD3D11Test, TheDriverTakesThePathsItTakesUnderWine) {
    const std::unique_ptr<CountedDriver> counted = OpenCountedDirect3D11();
    const RendererInfo info = counted->Driver().Describe();
    EXPECT_EQ(info.version, "feature level 11_1");
    EXPECT_NE(info.deviceType, "CPU");
    EXPECT_GT(counted->ApiCalls(), 0) << "the set-up's calls went elsewhere";
    EXPECT_EQ(counted->UnservedCalls(), 0);
}

// The driver contract: one draw per quad (Map, Unmap, DrawIndexed); the texture bound once; the
// first mode's blend state and pixel program set once; a frame of mixed modes moves to the
// dual-source state and its program at its first change, once.
class CountedD3D11FrameTest : public ::testing::TestWithParam<FrameCase> {};

TEST_P(CountedD3D11FrameTest, EachQuadIsOneDrawAndStateGoesOnlyWhenItChanges) {
    const FrameCase& frame = GetParam();
    const std::unique_ptr<CountedDriver> counted = OpenCountedDirect3D11();
    EXPECT_EQ(FrameCalls(*counted, frame.blends), frame.calls);
    EXPECT_EQ(counted->UnservedCalls(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, CountedD3D11FrameTest,
    ::testing::Values(FrameCase{"one_mode", Repeated({BLEND_MASK}, 100), 3 * 100 + 1 + 2},
                      FrameCase{"add_and_multiply_in_turn", Repeated({BLEND_ADD, BLEND_MULTIPLY}, 50),
                                3 * 100 + 1 + 2 + 2},
                      FrameCase{"a_run_of_each_mode", ARunOfEachMode(), 3 * 100 + 1 + 2 + 2}),
    [](const ::testing::TestParamInfo<FrameCase>& param) { return std::string(param.param.name); });

TEST(CountedD3D11Test, ACallItDoesNotServeIsCountedAgainstIt) {
    const std::unique_ptr<CountedDriver> counted = OpenCountedDirect3D11();
    auto* context = static_cast<ID3D11DeviceContext*>(Direct3D11DriverContext(counted->Driver()));
    const std::int64_t calls = counted->ApiCalls();
    // The driver draws indexed: a plain draw is none of the calls the counting device serves.
    context->Draw(4, 0);
    EXPECT_EQ(counted->UnservedCalls(), 1);
    EXPECT_EQ(counted->ApiCalls(), calls);
}

}  // namespace
