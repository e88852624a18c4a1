// The counting Direct3D 12 of the perf tools: the driver takes on it the paths it takes under Wine,
// each quad costs the calls the driver contract asks for, and a call it does not serve is counted
// against it.
#include <gtest/gtest.h>

#include "platform/windows/windows_include.h"
#include <d3d12.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "perf/counted/counted_driver.h"
#include "platform/d3d12/d3d12_driver.h"
#include "platform/platform.h"
#include "tests/perf/counted_frames.h"
#include "tests/support/pixel_quads.h"

namespace {

// What Wine's vkd3d answers on lavapipe: feature level 11_1 and shader model 5.1 on a hardware
// adapter.
TEST(CountedD3D12Test, TheDriverTakesThePathsItTakesUnderWine) {
    const std::unique_ptr<CountedDriver> counted = OpenCountedDirect3D12();
    const RendererInfo info = counted->Driver().Describe();
    EXPECT_EQ(info.version, "feature level 11_1, shader model 5.1");
    EXPECT_NE(info.deviceType, "CPU");
    EXPECT_GT(counted->ApiCalls(), 0) << "the set-up's calls went elsewhere";
    EXPECT_EQ(counted->UnservedCalls(), 0);
}

// The driver contract: one draw per quad (DrawIndexedInstanced; the vertices go into a mapped ring);
// the texture's table bound once; the first mode's pipeline set once; a frame of mixed modes moves
// to the dual-source pipeline at its first change, once.
class CountedD3D12FrameTest : public ::testing::TestWithParam<FrameCase> {};

TEST_P(CountedD3D12FrameTest, EachQuadIsOneDrawAndStateGoesOnlyWhenItChanges) {
    const FrameCase& frame = GetParam();
    const std::unique_ptr<CountedDriver> counted = OpenCountedDirect3D12();
    EXPECT_EQ(FrameCalls(*counted, frame.blends), frame.calls);
    EXPECT_EQ(counted->UnservedCalls(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, CountedD3D12FrameTest,
    ::testing::Values(FrameCase{"one_mode", Repeated({BLEND_MASK}, 100), 100 + 1 + 1},
                      FrameCase{"add_and_multiply_in_turn", Repeated({BLEND_ADD, BLEND_MULTIPLY}, 50),
                                100 + 1 + 1 + 1},
                      FrameCase{"a_run_of_each_mode", ARunOfEachMode(), 100 + 1 + 1 + 1}),
    [](const ::testing::TestParamInfo<FrameCase>& param) { return std::string(param.param.name); });

// A frame presented and the next begun cost what the driver's frame needs, and nothing unserved:
// the fence the counting queue signals is passed at once.
TEST(CountedD3D12Test, FramesFollowOneAnotherWithoutWaiting) {
    const std::unique_ptr<CountedDriver> counted = OpenCountedDirect3D12();
    RenderDriver& driver = counted->Driver();
    const int texture = driver.CreateTexture(WhiteTexel());
    for (int frame = 0; frame < 5; ++frame) {
        driver.Clear();
        driver.DrawQuad(texture, PixelQuad(frame, 0), Rgb8{200, 100, 50}, BLEND_MASK);
        driver.Present();
    }
    EXPECT_EQ(counted->UnservedCalls(), 0);
}

TEST(CountedD3D12Test, ACallItDoesNotServeIsCountedAgainstIt) {
    const std::unique_ptr<CountedDriver> counted = OpenCountedDirect3D12();
    auto* device = static_cast<ID3D12Device*>(Direct3D12DriverDevice(counted->Driver()));
    const std::int64_t calls = counted->ApiCalls();
    // The driver has one node in mind and never asks: none of the calls the counting device serves.
    device->GetNodeCount();
    EXPECT_EQ(counted->UnservedCalls(), 1);
    EXPECT_EQ(counted->ApiCalls(), calls);
}

}  // namespace
