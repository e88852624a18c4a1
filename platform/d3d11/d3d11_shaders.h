// The Direct3D 11 driver's shaders: sprite.hlsl, carried in the program as text and compiled when the
// driver starts by D3DCompile from d3dcompiler_47.dll (loaded at run time), as Windows 10 and 11 ship
// it and Wine provides it.
#pragma once

#include <string>
#include <vector>

struct D3D11ShaderCode {
    std::vector<unsigned char> spriteVertex;
    std::vector<unsigned char> spritePixel;
    std::vector<unsigned char> maskedPixel;
    std::vector<unsigned char> dualSourcePixel;
};

// The profiles: shader model 4.0, which every feature level from 10_0 runs.
inline constexpr const char* kD3D11VertexProfile = "vs_4_0";
inline constexpr const char* kD3D11PixelProfile = "ps_4_0";

// Throws PlatformError: "no Direct3D shader compiler on this system: d3dcompiler_47.dll cannot be
// loaded (...)", or "cannot compile the Direct3D 11 shaders: <entry point>: <the compiler's words>".
D3D11ShaderCode CompileD3D11Shaders();
// Loads the compiler alone, so that a missing DLL is named before any window or device is made.
// Throws the PlatformError above.
void RequireD3D11ShaderCompiler();
