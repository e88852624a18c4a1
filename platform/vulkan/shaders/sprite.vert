#version 450
// Every quad of the 2D layer: corners in screen pixels (origin top-left, y down, as Vulkan's window
// coordinates run), texture coordinates, and the drawing colour. Built twice: as is for the pipelines
// of one blend mode each, and with DUAL_SOURCE for the pipeline of every mode, where the colour's
// alpha byte carries the mode's code and the shader looks up its weights
// (platform/gfx2d/dual_source_weights.h).

layout(location = 0) in vec2 position;
layout(location = 1) in vec2 texCoord;
layout(location = 2) in vec4 colour;

layout(push_constant) uniform Screen {
    vec2 pixelsToClip;  // 2 / width, 2 / height of the drawing area
} screen;

layout(location = 0) out vec2 fragmentTexCoord;
layout(location = 1) flat out vec3 tint;

#ifdef DUAL_SOURCE
// The weight table, one row per mode code (xyz used), as the driver copies it from the 2D layer.
layout(set = 0, binding = 1) uniform DualSourceWeights {
    vec4 source[6];       // alphaConstant, alphaFromTexel, alphaCut
    vec4 destination[6];  // keep, keepPerAlpha, source
} weights;

layout(location = 2) flat out vec3 sourceWeights;
layout(location = 3) flat out vec3 destinationWeights;
#endif

void main() {
    gl_Position = vec4(position * screen.pixelsToClip - 1.0, 0.0, 1.0);
    fragmentTexCoord = texCoord;
    tint = colour.rgb;
#ifdef DUAL_SOURCE
    int mode = int(colour.a * 255.0 + 0.5);
    if (mode >= 6) mode = 0;
    sourceWeights = weights.source[mode].xyz;
    destinationWeights = weights.destination[mode].xyz;
#endif
}
