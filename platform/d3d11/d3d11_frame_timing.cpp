// Frame timing on Direct3D 11: per slot a disjoint query begun when the frame begins, a timestamp there
// and one where it ends, the disjoint query ended. GetData is asked with DONOTFLUSH: it answers S_FALSE
// until the device has passed the queries and never waits (the Present that follows hands the
// frame's commands to the device).
#include "platform/d3d11/d3d11_frame_timing.h"

#include "platform/win32/windows_include.h"
#include <d3d11.h>

#include <array>
#include <cstdint>

#include "platform/win32/com_ptr.h"

namespace {

struct D3D11SlotQueries {
    ComPtr<ID3D11Query> disjoint;
    ComPtr<ID3D11Query> begin;
    ComPtr<ID3D11Query> end;
};

template <typename T>
HRESULT D3D11QueryData(ID3D11DeviceContext& context, ID3D11Query* query, T& value) {
    return context.GetData(query, &value, sizeof value, D3D11_ASYNC_GETDATA_DONOTFLUSH);
}

class D3D11TimestampSlots final : public TimestampSlots {
public:
    explicit D3D11TimestampSlots(ID3D11DeviceContext& context) : context_(context) {}

    bool Create(ID3D11Device& device) {
        D3D11_QUERY_DESC disjoint{D3D11_QUERY_TIMESTAMP_DISJOINT, 0};
        D3D11_QUERY_DESC stamp{D3D11_QUERY_TIMESTAMP, 0};
        for (D3D11SlotQueries& slot : slots_) {
            if (FAILED(device.CreateQuery(&disjoint, slot.disjoint.Put())) ||
                FAILED(device.CreateQuery(&stamp, slot.begin.Put())) ||
                FAILED(device.CreateQuery(&stamp, slot.end.Put())))
                return false;
        }
        return true;
    }

    void WriteBegin(int slot) override {
        context_.Begin(slots_[slot].disjoint.Get());
        context_.End(slots_[slot].begin.Get());
    }
    void WriteEnd(int slot) override {
        context_.End(slots_[slot].end.Get());
        context_.End(slots_[slot].disjoint.Get());
    }

    Read ReadSlot(int slot, std::uint64_t& nanoseconds) override {
        const D3D11SlotQueries& queries = slots_[slot];
        D3D11_QUERY_DATA_TIMESTAMP_DISJOINT disjoint{};
        UINT64 begin = 0, end = 0;
        for (const HRESULT result : {D3D11QueryData(context_, queries.disjoint.Get(), disjoint),
                                     D3D11QueryData(context_, queries.begin.Get(), begin),
                                     D3D11QueryData(context_, queries.end.Get(), end)}) {
            if (FAILED(result)) return Read::Lost;  // a removed device among them
            if (result == S_FALSE) return Read::Pending;
        }
        // A disjoint frame's counter changed frequency or stopped: its two stamps do not compare.
        const UINT64 frequency = disjoint.Frequency;
        if (disjoint.Disjoint || frequency == 0 || end < begin) return Read::Lost;
        const UINT64 ticks = end - begin;
        nanoseconds = ticks / frequency * 1000000000u + ticks % frequency * 1000000000u / frequency;
        return Read::Ready;
    }

private:
    ID3D11DeviceContext& context_;
    std::array<D3D11SlotQueries, SLOT_COUNT> slots_{};
};

}  // namespace

std::unique_ptr<TimestampSlots> CreateD3D11TimestampSlots(ID3D11Device& device,
                                                          ID3D11DeviceContext& context) {
    auto slots = std::make_unique<D3D11TimestampSlots>(context);
    if (!slots->Create(device)) return nullptr;
    return slots;
}
