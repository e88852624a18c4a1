#include "platform/gfx2d/frame_timing.h"

#include <algorithm>
#include <chrono>

std::int64_t FrameTimer::HostNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void FrameTimer::Poll() {
    for (int slot = 0; slot < TimestampSlots::SLOT_COUNT; ++slot) {
        if (state_[slot] != Slot::Pending) continue;
        std::uint64_t nanoseconds = 0;
        const TimestampSlots::Read read = slots_->ReadSlot(slot, nanoseconds);
        if (read == TimestampSlots::Read::Pending) continue;
        state_[slot] = Slot::Free;
        if (read != TimestampSlots::Read::Ready) continue;
        // The device cannot have spent longer on a frame than has passed since the frame began to be
        // recorded (1 % and 0.1 ms allowed for two clocks). More is a value the device made up, as
        // llvmpipe does for the first elapsed-time query of a context.
        const double since = static_cast<double>(HostNanoseconds() - begunAt_[slot]);
        if (static_cast<double>(nanoseconds) <= since * 1.01 + 100000)
            ready_.push_back({frameOf_[slot], nanoseconds});
    }
}

void FrameTimer::FrameBegun() {
    Poll();
    if (open_ >= 0 || state_[next_] != Slot::Free) return;
    open_ = next_;
    next_ = (next_ + 1) % TimestampSlots::SLOT_COUNT;
    state_[open_] = Slot::Open;
    begunAt_[open_] = HostNanoseconds();
    slots_->WriteBegin(open_);
}

void FrameTimer::FrameEnded() {
    if (open_ >= 0) {
        slots_->WriteEnd(open_);
        state_[open_] = Slot::Pending;
        frameOf_[open_] = presents_;
        open_ = -1;
    }
    ++presents_;
}

void FrameTimer::Collect(std::vector<DeviceFrameTime>& into) {
    Poll();
    std::sort(ready_.begin(), ready_.end(),
              [](const DeviceFrameTime& a, const DeviceFrameTime& b) { return a.frame < b.frame; });
    into.insert(into.end(), ready_.begin(), ready_.end());
    ready_.clear();
}
