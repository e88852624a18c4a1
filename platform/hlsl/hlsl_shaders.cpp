// Compiling sprite.hlsl: each entry point once, with optimisation and strictness on; the compiler's
// first error line goes into the message.
#include "platform/hlsl/hlsl_shaders.h"

#include "platform/win32/windows_include.h"
#include <d3dcompiler.h>

#include <cstring>

#include "platform/hlsl/sprite_hlsl.h"
#include "platform/platform_error.h"
#include "platform/win32/com_ptr.h"
#include "platform/win32/hresult_text.h"
#include "platform/win32/system_library.h"

namespace {

// Turns the embedded shader text into bytecode held in plain byte vectors. Both public functions
// go through LoadCompiler; CompileSpriteShaders then passes the one function pointer to Compile
// for each entry point, and the first failure throws, so no partly filled SpriteShaderCode is
// returned.
constexpr const char* COMPILER_DLL = "d3dcompiler_47.dll";

pD3DCompile LoadCompiler() {
    std::string whyNot;
    const auto compile = SystemLibraryFunction<pD3DCompile>(COMPILER_DLL, "D3DCompile", whyNot);
    if (compile == nullptr) throw PlatformError("no Direct3D shader compiler on this system: " + whyNot);
    return compile;
}

// Gives an empty string for a null blob. strnlen keeps the read inside the blob even without a
// terminator; "a\r\nb" gives "a".
std::string FirstLine(ID3DBlob* messages) {
    if (messages == nullptr) return {};
    const auto* text = static_cast<const char*>(messages->GetBufferPointer());
    std::string line(text, strnlen(text, messages->GetBufferSize()));
    const auto end = line.find_first_of("\r\n");
    if (end != std::string::npos) line.resize(end);
    return line;
}

std::vector<unsigned char> Compile(pD3DCompile compile, const char* entry, const char* profile) {
    ComPtr<ID3DBlob> code;
    ComPtr<ID3DBlob> messages;
    const HRESULT result =
        compile(SPRITE_HLSL, std::strlen(SPRITE_HLSL), "sprite.hlsl", nullptr, nullptr, entry, profile,
                D3DCOMPILE_ENABLE_STRICTNESS | D3DCOMPILE_OPTIMIZATION_LEVEL3, 0, code.Put(), messages.Put());
    if (FAILED(result) || !code) {
        std::string words = FirstLine(messages.Get());
        // With no compiler message to quote, the HRESULT is described instead, so the exception
        // still carries a reason.
        if (words.empty()) words = FailedCallText("D3DCompile", result);
        throw PlatformError(std::string("cannot compile the Direct3D 11 shaders: ") + entry + ": " + words);
    }
    const auto* bytes = static_cast<const unsigned char*>(code->GetBufferPointer());
    // The bytes are copied because the ComPtr releases its blob on return.
    return std::vector<unsigned char>(bytes, bytes + code->GetBufferSize());
}

}  // namespace

void RequireSpriteShaderCompiler() {
    // The pointer is dropped; only the possible throw matters here.
    LoadCompiler();
}

SpriteShaderCode CompileSpriteShaders() {
    const pD3DCompile compile = LoadCompiler();
    SpriteShaderCode shaders;
    // Entry names are looked up in SPRITE_HLSL at run time, so renaming a shader function there
    // must be matched here.
    shaders.spriteVertex = Compile(compile, "SpriteVertex", SPRITE_VERTEX_PROFILE);
    shaders.spritePixel = Compile(compile, "SpritePixel", SPRITE_PIXEL_PROFILE);
    shaders.maskedPixel = Compile(compile, "MaskedPixel", SPRITE_PIXEL_PROFILE);
    shaders.dualSourcePixel = Compile(compile, "DualSourcePixel", SPRITE_PIXEL_PROFILE);
    return shaders;
}
