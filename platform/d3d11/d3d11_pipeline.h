// The Direct3D 11 driver's drawing state, made once on a device: the shaders of sprite.hlsl, the input
// layout of ModeVertex, a blend state per row of the shared table with the pixel program that goes with
// it, the sampler, the rasteriser state, the screen's constants and the dual-source weight table; and
// textures as the driver makes them. Shared with the tools that draw through the driver's device.
#pragma once

#include "platform/win32/windows_include.h"
#include <d3d11.h>

#include <array>

#include "platform/gfx2d/blend_states.h"
#include "platform/image/rgba_image.h"
#include "platform/win32/com_ptr.h"

struct D3D11Texture {
    ComPtr<ID3D11Texture2D> texture;
    ComPtr<ID3D11ShaderResourceView> view;
};

// An immutable R8G8B8A8 texture of the image's pixels and its view. Throws TextureError naming the
// failed call (the caller checks the image's size first).
D3D11Texture CreateD3D11Texture(ID3D11Device& device, const RgbaImage& image);

class D3D11Pipeline {
public:
    // For a back buffer of width x height. Compiles the shaders (d3d11_shaders.h). Throws PlatformError.
    D3D11Pipeline(ID3D11Device& device, int width, int height);

    // Everything no quad changes: input layout and topology, the vertex program with its constants and
    // table, the sampler, the rasteriser state and the viewport, no depth or stencil. Leaves vertex and
    // index buffers, texture, blend state, pixel program and render target to the caller.
    void BindFixed(ID3D11DeviceContext& context) const;
    // DUAL_SOURCE_BLEND_STATE or a blend mode's state, and the pixel program it draws with.
    ID3D11BlendState* BlendState(int state) const {
        return blendStates_[static_cast<std::size_t>(state)].Get();
    }
    ID3D11PixelShader* PixelShader(int state) const;

private:
    int width_;
    int height_;
    ComPtr<ID3D11VertexShader> vertexShader_;
    ComPtr<ID3D11PixelShader> spritePixel_;
    ComPtr<ID3D11PixelShader> maskedPixel_;
    ComPtr<ID3D11PixelShader> dualSourcePixel_;
    ComPtr<ID3D11InputLayout> inputLayout_;
    ComPtr<ID3D11Buffer> screen_;
    ComPtr<ID3D11Texture2D> weights_;
    ComPtr<ID3D11ShaderResourceView> weightsView_;
    ComPtr<ID3D11SamplerState> sampler_;
    ComPtr<ID3D11RasterizerState> rasteriser_;
    std::array<ComPtr<ID3D11BlendState>, BLEND_STATE_COUNT> blendStates_;
};
