// The Direct3D 11 drawing state, made once per device.
#include "platform/d3d11/d3d11_pipeline.h"

#include <cstring>
#include <iterator>

#include "platform/gfx2d/dual_source_weights.h"
#include "platform/gfx2d/mode_vertex.h"
#include "platform/gfx2d/texture_check.h"
#include "platform/hlsl/hlsl_shaders.h"
#include "platform/platform_error.h"
#include "platform/win32/hresult_text.h"

namespace {

// Direct3D 11's blend factors for the colour channels and, set apart, for the alpha channel.
struct D3D11BlendFactors {
    D3D11_BLEND colour;
    // A separate factor is kept because Direct3D 11 refuses the _COLOR factors in the alpha
    // channel's blend. DestinationColour is therefore DEST_COLOR for the colour channels and
    // DEST_ALPHA here; factors that read alpha anyway are the same in both.
    D3D11_BLEND alpha;
};
constexpr BlendFactorRow<D3D11BlendFactors> D3D11_BLEND_FACTORS[] = {
    {BlendFactor::Zero, {D3D11_BLEND_ZERO, D3D11_BLEND_ZERO}},
    {BlendFactor::One, {D3D11_BLEND_ONE, D3D11_BLEND_ONE}},
    {BlendFactor::SourceAlpha, {D3D11_BLEND_SRC_ALPHA, D3D11_BLEND_SRC_ALPHA}},
    {BlendFactor::OneMinusSourceAlpha, {D3D11_BLEND_INV_SRC_ALPHA, D3D11_BLEND_INV_SRC_ALPHA}},
    {BlendFactor::DestinationColour, {D3D11_BLEND_DEST_COLOR, D3D11_BLEND_DEST_ALPHA}},
    {BlendFactor::SecondSourceColour, {D3D11_BLEND_SRC1_COLOR, D3D11_BLEND_SRC1_ALPHA}},
};
static_assert(FollowsBlendFactors(D3D11_BLEND_FACTORS),
              "one Direct3D 11 factor pair per BlendFactor, in enum order");

// Direct3D 11 has no alpha test. A state that asks for one blends instead, weighing the source by the
// alpha the masked pixel program makes 0 or 1 by the test's cut, and the destination by its
// complement: where the test would pass the fragment replaces the destination (x * 1 + d * 0 is x
// exactly), elsewhere the destination stays (x * 0 + d * 1).
D3D11_RENDER_TARGET_BLEND_DESC D3D11BlendOf(const BlendDescription& state) {
    D3D11_RENDER_TARGET_BLEND_DESC blend{};
    blend.RenderTargetWriteMask = D3D11_COLOR_WRITE_ENABLE_ALL;
    blend.BlendOp = D3D11_BLEND_OP_ADD;
    blend.BlendOpAlpha = D3D11_BLEND_OP_ADD;
    const bool masked = state.alphaTest;
    blend.BlendEnable = state.blend || masked ? TRUE : FALSE;
    const BlendFactor source = masked ? BlendFactor::SourceAlpha : state.source;
    const BlendFactor destination = masked ? BlendFactor::OneMinusSourceAlpha : state.destination;
    blend.SrcBlend = BlendFactorIn(D3D11_BLEND_FACTORS, source).colour;
    blend.DestBlend = BlendFactorIn(D3D11_BLEND_FACTORS, destination).colour;
    blend.SrcBlendAlpha = BlendFactorIn(D3D11_BLEND_FACTORS, source).alpha;
    blend.DestBlendAlpha = BlendFactorIn(D3D11_BLEND_FACTORS, destination).alpha;
    return blend;
}

}  // namespace

// The texture and its view are made in one go from the image's pixels. If the view fails, the
// exception releases the texture through its ComPtr, so the caller gets both objects or neither.
D3D11Texture CreateD3D11Texture(ID3D11Device& device, const RgbaImage& image) {
    D3D11_TEXTURE2D_DESC description{};
    description.Width = static_cast<UINT>(image.width);
    description.Height = static_cast<UINT>(image.height);
    description.MipLevels = 1;
    description.ArraySize = 1;
    description.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    description.SampleDesc.Count = 1;
    description.Usage = D3D11_USAGE_IMMUTABLE;
    description.BindFlags = D3D11_BIND_SHADER_RESOURCE;
    // An immutable texture must be given its pixels at creation. The rows are read as tightly
    // packed, four bytes a pixel: a 100 pixel wide image has a pitch of 400 bytes.
    const D3D11_SUBRESOURCE_DATA pixels{image.pixels.data(), static_cast<UINT>(image.width) * 4, 0};
    D3D11Texture texture;
    HRESULT result = device.CreateTexture2D(&description, &pixels, texture.texture.Put());
    if (FAILED(result)) throw TextureError(image, FailedCallText("CreateTexture2D", result));
    result = device.CreateShaderResourceView(texture.texture.Get(), nullptr, texture.view.Put());
    if (FAILED(result)) throw TextureError(image, FailedCallText("CreateShaderResourceView", result));
    return texture;
}

D3D11Pipeline::D3D11Pipeline(ID3D11Device& device, int width, int height) : width_(width), height_(height) {
    const SpriteShaderCode code = CompileSpriteShaders();
    const auto check = [](const char* call, HRESULT result) {
        if (FAILED(result)) throw PlatformError("cannot set up Direct3D 11: " + FailedCallText(call, result));
    };
    check("CreateVertexShader", device.CreateVertexShader(code.spriteVertex.data(), code.spriteVertex.size(),
                                                          nullptr, vertexShader_.Put()));
    check("CreatePixelShader", device.CreatePixelShader(code.spritePixel.data(), code.spritePixel.size(),
                                                        nullptr, spritePixel_.Put()));
    check("CreatePixelShader", device.CreatePixelShader(code.maskedPixel.data(), code.maskedPixel.size(),
                                                        nullptr, maskedPixel_.Put()));
    check("CreatePixelShader",
          device.CreatePixelShader(code.dualSourcePixel.data(), code.dualSourcePixel.size(), nullptr,
                                   dualSourcePixel_.Put()));

    const D3D11_INPUT_ELEMENT_DESC layout[] = {
        {"POSITION", 0, DXGI_FORMAT_R32G32_FLOAT, 0, offsetof(ModeVertex, x), D3D11_INPUT_PER_VERTEX_DATA, 0},
        {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, offsetof(ModeVertex, u), D3D11_INPUT_PER_VERTEX_DATA, 0},
        {"COLOR", 0, DXGI_FORMAT_R8G8B8A8_UNORM, 0, offsetof(ModeVertex, r), D3D11_INPUT_PER_VERTEX_DATA, 0},
    };
    check("CreateInputLayout", device.CreateInputLayout(layout, std::size(layout), code.spriteVertex.data(),
                                                        code.spriteVertex.size(), inputLayout_.Put()));

    const float screen[4] = {2.0f / static_cast<float>(width), 2.0f / static_cast<float>(height), 0, 0};
    D3D11_BUFFER_DESC constants{};
    constants.ByteWidth = sizeof screen;
    constants.Usage = D3D11_USAGE_IMMUTABLE;
    constants.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
    const D3D11_SUBRESOURCE_DATA screenData{screen, 0, 0};
    check("CreateBuffer", device.CreateBuffer(&constants, &screenData, screen_.Put()));

    // The weight table as sprite.hlsl reads it: column = mode code, row 0 the source's weights, row 1
    // the destination's.
    float table[2][DUAL_SOURCE_MODE_COUNT][4] = {};
    for (int mode = 0; mode < DUAL_SOURCE_MODE_COUNT; ++mode) {
        const DualSourceWeights& w = DUAL_SOURCE_WEIGHTS[mode];
        const float source[4] = {w.alphaConstant, w.alphaFromTexel, w.alphaCut, 0};
        const float destination[4] = {w.keep, w.keepPerAlpha, w.source, 0};
        std::memcpy(table[0][mode], source, sizeof source);
        std::memcpy(table[1][mode], destination, sizeof destination);
    }
    D3D11_TEXTURE2D_DESC weights{};
    weights.Width = DUAL_SOURCE_MODE_COUNT;
    weights.Height = 2;
    weights.MipLevels = 1;
    weights.ArraySize = 1;
    weights.Format = DXGI_FORMAT_R32G32B32A32_FLOAT;
    weights.SampleDesc.Count = 1;
    weights.Usage = D3D11_USAGE_IMMUTABLE;
    weights.BindFlags = D3D11_BIND_SHADER_RESOURCE;
    const D3D11_SUBRESOURCE_DATA weightData{table, sizeof table[0], 0};
    check("CreateTexture2D", device.CreateTexture2D(&weights, &weightData, weights_.Put()));
    check("CreateShaderResourceView",
          device.CreateShaderResourceView(weights_.Get(), nullptr, weightsView_.Put()));

    D3D11_SAMPLER_DESC sampler{};
    sampler.Filter = D3D11_FILTER_MIN_MAG_MIP_POINT;
    sampler.AddressU = D3D11_TEXTURE_ADDRESS_CLAMP;
    sampler.AddressV = D3D11_TEXTURE_ADDRESS_CLAMP;
    sampler.AddressW = D3D11_TEXTURE_ADDRESS_CLAMP;
    sampler.ComparisonFunc = D3D11_COMPARISON_NEVER;
    sampler.MaxLOD = D3D11_FLOAT32_MAX;
    check("CreateSamplerState", device.CreateSamplerState(&sampler, sampler_.Put()));

    D3D11_RASTERIZER_DESC rasteriser{};
    rasteriser.FillMode = D3D11_FILL_SOLID;
    rasteriser.CullMode = D3D11_CULL_NONE;  // mirrored quads are drawn
    rasteriser.DepthClipEnable = TRUE;
    check("CreateRasterizerState", device.CreateRasterizerState(&rasteriser, rasteriser_.Put()));

    for (int state = 0; state < BLEND_STATE_COUNT; ++state) {
        D3D11_BLEND_DESC blend{};
        blend.RenderTarget[0] = D3D11BlendOf(BLEND_STATES[state]);
        check("CreateBlendState",
              device.CreateBlendState(&blend, blendStates_[static_cast<std::size_t>(state)].Put()));
    }
}

// Call this again after other code has drawn on the context, since it sets the shared state
// without looking at what is bound. The context takes its own references, so the raw pointers held
// in locals are needed just for the calls.
void D3D11Pipeline::BindFixed(ID3D11DeviceContext& context) const {
    context.IASetInputLayout(inputLayout_.Get());
    context.IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    context.VSSetShader(vertexShader_.Get(), nullptr, 0);
    ID3D11Buffer* screen = screen_.Get();
    context.VSSetConstantBuffers(0, 1, &screen);
    ID3D11ShaderResourceView* weights = weightsView_.Get();
    // The weights sit in slot 0 of the vertex stage. Each shader stage has its own slots, so a
    // quad's texture in slot 0 of the pixel stage does not displace them.
    context.VSSetShaderResources(0, 1, &weights);
    ID3D11SamplerState* sampler = sampler_.Get();
    context.PSSetSamplers(0, 1, &sampler);
    context.RSSetState(rasteriser_.Get());
    const D3D11_VIEWPORT viewport{0, 0, static_cast<float>(width_), static_cast<float>(height_), 0, 1};
    context.RSSetViewports(1, &viewport);
    // Null selects the default state, whose depth test has no effect while no depth view is bound
    // with the render target.
    context.OMSetDepthStencilState(nullptr, 0);
}

ID3D11PixelShader* D3D11Pipeline::PixelShader(int state) const {
    if (state == DUAL_SOURCE_BLEND_STATE) return dualSourcePixel_.Get();
    return BLEND_STATES[state].alphaTest ? maskedPixel_.Get() : spritePixel_.Get();
}
