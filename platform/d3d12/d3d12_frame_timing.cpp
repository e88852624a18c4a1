// Frame timing on Direct3D 12: two timestamp queries per slot, resolved into a read-back buffer in the
// frame's own commands; a slot is read once the fence has passed the frame that resolved it, so a read
// never waits.
#include "platform/d3d12/d3d12_frame_timing.h"

#include <array>
#include <type_traits>
#include <utility>

#include "platform/d3d12/d3d12_buffers.h"

namespace {

static_assert(std::is_same_v<UINT64, std::uint64_t>, "fence values pass as std::uint64_t");

class D3D12TimestampSlots final : public TimestampSlots {
public:
    D3D12TimestampSlots(ID3D12GraphicsCommandList& list, ID3D12Fence& fence, const UINT64& nextFenceValue,
                        ComPtr<ID3D12QueryHeap> heap, ComPtr<ID3D12Resource> results, const UINT64* mapped,
                        UINT64 frequency)
        : list_(list),
          fence_(fence),
          nextFenceValue_(nextFenceValue),
          heap_(std::move(heap)),
          results_(std::move(results)),
          mapped_(mapped),
          frequency_(frequency) {}
    ~D3D12TimestampSlots() override { results_->Unmap(0, nullptr); }

    void WriteBegin(int slot) override {
        list_.EndQuery(heap_.Get(), D3D12_QUERY_TYPE_TIMESTAMP, static_cast<UINT>(2 * slot));
    }

    void WriteEnd(int slot) override {
        list_.EndQuery(heap_.Get(), D3D12_QUERY_TYPE_TIMESTAMP, static_cast<UINT>(2 * slot + 1));
        list_.ResolveQueryData(heap_.Get(), D3D12_QUERY_TYPE_TIMESTAMP, static_cast<UINT>(2 * slot), 2,
                               results_.Get(), static_cast<UINT64>(2 * slot) * sizeof(UINT64));
        // The frame's list is submitted with the next fence value.
        doneAt_[static_cast<std::size_t>(slot)] = nextFenceValue_;
    }

    Read ReadSlot(int slot, std::uint64_t& nanoseconds) override {
        const UINT64 completed = fence_.GetCompletedValue();
        if (completed == UINT64_MAX) return Read::Lost;  // a removed device
        if (completed < doneAt_[static_cast<std::size_t>(slot)]) return Read::Pending;
        const UINT64 begin = mapped_[2 * slot];
        const UINT64 end = mapped_[2 * slot + 1];
        if (end < begin) return Read::Lost;
        nanoseconds = static_cast<std::uint64_t>(static_cast<double>(end - begin) * 1e9 /
                                                 static_cast<double>(frequency_));
        return Read::Ready;
    }

private:
    ID3D12GraphicsCommandList& list_;
    ID3D12Fence& fence_;
    const UINT64& nextFenceValue_;
    ComPtr<ID3D12QueryHeap> heap_;
    ComPtr<ID3D12Resource> results_;
    const UINT64* mapped_;
    UINT64 frequency_;
    std::array<UINT64, SLOT_COUNT> doneAt_{};  // the fence value after which the slot's results are there
};

}  // namespace

std::unique_ptr<TimestampSlots> CreateD3D12TimestampSlots(ID3D12Device& device, ID3D12CommandQueue& queue,
                                                          ID3D12GraphicsCommandList& list, ID3D12Fence& fence,
                                                          const std::uint64_t& nextFenceValue) {
    UINT64 frequency = 0;
    if (FAILED(queue.GetTimestampFrequency(&frequency)) || frequency == 0) return nullptr;
    D3D12_QUERY_HEAP_DESC heapDescription{};
    heapDescription.Type = D3D12_QUERY_HEAP_TYPE_TIMESTAMP;
    heapDescription.Count = 2 * TimestampSlots::SLOT_COUNT;
    ComPtr<ID3D12QueryHeap> heap;
    if (FAILED(device.CreateQueryHeap(&heapDescription, __uuidof(ID3D12QueryHeap),
                                      reinterpret_cast<void**>(heap.Put()))))
        return nullptr;
    HRESULT result = S_OK;
    ComPtr<ID3D12Resource> results = CreateHostBuffer(
        device, D3D12_HEAP_TYPE_READBACK, 2 * TimestampSlots::SLOT_COUNT * sizeof(UINT64), result);
    if (FAILED(result)) return nullptr;
    // A read-back buffer may stay mapped; each slot is read only after the fence says it was written.
    const void* mapped = MapWhole(*results, result, true);
    if (FAILED(result)) return nullptr;
    return std::make_unique<D3D12TimestampSlots>(list, fence, nextFenceValue, std::move(heap),
                                                 std::move(results), static_cast<const UINT64*>(mapped),
                                                 frequency);
}
