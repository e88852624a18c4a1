#version 450
// One blend mode per pipeline: the modulated texel, discarded below alpha 0.5 where the pipeline is
// the mask mode's; the blend factors of the pipeline do the rest.

layout(constant_id = 0) const bool kAlphaTest = false;

layout(set = 0, binding = 0) uniform sampler2D image;

layout(location = 0) in vec2 fragmentTexCoord;
layout(location = 1) flat in vec3 tint;

layout(location = 0) out vec4 colour;

void main() {
    vec4 m = texture(image, fragmentTexCoord) * vec4(tint, 1.0);
    if (kAlphaTest && m.a < 0.5) discard;
    colour = m;
}
