// The Direct3D 12 driver's drawing state: the root signature built in code, one pipeline state per blend
// state on the shaders of platform/hlsl, and the dual-source weights' texels.
#include "platform/d3d12/d3d12_pipeline.h"

#include <cstddef>
#include <iterator>
#include <string>
#include <vector>

#include "platform/d3d12/d3d12_call_check.h"
#include "platform/gfx2d/mode_vertex.h"
#include "platform/hlsl/hlsl_shaders.h"
#include "platform/platform_error.h"
#include "platform/win32/hresult_text.h"

namespace {

// Direct3D 12's blend factors, and their alpha counterparts for the alpha channel's blend.
constexpr BlendFactorRow<D3D12_BLEND> D3D12_BLEND_FACTORS[] = {
    {BlendFactor::Zero, D3D12_BLEND_ZERO},
    {BlendFactor::One, D3D12_BLEND_ONE},
    {BlendFactor::SourceAlpha, D3D12_BLEND_SRC_ALPHA},
    {BlendFactor::OneMinusSourceAlpha, D3D12_BLEND_INV_SRC_ALPHA},
    {BlendFactor::DestinationColour, D3D12_BLEND_DEST_COLOR},
    {BlendFactor::SecondSourceColour, D3D12_BLEND_SRC1_COLOR},
};
// Both tables are asserted against the enum, so a BlendFactor added without its row here stops the
// build.
static_assert(FollowsBlendFactors(D3D12_BLEND_FACTORS),
              "one Direct3D 12 factor per BlendFactor, in enum order");
// Direct3D 12 refuses colour factors in the alpha channel's blend slots, so this table differs
// from the one above in its last two rows: DestinationColour maps to DEST_ALPHA and
// SecondSourceColour to SRC1_ALPHA.
constexpr BlendFactorRow<D3D12_BLEND> D3D12_ALPHA_BLEND_FACTORS[] = {
    {BlendFactor::Zero, D3D12_BLEND_ZERO},
    {BlendFactor::One, D3D12_BLEND_ONE},
    {BlendFactor::SourceAlpha, D3D12_BLEND_SRC_ALPHA},
    {BlendFactor::OneMinusSourceAlpha, D3D12_BLEND_INV_SRC_ALPHA},
    {BlendFactor::DestinationColour, D3D12_BLEND_DEST_ALPHA},
    {BlendFactor::SecondSourceColour, D3D12_BLEND_SRC1_ALPHA},
};
static_assert(FollowsBlendFactors(D3D12_ALPHA_BLEND_FACTORS),
              "one alpha factor per BlendFactor, in enum order");

// The masked mode without discard (which Wine's compiler refuses): its pixel shader writes alpha 1 for
// texels at or above the cut and 0 below, and this blend keeps the destination where it wrote 0.
constexpr BlendDescription MASKED_BY_BLEND{true, BlendFactor::SourceAlpha, BlendFactor::OneMinusSourceAlpha,
                                           false};

// platform/dxgi's swap chain buffers, which every pipeline draws into.
constexpr DXGI_FORMAT TARGET_FORMAT = DXGI_FORMAT_B8G8R8A8_UNORM;

// Turns a serialiser's error blob into one line for an exception message. A null blob gives an
// empty string, so the caller can pass its error pointer without testing it.
std::string BlobText(ID3DBlob* blob) {
    if (blob == nullptr) return {};
    std::string text(static_cast<const char*>(blob->GetBufferPointer()), blob->GetBufferSize());
    // The length comes from the blob's size, which can count a terminating zero, so the tail is
    // trimmed before the first line is cut out. "a\nb\n\0" becomes "a\nb" here and "a" below.
    while (!text.empty() && (text.back() == '\0' || text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    const std::size_t lineEnd = text.find('\n');
    return lineEnd == std::string::npos ? text : text.substr(0, lineEnd);
}

}  // namespace

// Lays the weight table out as two rows of four-float texels, one column per mode. Row 0 starts at
// float 0 and row 1 at float DUAL_SOURCE_MODE_COUNT * 4, so mode 1 has its first texel at floats 4
// to 7 and its second directly below it in the texture. The order of the components is what the
// vertex shader reads, so it may change only together with the shader.
D3D12WeightTexels DualSourceWeightTexels() {
    // Zeroed because the loop fills three floats of each texel; the fourth stays 0.
    D3D12WeightTexels texels{};
    for (int mode = 0; mode < DUAL_SOURCE_MODE_COUNT; ++mode) {
        const DualSourceWeights& row = DUAL_SOURCE_WEIGHTS[mode];
        float* source = &texels[static_cast<std::size_t>(mode) * 4];
        float* destination = &texels[static_cast<std::size_t>(DUAL_SOURCE_MODE_COUNT + mode) * 4];
        source[0] = row.alphaConstant;
        source[1] = row.alphaFromTexel;
        source[2] = row.alphaCut;
        destination[0] = row.keep;
        destination[1] = row.keepPerAlpha;
        destination[2] = row.source;
    }
    return texels;
}

// Describes the root signature in local structures that point at one another, serialises them to a
// blob and creates the object from that blob. The locals have to stay in scope until the serialise
// call returns.
ComPtr<ID3D12RootSignature> CreateD3D12RootSignature(ID3D12Device& device,
                                                     SerializeRootSignatureFunction serialize) {
    // One range serves both tables. Each table is visible to a single shader stage, so the two can
    // name register t0 without clashing: the pixel shader's t0 is the image, the vertex shader's
    // t0 the weights.
    D3D12_DESCRIPTOR_RANGE texture{};
    texture.RangeType = D3D12_DESCRIPTOR_RANGE_TYPE_SRV;
    texture.NumDescriptors = 1;
    texture.BaseShaderRegister = 0;
    texture.OffsetInDescriptorsFromTableStart = 0;

    D3D12_ROOT_PARAMETER parameters[ROOT_PARAMETER_COUNT]{};
    parameters[TEXTURE_TABLE].ParameterType = D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE;
    parameters[TEXTURE_TABLE].DescriptorTable.NumDescriptorRanges = 1;
    parameters[TEXTURE_TABLE].DescriptorTable.pDescriptorRanges = &texture;
    parameters[TEXTURE_TABLE].ShaderVisibility = D3D12_SHADER_VISIBILITY_PIXEL;
    parameters[WEIGHT_TABLE].ParameterType = D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE;
    parameters[WEIGHT_TABLE].DescriptorTable.NumDescriptorRanges = 1;
    parameters[WEIGHT_TABLE].DescriptorTable.pDescriptorRanges = &texture;
    parameters[WEIGHT_TABLE].ShaderVisibility = D3D12_SHADER_VISIBILITY_VERTEX;
    parameters[SCREEN_CONSTANTS].ParameterType = D3D12_ROOT_PARAMETER_TYPE_32BIT_CONSTANTS;
    // Register b0, space 0, then the count in 32-bit values: two floats are 8 bytes, 8 / 4 = 2.
    // Fields added to D3D12ScreenConstants raise the count by themselves.
    parameters[SCREEN_CONSTANTS].Constants = {0, 0, sizeof(D3D12ScreenConstants) / 4};
    parameters[SCREEN_CONSTANTS].ShaderVisibility = D3D12_SHADER_VISIBILITY_VERTEX;

    // Nearest sampling, clamped to the texture's edge.
    D3D12_STATIC_SAMPLER_DESC sampler{};
    sampler.Filter = D3D12_FILTER_MIN_MAG_MIP_POINT;
    sampler.AddressU = D3D12_TEXTURE_ADDRESS_MODE_CLAMP;
    sampler.AddressV = D3D12_TEXTURE_ADDRESS_MODE_CLAMP;
    sampler.AddressW = D3D12_TEXTURE_ADDRESS_MODE_CLAMP;
    sampler.MaxLOD = D3D12_FLOAT32_MAX;
    // The point filter makes no comparison, so this value has no effect on sampling.
    sampler.ComparisonFunc = D3D12_COMPARISON_FUNC_NEVER;
    sampler.ShaderRegister = 0;
    // The vertex shader has no sampler under this signature, so it must fetch its weights by texel
    // position.
    sampler.ShaderVisibility = D3D12_SHADER_VISIBILITY_PIXEL;

    D3D12_ROOT_SIGNATURE_DESC description{};
    description.NumParameters = ROOT_PARAMETER_COUNT;
    description.pParameters = parameters;
    description.NumStaticSamplers = 1;
    description.pStaticSamplers = &sampler;
    // Without this flag, a pipeline state that declares an input layout cannot be created with
    // this root signature.
    description.Flags = D3D12_ROOT_SIGNATURE_FLAG_ALLOW_INPUT_ASSEMBLER_INPUT_LAYOUT;

    ComPtr<ID3DBlob> blob;
    ComPtr<ID3DBlob> errors;
    const HRESULT result = serialize(&description, D3D_ROOT_SIGNATURE_VERSION_1, blob.Put(), errors.Put());
    if (FAILED(result))
        throw PlatformError(FailedCallText("D3D12SerializeRootSignature", result) + ": " +
                            BlobText(errors.Get()));
    ComPtr<ID3D12RootSignature> rootSignature;
    CheckD3D12Call(device, "CreateRootSignature",
                   device.CreateRootSignature(0, blob->GetBufferPointer(), blob->GetBufferSize(),
                                              __uuidof(ID3D12RootSignature),
                                              reinterpret_cast<void**>(rootSignature.Put())));
    return rootSignature;
}

// Compiles the shaders once, then makes one pipeline state per entry of BLEND_STATES and stores it
// at the same index, so a blend state's number also picks its pipeline. The first creation that
// fails ends the loop with an exception.
D3D12PipelineStates CreateD3D12PipelineStates(ID3D12Device& device, ID3D12RootSignature& rootSignature) {
    // The shaders both Direct3D drivers draw with (platform/hlsl/sprite.hlsl, shader model 4.0): the
    // same vertex and three pixel programs as Direct3D 11's, the same weights.
    const SpriteShaderCode shaders = CompileSpriteShaders();
    // The result only points into the vector, so the compiled shaders must stay alive until the
    // last pipeline state is created.
    const auto bytecode = [](const std::vector<unsigned char>& code) {
        return D3D12_SHADER_BYTECODE{code.data(), code.size()};
    };

    // Offsets are taken from ModeVertex itself, so reordering its fields keeps the layout right,
    // but x and y, u and v, and the four colour bytes starting at r must stay adjacent. The colour
    // format is normalised: a byte of 255 reaches the shader as 1.0.
    const D3D12_INPUT_ELEMENT_DESC layout[] = {
        {"POSITION", 0, DXGI_FORMAT_R32G32_FLOAT, 0, offsetof(ModeVertex, x),
         D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA, 0},
        {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, offsetof(ModeVertex, u),
         D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA, 0},
        {"COLOR", 0, DXGI_FORMAT_R8G8B8A8_UNORM, 0, offsetof(ModeVertex, r),
         D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA, 0},
    };

    D3D12PipelineStates pipelines;
    for (int state = 0; state < BLEND_STATE_COUNT; ++state) {
        // An alpha-tested state takes the replacement blend here and the masked pixel shader
        // below. The two depend on each other: alpha 1 gives source * 1 + destination * 0, alpha 0
        // gives source * 0 + destination * 1.
        const BlendDescription& blend = BLEND_STATES[state].alphaTest ? MASKED_BY_BLEND : BLEND_STATES[state];
        // The dual-source state is tested first, so its shader is chosen whatever its alphaTest
        // flag says.
        const std::vector<unsigned char>& pixelShader = state == DUAL_SOURCE_BLEND_STATE
                                                            ? shaders.dualSourcePixel
                                                        : BLEND_STATES[state].alphaTest ? shaders.maskedPixel
                                                                                        : shaders.spritePixel;
        D3D12_GRAPHICS_PIPELINE_STATE_DESC description{};
        description.pRootSignature = &rootSignature;
        description.VS = bytecode(shaders.spriteVertex);
        description.PS = bytecode(pixelShader);
        // IndependentBlendEnable stays FALSE from the zeroed description, and one target is bound,
        // so entry 0 is the only one to fill.
        D3D12_RENDER_TARGET_BLEND_DESC& target = description.BlendState.RenderTarget[0];
        target.BlendEnable = blend.blend ? TRUE : FALSE;
        target.SrcBlend = BlendFactorIn(D3D12_BLEND_FACTORS, blend.source);
        target.DestBlend = BlendFactorIn(D3D12_BLEND_FACTORS, blend.destination);
        target.BlendOp = D3D12_BLEND_OP_ADD;
        // The same two factors are looked up again in the alpha table, so colour and alpha follow
        // one blend description.
        target.SrcBlendAlpha = BlendFactorIn(D3D12_ALPHA_BLEND_FACTORS, blend.source);
        target.DestBlendAlpha = BlendFactorIn(D3D12_ALPHA_BLEND_FACTORS, blend.destination);
        target.BlendOpAlpha = D3D12_BLEND_OP_ADD;
        target.LogicOp = D3D12_LOGIC_OP_NOOP;
        target.RenderTargetWriteMask = D3D12_COLOR_WRITE_ENABLE_ALL;
        // The zeroed description would leave a mask of 0, which writes no sample at all.
        description.SampleMask = UINT_MAX;
        description.RasterizerState.FillMode = D3D12_FILL_MODE_SOLID;
        description.RasterizerState.CullMode = D3D12_CULL_MODE_NONE;  // mirrored quads are drawn
        description.RasterizerState.DepthClipEnable = TRUE;
        // With no depth test, quads cover one another in the order they are drawn.
        description.DepthStencilState.DepthEnable = FALSE;
        description.DepthStencilState.StencilEnable = FALSE;
        description.InputLayout = {layout, static_cast<UINT>(std::size(layout))};
        description.PrimitiveTopologyType = D3D12_PRIMITIVE_TOPOLOGY_TYPE_TRIANGLE;
        description.NumRenderTargets = 1;
        // Must equal the format of the render target bound when drawing.
        description.RTVFormats[0] = TARGET_FORMAT;
        description.SampleDesc.Count = 1;
        CheckD3D12Call(device, "CreateGraphicsPipelineState",
                       device.CreateGraphicsPipelineState(&description, __uuidof(ID3D12PipelineState),
                                                          reinterpret_cast<void**>(pipelines[state].Put())));
    }
    return pipelines;
}
