// What only the Direct3D 9 driver has: the lost-device path (driven through its result filter on a
// healthy device) and textures padded to power-of-two sides.
#include "platform/win32/windows_include.h"
#include <d3d9.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/d3d9/d3d9_driver.h"
#include "platform/platform.h"
#include "platform/platform_error.h"
#include "platform/gfx2d/render_driver.h"
#include "platform/window/window.h"
#include "tests/support/pixel_quads.h"

namespace {

constexpr Rgb8 WHITE_RGB{255, 255, 255};

// Plays a lost device: the listed Present answers replace the device's, and while lost,
// TestCooperativeLevel answers with the scripted sequence. Every call is counted.
struct LostDeviceScript {
    int presentsBeforeLoss = 0;  // Presents answered truthfully before the one reported lost
    int lostPolls = 0;           // TestCooperativeLevel answers of DEVICELOST before DEVICENOTRESET
    int failedResets = 0;        // Resets reported failed before one succeeds

    int presents = 0, polls = 0, resets = 0;
    bool lostReported = false;

    long Filter(DriverCall call, long result) {
        switch (call) {
            case DriverCall::Present:
                if (++presents == presentsBeforeLoss + 1 && !lostReported) {
                    lostReported = true;
                    return D3DERR_DEVICELOST;
                }
                return result;
            case DriverCall::TestCooperativeLevel:
                ++polls;
                return polls <= lostPolls ? D3DERR_DEVICELOST : D3DERR_DEVICENOTRESET;
            case DriverCall::Reset:
                ++resets;
                return resets <= failedResets ? D3DERR_INVALIDCALL : result;
            default:
                return result;
        }
    }
};

class D3D9LostDevice : public ::testing::Test {
protected:
    void Open(LostDeviceScript& script) {
        DriverTestHooks hooks;
        hooks.resultFilter = [&script](DriverCall call, long result) { return script.Filter(call, result); };
        driver_ = CreateDirect3D9Driver(*window_, hooks);
    }
    void TearDown() override { driver_.reset(); }

    std::unique_ptr<Window> window_ = OpenDesktopWindow("lost device", 800, 600);
    std::unique_ptr<RenderDriver> driver_;
};

struct RecoveryCase {
    const char* name;
    int lostPolls;
    int failedResets;
};

class D3D9Recovery : public D3D9LostDevice, public ::testing::WithParamInterface<RecoveryCase> {};

// The Present that finds the device lost waits in it, polling, until a Reset succeeds once the
// device answers DEVICENOTRESET (a failed Reset leaves it lost, polled again); the next frame is then
// drawn on a device that shows it.
TEST_P(D3D9Recovery, ThePresentThatFindsItLostWaitsUntilAResetSucceeds) {
    const RecoveryCase c = GetParam();
    LostDeviceScript script;
    script.presentsBeforeLoss = 1;
    script.lostPolls = c.lostPolls;
    script.failedResets = c.failedResets;
    Open(script);

    driver_->Present();
    EXPECT_EQ(script.polls, 0);
    EXPECT_TRUE(driver_->LastPresentShown());
    driver_->Present();  // reported lost: its frame was dropped
    EXPECT_FALSE(driver_->LastPresentShown());
    EXPECT_EQ(script.resets, c.failedResets + 1);
    EXPECT_EQ(script.polls, c.lostPolls + c.failedResets + 1);
    // Back to normal: Presents reach the device and nothing more is polled.
    const int presentsBefore = script.presents;
    driver_->Present();
    EXPECT_TRUE(driver_->LastPresentShown());
    driver_->Present();
    EXPECT_EQ(script.presents, presentsBefore + 2);
    EXPECT_EQ(script.polls, c.lostPolls + c.failedResets + 1);
}

INSTANTIATE_TEST_SUITE_P(Scripts, D3D9Recovery,
                         ::testing::Values(RecoveryCase{"ResetAtOnce", 0, 0},
                                           RecoveryCase{"LostForThreePolls", 3, 0},
                                           RecoveryCase{"FirstResetFails", 1, 1}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

struct FailureCase {
    const char* name;
    long presentAnswer;  // the second Present's
    long pollAnswer;     // every TestCooperativeLevel's
    int polls;           // TestCooperativeLevel calls until the run ends
    const char* message;
};

// A window nothing of which is visible: Present succeeds with S_PRESENT_OCCLUDED, which needs no reset;
// that frame alone showed nothing.
TEST_F(D3D9LostDevice, AnOccludedPresentShowedNothingAndNeedsNoReset) {
    int presents = 0, polls = 0;
    DriverTestHooks hooks;
    hooks.resultFilter = [&](DriverCall call, long result) -> long {
        if (call == DriverCall::Present)
            return ++presents == 2 ? static_cast<long>(S_PRESENT_OCCLUDED) : result;
        if (call == DriverCall::TestCooperativeLevel) ++polls;
        return result;
    };
    driver_ = CreateDirect3D9Driver(*window_, hooks);
    const bool shown[] = {true, false, true};
    for (const bool expected : shown) {
        EXPECT_NO_THROW(driver_->Present());
        EXPECT_EQ(driver_->LastPresentShown(), expected) << presents;
    }
    EXPECT_EQ(polls, 0);
}

class D3D9Failure : public D3D9LostDevice, public ::testing::WithParamInterface<FailureCase> {};

// What the device does not come back from ends the run with one line naming the call and its
// HRESULT; a device that stays lost, after 200 polls 50 ms apart.
TEST_P(D3D9Failure, EndsTheRunWithOneLine) {
    const FailureCase c = GetParam();
    int presents = 0, polls = 0;
    DriverTestHooks hooks;
    hooks.resultFilter = [&](DriverCall call, long result) -> long {
        if (call == DriverCall::Present) return ++presents == 2 ? c.presentAnswer : result;
        if (call == DriverCall::TestCooperativeLevel) {
            ++polls;
            return c.pollAnswer;
        }
        return result;
    };
    driver_ = CreateDirect3D9Driver(*window_, hooks);
    driver_->Present();
    try {
        driver_->Present();
        ADD_FAILURE() << "the second Present did not end the run";
    } catch (const PlatformError& error) {
        EXPECT_STREQ(error.what(), c.message);
    }
    EXPECT_EQ(polls, c.polls);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, D3D9Failure,
    ::testing::Values(
        FailureCase{"PresentInvalidCall", static_cast<long>(0x8876086C), D3D_OK, 0,
                    "IDirect3DDevice9::Present failed: 0x8876086C (D3DERR_INVALIDCALL)"},
        FailureCase{"PresentDriverError", static_cast<long>(0x88760827), D3D_OK, 0,
                    "IDirect3DDevice9::Present failed: 0x88760827 (D3DERR_DRIVERINTERNALERROR)"},
        FailureCase{"PollDriverError", static_cast<long>(0x88760868), static_cast<long>(0x88760827), 1,
                    "IDirect3DDevice9::TestCooperativeLevel failed: 0x88760827 (D3DERR_DRIVERINTERNALERROR)"},
        FailureCase{"LostForGood", static_cast<long>(0x88760868), static_cast<long>(0x88760868), 200,
                    "the Direct3D 9 device stayed lost for 10 s: IDirect3DDevice9::TestCooperativeLevel "
                    "answers D3DERR_DEVICELOST"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// Reset puts every render state back to its default (no alpha test, reference 0, culling on, no
// blending). The driver must send its fixed states again and forget its cache, or the first draws
// after the reset use the wrong state.
TEST_F(D3D9LostDevice, StatesAreSentAgainAfterAReset) {
    LostDeviceScript script;
    Open(script);
    const int clear = driver_->CreateTexture(SolidTexel(255, 255, 255, 100));  // below the mask cut
    const int faint = driver_->CreateTexture(SolidTexel(255, 255, 255, 50));
    const int grey = driver_->CreateTexture(SolidTexel(100, 100, 100, 255));
    // Leave the cache holding the texture and mode that the first draw after the reset uses.
    driver_->Clear();
    driver_->DrawQuad(grey, RectQuad(0, 0, 1, 1), WHITE_RGB, BLEND_MASK);
    driver_->DrawQuad(faint, RectQuad(0, 0, 1, 1), WHITE_RGB, BLEND_ADD);
    driver_->Present();  // lost, then reset at once
    ASSERT_EQ(script.resets, 1);

    driver_->Clear();
    driver_->DrawQuad(faint, RectQuad(10, 10, 8, 8), WHITE_RGB, BLEND_ADD);   // 0 + 255 x 50/255
    driver_->DrawQuad(clear, RectQuad(30, 10, 8, 8), WHITE_RGB, BLEND_MASK);  // dropped by the alpha test
    ScreenQuad mirrored = RectQuad(50, 10, 8, 8);
    std::swap(mirrored.corner[1], mirrored.corner[3]);
    driver_->DrawQuad(grey, mirrored, WHITE_RGB, BLEND_MASK);  // drawn: no culling
    const RgbaImage frame = driver_->ReadBackBuffer();
    const std::vector<int> added = RgbAt(frame, 13, 13);
    for (int channel : added) EXPECT_NEAR(channel, 50, 1);
    EXPECT_EQ(RgbAt(frame, 33, 13), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(RgbAt(frame, 53, 13), (std::vector<int>{100, 100, 100}));
}

// Managed textures survive a reset: the driver keeps using the same indices.
TEST_F(D3D9LostDevice, TexturesSurviveAReset) {
    LostDeviceScript script;
    Open(script);
    const int red = driver_->CreateTexture(SolidTexel(255, 0, 0, 255));
    driver_->Present();
    ASSERT_EQ(script.resets, 1);
    driver_->Clear();
    driver_->DrawQuad(red, RectQuad(5, 5, 4, 4), WHITE_RGB, BLEND_SOLID);
    EXPECT_EQ(RgbAt(driver_->ReadBackBuffer(), 6, 6), (std::vector<int>{255, 0, 0}));
}

// Devices that only take power-of-two textures get padded ones; what lands on screen is the same.
TEST(D3D9PaddedTextures, PaddedTexturesShowOnlyTheImage) {
    auto window = OpenDesktopWindow("padded", 800, 600);
    DriverTestHooks hooks;
    hooks.forcePowerOfTwoTextures = true;
    auto driver = CreateDirect3D9Driver(*window, hooks);

    RgbaImage image;
    image.width = 3;
    image.height = 5;
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 3; ++x) {
            image.pixels.insert(image.pixels.end(), {static_cast<std::uint8_t>(80 * x + 10),
                                                     static_cast<std::uint8_t>(50 * y + 5), 200, 255});
        }
    }
    const int texture = driver->CreateTexture(image);
    driver->Clear();
    driver->DrawQuad(texture, RectQuad(100, 100, 3, 5), WHITE_RGB, BLEND_SOLID);
    driver->DrawQuad(texture, RectQuad(200, 100, 6, 10), WHITE_RGB, BLEND_SOLID);
    const RgbaImage frame = driver->ReadBackBuffer();
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 6; ++x) {
            const std::vector<int> expected{80 * (x / 2) + 10, 50 * (y / 2) + 5, 200};
            if (x < 3 && y < 5) {
                EXPECT_EQ(RgbAt(frame, 100 + x, 100 + y), (std::vector<int>{80 * x + 10, 50 * y + 5, 200}));
            }
            EXPECT_EQ(RgbAt(frame, 200 + x, 100 + y), expected) << x << ", " << y;
        }
    }
    // Nothing of the padding shows beyond the image's edges.
    EXPECT_EQ(RgbAt(frame, 206, 105), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(RgbAt(frame, 203, 110), (std::vector<int>{0, 0, 0}));
    driver.reset();
}

}  // namespace
