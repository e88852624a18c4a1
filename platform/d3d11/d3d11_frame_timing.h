// Direct3D 11's timestamp queries as frame timing slots.
#pragma once

#include <memory>

#include "platform/gfx2d/frame_timing.h"

struct ID3D11Device;
struct ID3D11DeviceContext;

// Slots of D3D11_QUERY_TIMESTAMP pairs inside a D3D11_QUERY_TIMESTAMP_DISJOINT bracket (which also
// gives the counter's frequency); null when the device cannot make them. The device and context must
// outlive the slots.
std::unique_ptr<TimestampSlots> CreateD3D11TimestampSlots(ID3D11Device& device, ID3D11DeviceContext& context);
