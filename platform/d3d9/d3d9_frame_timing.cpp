// Frame timing on Direct3D 9: per slot a disjoint query opened when the frame begins, a timestamp
// there and one where it ends, the disjoint query closed, and the counter's frequency. GetData is
// asked without D3DGETDATA_FLUSH: it answers S_FALSE until the device has passed the queries and
// never waits (the Present that follows hands the frame's commands to the device).
#include "platform/d3d9/d3d9_frame_timing.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <d3d9.h>

#include <array>
#include <cstdint>

namespace {

struct D3D9SlotQueries {
    IDirect3DQuery9* disjoint = nullptr;
    IDirect3DQuery9* begin = nullptr;
    IDirect3DQuery9* end = nullptr;
    IDirect3DQuery9* frequency = nullptr;
};

template <typename T>
HRESULT D3D9QueryData(IDirect3DQuery9* query, T& value) {
    return query->GetData(&value, sizeof value, 0);
}

class D3D9TimestampSlots final : public TimestampSlots {
public:
    D3D9TimestampSlots() = default;
    ~D3D9TimestampSlots() override {
        for (D3D9SlotQueries& slot : slots_)
            for (IDirect3DQuery9* query : {slot.disjoint, slot.begin, slot.end, slot.frequency})
                if (query != nullptr) query->Release();
    }
    D3D9TimestampSlots(const D3D9TimestampSlots&) = delete;
    D3D9TimestampSlots& operator=(const D3D9TimestampSlots&) = delete;

    bool Create(IDirect3DDevice9& device) {
        for (D3D9SlotQueries& slot : slots_) {
            if (FAILED(device.CreateQuery(D3DQUERYTYPE_TIMESTAMPDISJOINT, &slot.disjoint)) ||
                FAILED(device.CreateQuery(D3DQUERYTYPE_TIMESTAMP, &slot.begin)) ||
                FAILED(device.CreateQuery(D3DQUERYTYPE_TIMESTAMP, &slot.end)) ||
                FAILED(device.CreateQuery(D3DQUERYTYPE_TIMESTAMPFREQ, &slot.frequency)))
                return false;
        }
        return true;
    }

    void WriteBegin(int slot) override {
        slots_[slot].disjoint->Issue(D3DISSUE_BEGIN);
        slots_[slot].begin->Issue(D3DISSUE_END);
    }
    void WriteEnd(int slot) override {
        slots_[slot].end->Issue(D3DISSUE_END);
        slots_[slot].disjoint->Issue(D3DISSUE_END);
        slots_[slot].frequency->Issue(D3DISSUE_END);
    }

    Read ReadSlot(int slot, std::uint64_t& nanoseconds) override {
        const D3D9SlotQueries& queries = slots_[slot];
        BOOL disjoint = FALSE;
        UINT64 frequency = 0, begin = 0, end = 0;
        for (const HRESULT result :
             {D3D9QueryData(queries.disjoint, disjoint), D3D9QueryData(queries.frequency, frequency),
              D3D9QueryData(queries.begin, begin), D3D9QueryData(queries.end, end)}) {
            if (FAILED(result)) return Read::Lost;  // a lost device among them
            if (result == S_FALSE) return Read::Pending;
        }
        // A disjoint frame's counter changed frequency or stopped: its two stamps do not compare.
        if (disjoint || frequency == 0 || end < begin) return Read::Lost;
        const UINT64 ticks = end - begin;
        nanoseconds = ticks / frequency * 1000000000u + ticks % frequency * 1000000000u / frequency;
        return Read::Ready;
    }

private:
    std::array<D3D9SlotQueries, SLOT_COUNT> slots_{};
};

}  // namespace

std::unique_ptr<TimestampSlots> CreateD3D9TimestampSlots(IDirect3DDevice9& device) {
    for (const D3DQUERYTYPE type :
         {D3DQUERYTYPE_TIMESTAMP, D3DQUERYTYPE_TIMESTAMPDISJOINT, D3DQUERYTYPE_TIMESTAMPFREQ})
        if (FAILED(device.CreateQuery(type, nullptr)))
            return nullptr;  // a null query asks whether the type exists
    auto slots = std::make_unique<D3D9TimestampSlots>();
    if (!slots->Create(device)) return nullptr;
    return slots;
}
