// The shaders the Direct3D 11 and 12 drivers draw with: sprite.hlsl, carried in the program as text and
// compiled when a driver starts by D3DCompile from d3dcompiler_47.dll (loaded at run time), as Windows
// 10 and 11 ship it and Wine provides it.
#pragma once

#include <string>
#include <vector>

struct SpriteShaderCode {
    std::vector<unsigned char> spriteVertex;
    std::vector<unsigned char> spritePixel;
    std::vector<unsigned char> maskedPixel;
    std::vector<unsigned char> dualSourcePixel;
};

// The profiles: shader model 4.0, which every feature level from 10_0 runs (and Direct3D 12 takes).
inline constexpr const char* SPRITE_VERTEX_PROFILE = "vs_4_0";
inline constexpr const char* SPRITE_PIXEL_PROFILE = "ps_4_0";

// Throws PlatformError: "no Direct3D shader compiler on this system: d3dcompiler_47.dll cannot be
// loaded (...)", or "cannot compile the Direct3D 11 shaders: <entry point>: <the compiler's words>".
SpriteShaderCode CompileSpriteShaders();
// Loads the compiler alone, so that a missing DLL is named before any window or device is made.
// Throws the PlatformError above.
void RequireSpriteShaderCompiler();
