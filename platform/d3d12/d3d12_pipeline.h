// The Direct3D 12 driver's drawing state, made once on a device: a root signature made in code (the
// texture's table, the vertex shader's table of dual-source weights, the screen as root constants, a
// static nearest sampler), one pipeline state per blend state on the shaders both Direct3D drivers
// draw with, and the weights' texels as the vertex shader's table holds them.
#pragma once

#include "platform/win32/windows_include.h"
// Methods that return structures take an explicit return slot, as the API's own DLLs expect.
#define WIDL_EXPLICIT_AGGREGATE_RETURNS
#include <d3d12.h>

#include <array>

#include "platform/gfx2d/blend_states.h"
#include "platform/gfx2d/dual_source_weights.h"
#include "platform/win32/com_ptr.h"

// Root parameters, in the order the root signature declares them: the pixel shaders' texture (t0),
// the vertex shader's table of dual-source weights (its own t0) and the screen's size (b0).
enum D3D12RootParameter : UINT { TEXTURE_TABLE, WEIGHT_TABLE, SCREEN_CONSTANTS, ROOT_PARAMETER_COUNT };

struct D3D12ScreenConstants {
    float pixelsToClip[2];  // 2 / width, 2 / height
};

// D3D12SerializeRootSignature, which the driver loads from d3d12.dll.
using SerializeRootSignatureFunction = HRESULT(WINAPI*)(const D3D12_ROOT_SIGNATURE_DESC* description,
                                                        D3D_ROOT_SIGNATURE_VERSION version, ID3DBlob** blob,
                                                        ID3DBlob** errors);

// Throws PlatformError (the serialiser's first line of errors) or DxgiCallError.
ComPtr<ID3D12RootSignature> CreateD3D12RootSignature(ID3D12Device& device,
                                                     SerializeRootSignatureFunction serialize);

// One per blend state (BLEND_STATES), the dual-source one at its index 0.
using D3D12PipelineStates = std::array<ComPtr<ID3D12PipelineState>, BLEND_STATE_COUNT>;
// Compiles the shaders (platform/hlsl). Throws PlatformError or DxgiCallError.
D3D12PipelineStates CreateD3D12PipelineStates(ID3D12Device& device, ID3D12RootSignature& rootSignature);

// The shader's dualSourceWeights texture: one column per mode code, row 0 alphaConstant,
// alphaFromTexel, alphaCut and row 1 keep, keepPerAlpha, source, as the 2D layer's table has them.
inline constexpr int D3D12_WEIGHT_ROWS = 2;
using D3D12WeightTexels = std::array<float, DUAL_SOURCE_MODE_COUNT * D3D12_WEIGHT_ROWS * 4>;
D3D12WeightTexels DualSourceWeightTexels();
