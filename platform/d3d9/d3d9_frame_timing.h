// Direct3D 9's timestamp queries as frame timing slots.
#pragma once

#include <memory>

#include "platform/gfx2d/frame_timing.h"

struct IDirect3DDevice9;

// Slots of D3DQUERYTYPE_TIMESTAMP pairs inside a TIMESTAMPDISJOINT bracket, with the frame's
// TIMESTAMPFREQ; null when the device offers any of the three query types not. The device must
// outlive the slots.
std::unique_ptr<TimestampSlots> CreateD3D9TimestampSlots(IDirect3DDevice9& device);
