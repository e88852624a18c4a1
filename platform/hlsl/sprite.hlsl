// Every quad of the 2D layer on Direct3D 11 and 12 (shader model 4.0, compiled at run time). Three pixel
// programs share the vertex program:
//   SpritePixel      the modulated texel, for the blend states of one mode each
//   MaskedPixel      the same with its alpha made 0 or 1 by "alpha >= 128/255", for BLEND_MASK's
//                    state, which weighs the source by that alpha and the destination by its
//                    complement: the pixels an alpha test writes, with no discard (which some run-time
//                    compilers refuse)
//   DualSourcePixel  every mode at once: two colours combined by the blender as
//                    colour0 * colour0.a + destination * colour1, the mode's weights chosen per vertex
//                    (platform/gfx2d/dual_source_weights.h); a fragment below the mode's alpha cut
//                    writes colour0.a = 0 and colour1 = 1, which keeps the destination as it is.
// Kept to a few operations per pixel: on a software rasteriser every one shows in the fill rate.

cbuffer Screen : register(b0) {
    float2 pixelsToClip;  // 2 / width, 2 / height of the back buffer
};

// The weight table as the driver copies it from the 2D layer: a 6 x 2 texture of floats, one column
// per mode code, row 0 alphaConstant, alphaFromTexel, alphaCut and row 1 keep, keepPerAlpha, source
// (xyz used). A texture rather than a constant array: some run-time compilers index no constant array
// by a computed number.
Texture2D<float4> dualSourceWeights : register(t0);

Texture2D image : register(t0);  // the pixel programs' texture slot 0; the vertex program's is the table
SamplerState nearest : register(s0);

struct VertexIn {
    float2 position : POSITION;   // screen pixels, origin top-left, y down
    float2 texCoord : TEXCOORD0;
    float4 colour : COLOR0;       // the drawing colour; alpha carries the mode's code
};

struct PixelIn {
    float4 position : SV_Position;
    float2 texCoord : TEXCOORD0;
    nointerpolation float3 tint : COLOR0;
    nointerpolation float3 source : TEXCOORD1;
    nointerpolation float3 destination : TEXCOORD2;
};

PixelIn SpriteVertex(VertexIn input) {
    PixelIn output;
    output.position = float4(input.position.x * pixelsToClip.x - 1.0, 1.0 - input.position.y * pixelsToClip.y,
                             0.0, 1.0);
    output.texCoord = input.texCoord;
    output.tint = input.colour.rgb;
    int mode = (int)(input.colour.a * 255.0 + 0.5);
    if (mode >= 6) mode = 0;
    output.source = dualSourceWeights.Load(int3(mode, 0, 0)).xyz;
    output.destination = dualSourceWeights.Load(int3(mode, 1, 0)).xyz;
    return output;
}

// A macro, not a function: some run-time compilers call no user-defined function.
#define MODULATED(input) (image.Sample(nearest, input.texCoord) * float4(input.tint, 1.0))

float4 SpritePixel(PixelIn input) : SV_Target {
    return MODULATED(input);
}

float4 MaskedPixel(PixelIn input) : SV_Target {
    float4 m = MODULATED(input);
    return float4(m.rgb, (float)(m.a >= 0.5));
}

struct DualSourceOut {
    float4 colour0 : SV_Target0;
    float4 colour1 : SV_Target1;
};

DualSourceOut DualSourcePixel(PixelIn input) {
    float4 m = MODULATED(input);
    float passes = (float)(m.a >= input.source.z);
    DualSourceOut output;
    output.colour0 = float4(m.rgb, (input.source.x + input.source.y * m.a) * passes);
    float4 weights = input.destination.x + input.destination.y * m.a + input.destination.z * m;
    output.colour1 = weights * passes + (1.0 - passes);
    return output;
}
