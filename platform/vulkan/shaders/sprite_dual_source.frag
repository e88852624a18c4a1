#version 450
// Every blend mode through one pipeline: two colours per fragment, combined by the blend factors
// (source alpha, second source colour) as colour0 * colour0.a + destination * colour1. Kept to a few
// operations per fragment: on a software rasteriser every one shows in the fill rate.

layout(set = 0, binding = 0) uniform sampler2D image;

layout(location = 0) in vec2 fragmentTexCoord;
layout(location = 1) flat in vec3 tint;
layout(location = 2) flat in vec3 sourceWeights;
layout(location = 3) flat in vec3 destinationWeights;

layout(location = 0, index = 0) out vec4 colour0;
layout(location = 0, index = 1) out vec4 colour1;

void main() {
    vec4 m = texture(image, fragmentTexCoord) * vec4(tint, 1.0);
    if (m.a < sourceWeights.z) discard;
    colour0 = vec4(m.rgb, sourceWeights.x + sourceWeights.y * m.a);
    colour1 = vec4(destinationWeights.x + destinationWeights.y * m.a) + destinationWeights.z * m;
}
