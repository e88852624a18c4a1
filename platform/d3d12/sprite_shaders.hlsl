// Every quad of the 2D layer, for the Direct3D back ends: corners in screen pixels (origin top-left,
// y down), texture coordinates and the drawing colour, whose alpha byte carries the mode's code on the
// dual-source state (platform/gfx2d/dual_source_weights.h). Shader model 5.0, compiled when the driver
// starts, within what Wine's compiler takes: no discard or clip(), no ?: and no functions besides the
// entry points. A fragment a mode drops is written with the blend weights (0, 1), which leaves the
// destination exactly as it was.

// The root signature's constants: the dual-source weights, one row per mode code as the driver copies
// them from the 2D layer, and the screen's size.
cbuffer Constants : register(b0) {
    float4 sourceWeights[6];       // alphaConstant, alphaFromTexel, alphaCut
    float4 destinationWeights[6];  // keep, keepPerAlpha, source
    float2 pixelsToClip;           // 2 / width, 2 / height of the drawing area
};

Texture2D image : register(t0);
SamplerState nearest : register(s0);

struct Vertex {
    float2 position : POSITION;
    float2 texCoord : TEXCOORD0;
    float4 colour : COLOR0;
};

struct Fragment {
    float4 position : SV_Position;
    float2 texCoord : TEXCOORD0;
    nointerpolation float3 tint : COLOR0;
};

// The vertex shader of a mode's own state.
Fragment VertexMain(Vertex input) {
    Fragment output;
    output.position = float4(input.position.x * pixelsToClip.x - 1.0, 1.0 - input.position.y * pixelsToClip.y,
                             0.0, 1.0);
    output.texCoord = input.texCoord;
    output.tint = input.colour.rgb;
    return output;
}

struct DualSourceFragment {
    float4 position : SV_Position;
    float2 texCoord : TEXCOORD0;
    nointerpolation float3 tint : COLOR0;
    nointerpolation float3 sourceWeights : SOURCE_WEIGHTS;
    nointerpolation float3 destinationWeights : DESTINATION_WEIGHTS;
};

// The dual-source state's: the same, and the weights of the mode the colour's alpha names.
DualSourceFragment DualSourceVertexMain(Vertex input) {
    DualSourceFragment output;
    output.position = float4(input.position.x * pixelsToClip.x - 1.0, 1.0 - input.position.y * pixelsToClip.y,
                             0.0, 1.0);
    output.texCoord = input.texCoord;
    output.tint = input.colour.rgb;
    // The mode's row of the table: a code beyond it draws as row 0. Each row is weighed by 1 or 0 and
    // the rows summed, since Wine's compiler indexes no constant array by a variable and has no ?:.
    uint code = (uint)(input.colour.a * 255.0 + 0.5);
    float4 source = sourceWeights[0] * (float)(code == 0 || code >= 6);
    float4 destination = destinationWeights[0] * (float)(code == 0 || code >= 6);
    source += sourceWeights[1] * (float)(code == 1);
    destination += destinationWeights[1] * (float)(code == 1);
    source += sourceWeights[2] * (float)(code == 2);
    destination += destinationWeights[2] * (float)(code == 2);
    source += sourceWeights[3] * (float)(code == 3);
    destination += destinationWeights[3] * (float)(code == 3);
    source += sourceWeights[4] * (float)(code == 4);
    destination += destinationWeights[4] * (float)(code == 4);
    source += sourceWeights[5] * (float)(code == 5);
    destination += destinationWeights[5] * (float)(code == 5);
    output.sourceWeights = source.xyz;
    output.destinationWeights = destination.xyz;
    return output;
}

// A mode's own state: the modulated texel.
float4 PlainMain(Fragment input) : SV_Target {
    return image.Sample(nearest, input.texCoord) * float4(input.tint, 1.0);
}

// The masked mode's own state, blended as source * alpha + destination * (1 - alpha): alpha 1 where
// the texel passes the cut of 128/255, 0 elsewhere, so each pixel is the source's or stays the same.
float4 MaskedMain(Fragment input) : SV_Target {
    float4 m = image.Sample(nearest, input.texCoord) * float4(input.tint, 1.0);
    return float4(m.rgb, (float)(m.a >= 0.5));
}

struct DualSourceOutput {
    float4 colour0 : SV_Target0;
    float4 colour1 : SV_Target1;
};

// Every mode at once, blended as colour0 * colour0.a + destination * colour1.
DualSourceOutput DualSourceMain(DualSourceFragment input) {
    float4 m = image.Sample(nearest, input.texCoord) * float4(input.tint, 1.0);
    float3 source = input.sourceWeights;
    float3 destination = input.destinationWeights;
    // 1 where the texel passes the mode's alpha cut, 0 where the mode drops it: then colour0's alpha is 0
    // and colour1 is 1, and the destination stays exactly as it was. Products with 0 and 1 are exact.
    float kept = (float)(m.a >= source.z);
    DualSourceOutput output;
    output.colour0 = float4(m.rgb, kept * (source.x + source.y * m.a));
    // Vectors spelled out: Wine's compiler takes no scalar where an expression's other side is a vector.
    float4 weight = destination.xxxx + destination.yyyy * m.aaaa + destination.zzzz * m;
    float4 keptWeight = float4(kept, kept, kept, kept);
    output.colour1 = keptWeight * weight + (float4(1.0, 1.0, 1.0, 1.0) - keptWeight);
    return output;
}
