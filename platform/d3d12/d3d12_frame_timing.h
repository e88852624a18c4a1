// Direct3D 12's timestamp queries as frame timing slots.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/gfx2d/frame_timing.h"

struct ID3D12Device;
struct ID3D12CommandQueue;
struct ID3D12GraphicsCommandList;
struct ID3D12Fence;

// Slots of timestamp pairs in a query heap of `device`, written into `list` (the driver's one list,
// recorded anew each frame) and resolved there into a read-back buffer. A slot is read once `fence`
// has passed the value `nextFenceValue` held when the slot ended, the one its frame is submitted with.
// Null when `queue` gives no timestamp frequency or the heap or buffer cannot be made. The device,
// list, fence and value must outlive the slots.
std::unique_ptr<TimestampSlots> CreateD3D12TimestampSlots(ID3D12Device& device, ID3D12CommandQueue& queue,
                                                          ID3D12GraphicsCommandList& list, ID3D12Fence& fence,
                                                          const std::uint64_t& nextFenceValue);
