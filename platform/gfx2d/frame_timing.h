// Device time per frame for the drivers whose API has timestamp queries: the bookkeeping every such
// driver shares (FrameTimer), over the few calls that are the API's own (TimestampSlots). A driver
// writes a timestamp when a frame begins (Clear) and one when it ends (before Present), and reads
// the pair back frames later, once the device has passed both; nothing here ever waits for the device.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// The device's time for one frame, from the timestamp written at its Clear to the one written before
// its Present.
struct DeviceFrameTime {
    std::uint64_t frame;        // Presents counted from the start of timing: 0 is the first frame
    std::uint64_t nanoseconds;  // on the device's clock
    bool operator==(const DeviceFrameTime&) const = default;
};

// A fixed number of slots of the API's timer queries, each holding what times one frame: two
// timestamps, or an elapsed-time query begun and ended. The FrameTimer reuses a slot only after
// reading it, so an implementation never overwrites a result that has not been read.
class TimestampSlots {
public:
    static constexpr int SLOT_COUNT = 8;  // frames whose results may be outstanding at once

    enum class Read { Pending, Ready, Lost };

    virtual ~TimestampSlots() = default;
    // Records the frame's beginning in its commands.
    virtual void WriteBegin(int slot) = 0;
    // Records its end.
    virtual void WriteEnd(int slot) = 0;
    // Pending until the device has written both; Ready with the time between them; Lost when the
    // device cannot tell (a disjoint clock, a lost device): the frame stays untimed. Never waits.
    virtual Read ReadSlot(int slot, std::uint64_t& nanoseconds) = 0;
};

class FrameTimer {
public:
    explicit FrameTimer(std::unique_ptr<TimestampSlots> slots) : slots_(std::move(slots)) {}

    // When the driver opens a frame. A frame already open stays the one being timed; when every slot
    // still waits for the device, this frame goes untimed.
    void FrameBegun();
    // At every Present, whether or not the frame was opened: Presents number the frames.
    void FrameEnded();
    // Appends the frames timed since the last call, oldest first.
    void Collect(std::vector<DeviceFrameTime>& into);

private:
    enum class Slot { Free, Open, Pending };
    void Poll();
    // The host's steady clock, in nanoseconds.
    static std::int64_t HostNanoseconds();

    std::unique_ptr<TimestampSlots> slots_;
    std::array<Slot, TimestampSlots::SLOT_COUNT> state_{};
    std::array<std::uint64_t, TimestampSlots::SLOT_COUNT> frameOf_{};
    std::array<std::int64_t, TimestampSlots::SLOT_COUNT> begunAt_{};  // host time of the frame's beginning
    int open_ = -1;
    int next_ = 0;
    std::uint64_t presents_ = 0;
    std::vector<DeviceFrameTime> ready_;
};

// A timer over `slots`; none when the device has no timestamps (slots is null).
inline std::unique_ptr<FrameTimer> StartFrameTimer(std::unique_ptr<TimestampSlots> slots) {
    return slots ? std::make_unique<FrameTimer>(std::move(slots)) : nullptr;
}
