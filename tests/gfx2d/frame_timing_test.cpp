// The frame timing every timed driver shares, over a scripted device: frames are numbered by Presents,
// a result is taken only once the device has passed the frame, a slot is never written again before
// it was read, and frames the slots cannot hold go untimed without shifting the numbers.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "platform/gfx2d/frame_timing.h"

namespace {

// A device that has finished every frame below `passed`; the time it reports for frame f is
// 1000 * (f + 1) ns, so a result names its frame. It fails the test on any misuse of a slot.
struct ScriptedDevice {
    std::uint64_t current = 0;  // the frame the driver is recording
    std::uint64_t passed = 0;
    std::set<std::uint64_t> disjoint;  // frames whose clock the device says was disjoint
    std::set<std::uint64_t> madeUp;    // frames given 1000 s, more than the test has run
    int begins = 0, ends = 0;
};

class ScriptedSlots final : public TimestampSlots {
public:
    explicit ScriptedSlots(ScriptedDevice& device) : device_(device) {}

    void WriteBegin(int slot) override {
        ASSERT_TRUE(slot >= 0 && slot < SLOT_COUNT);
        EXPECT_FALSE(written_[slot]) << "slot " << slot << " written again before it was read";
        written_[slot] = true;
        ended_[slot] = false;
        frame_[slot] = device_.current;
        ++device_.begins;
    }
    void WriteEnd(int slot) override {
        ASSERT_TRUE(written_[slot]) << "slot " << slot << " ended without a beginning";
        EXPECT_EQ(frame_[slot], device_.current) << "a frame's end in another frame than its beginning";
        ended_[slot] = true;
        ++device_.ends;
    }
    Read ReadSlot(int slot, std::uint64_t& nanoseconds) override {
        EXPECT_TRUE(written_[slot] && ended_[slot])
            << "slot " << slot << " read before both stamps were written";
        if (frame_[slot] >= device_.passed) return Read::Pending;
        written_[slot] = false;
        if (device_.disjoint.count(frame_[slot])) return Read::Lost;
        nanoseconds = device_.madeUp.count(frame_[slot]) ? 1'000'000'000'000u : 1000 * (frame_[slot] + 1);
        return Read::Ready;
    }

private:
    ScriptedDevice& device_;
    bool written_[SLOT_COUNT] = {};
    bool ended_[SLOT_COUNT] = {};
    std::uint64_t frame_[SLOT_COUNT] = {};
};

struct Timed {
    ScriptedDevice device;
    FrameTimer timer{std::make_unique<ScriptedSlots>(device)};
    std::vector<DeviceFrameTime> times;

    // One frame: Clear, Present, then the device runs `lag` frames behind the last Present.
    void Frame(std::uint64_t lag) {
        timer.FrameBegun();
        timer.FrameEnded();
        ++device.current;
        device.passed = device.current > lag ? device.current - lag : 0;
    }
};

std::vector<DeviceFrameTime> Expected(std::initializer_list<std::uint64_t> frames) {
    std::vector<DeviceFrameTime> out;
    for (std::uint64_t f : frames) out.push_back({f, 1000 * (f + 1)});
    return out;
}

TEST(FrameTimer, EveryFrameIsTimedOnceTheDevicePassedItAndNotBefore) {
    Timed t;
    for (int f = 0; f < 3; ++f) t.Frame(2);  // the device has passed frame 0 only
    t.timer.Collect(t.times);
    EXPECT_EQ(t.times, Expected({0}));
    for (int f = 3; f < 20; ++f) t.Frame(2);
    t.device.passed = 20;  // the device catches up
    t.timer.Collect(t.times);
    std::vector<DeviceFrameTime> all;
    for (std::uint64_t f = 0; f < 20; ++f) all.push_back({f, 1000 * (f + 1)});
    EXPECT_EQ(t.times, all);
    EXPECT_EQ(t.device.begins, 20);
    EXPECT_EQ(t.device.ends, 20);
}

TEST(FrameTimer, ADeviceFurtherBehindThanTheSlotsHoldLeavesFramesUntimedWithTheirNumbersKept) {
    Timed t;
    const auto lag = static_cast<std::uint64_t>(TimestampSlots::SLOT_COUNT) + 3;
    for (int f = 0; f < 40; ++f) t.Frame(lag);
    t.device.passed = 40;
    t.timer.Collect(t.times);
    // Frames 0..7 fill the slots; at each later Clear only frames lag or more behind have been read.
    ASSERT_FALSE(t.times.empty());
    EXPECT_LT(t.times.size(), 40u);
    for (std::size_t k = 0; k < t.times.size(); ++k) {
        EXPECT_EQ(t.times[k].nanoseconds, 1000 * (t.times[k].frame + 1)) << "a time given to another frame";
        if (k > 0) {
            EXPECT_GT(t.times[k].frame, t.times[k - 1].frame);
        }
    }
    EXPECT_EQ(t.times.front().frame, 0u);
    EXPECT_EQ(t.device.begins, static_cast<int>(t.times.size()));
}

TEST(FrameTimer, PresentsNumberTheFramesAndAFrameOpensOnce) {
    Timed t;
    t.timer.FrameEnded();  // a Present with no frame opened (a window without area): frame 0, untimed
    ++t.device.current;
    t.timer.FrameBegun();
    t.timer.FrameBegun();  // a second Clear in the same frame: still frame 1, one pair of stamps
    t.timer.FrameEnded();
    ++t.device.current;
    t.Frame(0);  // frame 2
    t.device.passed = 3;
    t.timer.Collect(t.times);
    EXPECT_EQ(t.times, Expected({1, 2}));
    EXPECT_EQ(t.device.begins, 2);
}

TEST(FrameTimer, AFrameTheDeviceCannotTimeIsDroppedAndItsSlotUsedAgain) {
    // Frames 1 and 4 disjoint; frame 6 longer than the whole run so far, which no device can take.
    Timed t;
    t.device.disjoint = {1, 4};
    t.device.madeUp = {6};
    for (int f = 0; f < 3 * TimestampSlots::SLOT_COUNT; ++f) t.Frame(1);
    t.device.passed = 3 * TimestampSlots::SLOT_COUNT;
    t.timer.Collect(t.times);
    ASSERT_EQ(t.times.size(), 3u * TimestampSlots::SLOT_COUNT - 3);
    for (const DeviceFrameTime& time : t.times)
        EXPECT_TRUE(time.frame != 1 && time.frame != 4 && time.frame != 6);
    std::vector<DeviceFrameTime> again;
    t.timer.Collect(again);
    EXPECT_TRUE(again.empty()) << "a frame handed out twice";
}

}  // namespace
