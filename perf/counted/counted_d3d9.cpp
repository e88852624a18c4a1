// The Direct3D 9 driver over a device that counts its calls and does nothing else: Direct3DCreate9 is
// defined here (this library stands in for d3d9.dll), and hands the driver a Direct3D object whose
// device and textures count every call. The device answers as a plain hardware device does
// (non-power-of-two textures, 16384-texel sides), so the driver takes the paths it takes under Wine.
// A call the driver is not expected to make is counted apart and fails with D3DERR_INVALIDCALL.
#include "platform/windows/windows_include.h"
#include <d3d9.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "perf/counted/counted_driver.h"
#include "platform/d3d9/d3d9_driver.h"
#include "platform/window/window.h"

namespace {

// One counter per call, so that the calls of one quad do not all wait on one memory location.
enum D3D9Entry {
    // Each enumerator is an index into d3d9Calls. The order carries no meaning except that
    // kD3D9EntryCount must stay last: with 21 entries before it, it has the value 21 and sizes the
    // array. A new entry goes above it.
    kCreate,
    kReference,  // AddRef and Release of any object
    // Shared by the three adapter calls CountedDirect3D9 serves: GetAdapterIdentifier,
    // GetAdapterDisplayMode and CheckDeviceType.
    kAdapterQuery,
    kCreateDevice,
    kDeviceCaps,
    kTestCooperativeLevel,
    kReset,
    kPresent,
    kCreateTexture,
    kLockRect,
    kUnlockRect,
    kBeginScene,
    kEndScene,
    kClear,
    kSetRenderState,
    kSetTexture,
    kSetTextureStageState,
    kSetSamplerState,
    kSetFVF,
    kDrawPrimitiveUP,
    // It lies below kD3D9EntryCount like the rest, so a refused call shows both in UnservedCalls()
    // and in the ApiCalls() total.
    kUnserved,
    kD3D9EntryCount
};
// Process-wide and never reset: a reader takes a snapshot and subtracts it later. The increments
// are plain, not atomic, so the counts hold only while one thread at a time makes the calls.
std::int64_t d3d9Calls[kD3D9EntryCount] = {};

// Walks the whole array, reference counting and refused calls included. The sum is made when
// somebody asks for it, so that a counted call costs one increment and no more.
std::int64_t TotalCalls() {
    std::int64_t total = 0;
    for (const std::int64_t calls : d3d9Calls) total += calls;
    return total;
}

// Shared ending of every method the counting objects do not serve. Out parameters stay unwritten,
// so a caller must look at the result before using them. Methods that do not return an HRESULT
// call it for the count alone and return a zero value, having no way to report the failure.
HRESULT Unserved() {
    ++d3d9Calls[kUnserved];
    return D3DERR_INVALIDCALL;
}

// Used both for the caps the device reports and for the check in CreateTexture, so that a size the
// caps allow is a size the device accepts.
constexpr UINT kCountedTextureSide = 16384;

// COM reference counting shared by the three kinds of object; the last Release deletes.
template <typename Interface>
class Counted : public Interface {
public:
    // The Direct3D interfaces declare no virtual destructor, and Release deletes through this
    // base. Without this one, the texel vector of a CountedTexture would not be destroyed.
    virtual ~Counted() = default;
    STDMETHOD_(ULONG, AddRef)() override {
        ++d3d9Calls[kReference];
        return ++references_;
    }
    // The new count is kept in a local because references_ no longer exists once the object has
    // deleted itself. Traced: a new object holds 1, AddRef makes it 2, the first Release returns
    // 1, the second returns 0 and deletes. The object must therefore live on the heap, made with
    // new.
    STDMETHOD_(ULONG, Release)() override {
        ++d3d9Calls[kReference];
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

private:
    // Starts at 1 because the call that creates the object hands that reference to its caller;
    // CreateTexture, CreateDevice and Direct3DCreate9 do no AddRef of their own.
    ULONG references_ = 1;
};

// A texture that is only a block of system memory. It has real storage because the driver writes
// its texels through the pointer LockRect gives out, and that copying is part of the driver's own
// work.
class CountedTexture final : public Counted<IDirect3DTexture9> {
public:
    // Four bytes per texel whatever format was asked for. The width is widened to size_t before
    // multiplying: the largest texture, 16384 by 16384, takes 1073741824 bytes and has a pitch of
    // 65536. The vector zeroes its bytes, so that cost falls on creation and not on the first
    // lock.
    CountedTexture(UINT width, UINT height)
        : pitch_(static_cast<INT>(width) * 4), texels_(static_cast<std::size_t>(width) * height * 4) {}

    // Gives out the texture's own storage, with no copy. The vector is never resized, so the
    // pointer stays the same from lock to lock and is good until the last Release. Only a lock of
    // the whole of level 0 is answered; otherwise the D3DLOCKED_RECT is left unwritten.
    STDMETHOD(LockRect)(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD) override {
        ++d3d9Calls[kLockRect];
        if (level != 0 || rect != nullptr) return D3DERR_INVALIDCALL;
        locked->Pitch = pitch_;
        locked->pBits = texels_.data();
        return D3D_OK;
    }
    // Nothing to upload: what was written through the locked pointer is already in texels_. The
    // pairing with LockRect is not checked.
    STDMETHOD(UnlockRect)(UINT) override {
        ++d3d9Calls[kUnlockRect];
        return D3D_OK;
    }

    // From here to the end of the public part are the interface's remaining methods. They have to
    // be overridden, since a class with pure virtual methods left cannot be created.
    STDMETHOD(QueryInterface)(REFIID, void**) override { return Unserved(); }
    STDMETHOD(GetDevice)(struct IDirect3DDevice9**) override { return Unserved(); }
    STDMETHOD(SetPrivateData)(REFGUID, const void*, DWORD, DWORD) override { return Unserved(); }
    STDMETHOD(GetPrivateData)(REFGUID, void*, DWORD*) override { return Unserved(); }
    STDMETHOD(FreePrivateData)(REFGUID) override { return Unserved(); }
    // Returns a DWORD, not an HRESULT, so the caller sees a plain 0 and the refusal shows only in
    // the kUnserved counter. The other methods below that return {} work the same way.
    STDMETHOD_(DWORD, SetPriority)(DWORD) override {
        Unserved();
        return {};
    }
    STDMETHOD_(DWORD, GetPriority)() override {
        Unserved();
        return {};
    }
    STDMETHOD_(void, PreLoad)() override { Unserved(); }
    STDMETHOD_(D3DRESOURCETYPE, GetType)() override {
        Unserved();
        return {};
    }
    STDMETHOD_(DWORD, SetLOD)(DWORD) override {
        Unserved();
        return {};
    }
    STDMETHOD_(DWORD, GetLOD)() override {
        Unserved();
        return {};
    }
    STDMETHOD_(DWORD, GetLevelCount)() override {
        Unserved();
        return {};
    }
    STDMETHOD(SetAutoGenFilterType)(D3DTEXTUREFILTERTYPE) override { return Unserved(); }
    STDMETHOD_(D3DTEXTUREFILTERTYPE, GetAutoGenFilterType)() override {
        Unserved();
        return {};
    }
    STDMETHOD_(void, GenerateMipSubLevels)() override { Unserved(); }
    STDMETHOD(GetLevelDesc)(UINT, D3DSURFACE_DESC*) override { return Unserved(); }
    STDMETHOD(GetSurfaceLevel)(UINT, IDirect3DSurface9**) override { return Unserved(); }
    STDMETHOD(AddDirtyRect)(const RECT*) override { return Unserved(); }

private:
    // Bytes from one row to the next, with no padding: a texture 100 texels wide has a pitch of
    // 400.
    INT pitch_;
    std::vector<std::uint8_t> texels_;
};

// The device keeps no state at all: its served methods count, return success and, apart from
// GetDeviceCaps and CreateTexture, ignore their arguments. What is timed through it is therefore
// the caller's work plus a virtual call and an increment.
class CountedDevice final : public Counted<IDirect3DDevice9> {
public:
    // Success on every call means the device is never reported as lost, so a caller that polls
    // this gets no cause to reset it.
    STDMETHOD(TestCooperativeLevel)() override {
        ++d3d9Calls[kTestCooperativeLevel];
        return D3D_OK;
    }
    // Zeroing first matters: a clear D3DPTEXTURECAPS_POW2 bit is what tells a caller that sizes
    // need not be powers of two. Any capability not set below reads as absent, so one the driver
    // comes to depend on has to be added here.
    STDMETHOD(GetDeviceCaps)(D3DCAPS9* caps) override {
        ++d3d9Calls[kDeviceCaps];
        *caps = D3DCAPS9{};
        caps->DeviceType = D3DDEVTYPE_HAL;
        caps->MaxTextureWidth = caps->MaxTextureHeight = kCountedTextureSide;
        return D3D_OK;
    }
    // The presentation parameters are neither read nor filled in, and existing textures keep their
    // storage and references.
    STDMETHOD(Reset)(D3DPRESENT_PARAMETERS*) override {
        ++d3d9Calls[kReset];
        return D3D_OK;
    }
    // Returns at once, with no wait for the display, so the frame rate is not held to a refresh
    // rate.
    STDMETHOD(Present)(const RECT*, const RECT*, HWND, const RGNDATA*) override {
        ++d3d9Calls[kPresent];
        return D3D_OK;
    }
    STDMETHOD(CreateTexture)
    (UINT width, UINT height, UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DTexture9** texture,
     HANDLE*) override {
        ++d3d9Calls[kCreateTexture];
        // Sizes outside 1 to 16384 are refused before anything is allocated, and *texture is left
        // as it was. 16384 passes, 16385 does not. The mip level count, usage, format and pool are
        // not looked at.
        if (width == 0 || height == 0 || width > kCountedTextureSide || height > kCountedTextureSide)
            return D3DERR_INVALIDCALL;
        *texture = new CountedTexture(width, height);
        // The caller now owns the one reference and must Release it; the device keeps no pointer
        // to the texture.
        return D3D_OK;
    }
    // BeginScene and EndScene are not checked for pairing, and draws outside a scene are accepted
    // too.
    STDMETHOD(BeginScene)() override {
        ++d3d9Calls[kBeginScene];
        return D3D_OK;
    }
    STDMETHOD(EndScene)() override {
        ++d3d9Calls[kEndScene];
        return D3D_OK;
    }
    STDMETHOD(Clear)(DWORD, const D3DRECT*, DWORD, D3DCOLOR, float, DWORD) override {
        ++d3d9Calls[kClear];
        return D3D_OK;
    }
    // Counts every call, including one that sets the value already set, so redundant state changes
    // the driver lets through show up in the total.
    STDMETHOD(SetRenderState)(D3DRENDERSTATETYPE, DWORD) override {
        ++d3d9Calls[kSetRenderState];
        return D3D_OK;
    }
    // Takes no reference, since a bound texture is never sampled. Binding therefore adds nothing
    // to kReference and does not keep the texture alive.
    STDMETHOD(SetTexture)(DWORD, IDirect3DBaseTexture9*) override {
        ++d3d9Calls[kSetTexture];
        return D3D_OK;
    }
    STDMETHOD(SetTextureStageState)(DWORD, D3DTEXTURESTAGESTATETYPE, DWORD) override {
        ++d3d9Calls[kSetTextureStageState];
        return D3D_OK;
    }
    STDMETHOD(SetSamplerState)(DWORD, D3DSAMPLERSTATETYPE, DWORD) override {
        ++d3d9Calls[kSetSamplerState];
        return D3D_OK;
    }
    STDMETHOD(SetFVF)(DWORD) override {
        ++d3d9Calls[kSetFVF];
        return D3D_OK;
    }
    // One count per call, however many primitives it carries: two triangles and two thousand both
    // add 1. The vertices are not read, so the cost of building them stays in the timing while the
    // cost of consuming them does not.
    STDMETHOD(DrawPrimitiveUP)(D3DPRIMITIVETYPE, UINT, const void*, UINT) override {
        ++d3d9Calls[kDrawPrimitiveUP];
        return D3D_OK;
    }

    // The rest of the interface is refused. A driver change that starts using one of these methods
    // needs a counter of its own and a served override above; until then each such call raises
    // UnservedCalls().
    STDMETHOD(QueryInterface)(REFIID, void**) override { return Unserved(); }
    STDMETHOD_(UINT, GetAvailableTextureMem)() override {
        Unserved();
        return {};
    }
    STDMETHOD(EvictManagedResources)() override { return Unserved(); }
    // The device holds no pointer back to the CountedDirect3D9 that made it, so the two can be
    // released in either order.
    STDMETHOD(GetDirect3D)(IDirect3D9**) override { return Unserved(); }
    STDMETHOD(GetDisplayMode)(UINT, D3DDISPLAYMODE*) override { return Unserved(); }
    STDMETHOD(GetCreationParameters)(D3DDEVICE_CREATION_PARAMETERS*) override { return Unserved(); }
    STDMETHOD(SetCursorProperties)(UINT, UINT, IDirect3DSurface9*) override { return Unserved(); }
    STDMETHOD_(void, SetCursorPosition)(int, int, DWORD) override { Unserved(); }
    STDMETHOD_(WINBOOL, ShowCursor)(WINBOOL) override {
        Unserved();
        return {};
    }
    STDMETHOD(CreateAdditionalSwapChain)(D3DPRESENT_PARAMETERS*, IDirect3DSwapChain9**) override {
        return Unserved();
    }
    STDMETHOD(GetSwapChain)(UINT, IDirect3DSwapChain9**) override { return Unserved(); }
    STDMETHOD_(UINT, GetNumberOfSwapChains)() override {
        Unserved();
        return {};
    }
    STDMETHOD(GetBackBuffer)(UINT, UINT, D3DBACKBUFFER_TYPE, IDirect3DSurface9**) override {
        return Unserved();
    }
    STDMETHOD(GetRasterStatus)(UINT, D3DRASTER_STATUS*) override { return Unserved(); }
    STDMETHOD(SetDialogBoxMode)(WINBOOL) override { return Unserved(); }
    STDMETHOD_(void, SetGammaRamp)(UINT, DWORD, const D3DGAMMARAMP*) override { Unserved(); }
    STDMETHOD_(void, GetGammaRamp)(UINT, D3DGAMMARAMP*) override { Unserved(); }
    STDMETHOD(CreateVolumeTexture)
    (UINT, UINT, UINT, UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DVolumeTexture9**, HANDLE*) override {
        return Unserved();
    }
    STDMETHOD(CreateCubeTexture)
    (UINT, UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DCubeTexture9**, HANDLE*) override { return Unserved(); }
    // No vertex or index buffers exist here: DrawPrimitiveUP, which takes its vertices by pointer,
    // is the one draw call served.
    STDMETHOD(CreateVertexBuffer)(UINT, DWORD, DWORD, D3DPOOL, IDirect3DVertexBuffer9**, HANDLE*) override {
        return Unserved();
    }
    STDMETHOD(CreateIndexBuffer)(UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DIndexBuffer9**, HANDLE*) override {
        return Unserved();
    }
    STDMETHOD(CreateRenderTarget)
    (UINT, UINT, D3DFORMAT, D3DMULTISAMPLE_TYPE, DWORD, WINBOOL, IDirect3DSurface9**, HANDLE*) override {
        return Unserved();
    }
    STDMETHOD(CreateDepthStencilSurface)
    (UINT, UINT, D3DFORMAT, D3DMULTISAMPLE_TYPE, DWORD, WINBOOL, IDirect3DSurface9**, HANDLE*) override {
        return Unserved();
    }
    STDMETHOD(UpdateSurface)(IDirect3DSurface9*, const RECT*, IDirect3DSurface9*, const POINT*) override {
        return Unserved();
    }
    STDMETHOD(UpdateTexture)(IDirect3DBaseTexture9*, IDirect3DBaseTexture9*) override { return Unserved(); }
    STDMETHOD(GetRenderTargetData)(IDirect3DSurface9*, IDirect3DSurface9*) override { return Unserved(); }
    STDMETHOD(GetFrontBufferData)(UINT, IDirect3DSurface9*) override { return Unserved(); }
    STDMETHOD(StretchRect)
    (IDirect3DSurface9*, const RECT*, IDirect3DSurface9*, const RECT*, D3DTEXTUREFILTERTYPE) override {
        return Unserved();
    }
    STDMETHOD(ColorFill)(IDirect3DSurface9*, const RECT*, D3DCOLOR) override { return Unserved(); }
    STDMETHOD(CreateOffscreenPlainSurface)
    (UINT, UINT, D3DFORMAT, D3DPOOL, IDirect3DSurface9**, HANDLE*) override { return Unserved(); }
    STDMETHOD(SetRenderTarget)(DWORD, IDirect3DSurface9*) override { return Unserved(); }
    STDMETHOD(GetRenderTarget)(DWORD, IDirect3DSurface9**) override { return Unserved(); }
    STDMETHOD(SetDepthStencilSurface)(IDirect3DSurface9*) override { return Unserved(); }
    STDMETHOD(GetDepthStencilSurface)(IDirect3DSurface9**) override { return Unserved(); }
    STDMETHOD(SetTransform)(D3DTRANSFORMSTATETYPE, const D3DMATRIX*) override { return Unserved(); }
    STDMETHOD(GetTransform)(D3DTRANSFORMSTATETYPE, D3DMATRIX*) override { return Unserved(); }
    STDMETHOD(MultiplyTransform)(D3DTRANSFORMSTATETYPE, const D3DMATRIX*) override { return Unserved(); }
    STDMETHOD(SetViewport)(const D3DVIEWPORT9*) override { return Unserved(); }
    STDMETHOD(GetViewport)(D3DVIEWPORT9*) override { return Unserved(); }
    STDMETHOD(SetMaterial)(const D3DMATERIAL9*) override { return Unserved(); }
    STDMETHOD(GetMaterial)(D3DMATERIAL9*) override { return Unserved(); }
    STDMETHOD(SetLight)(DWORD, const D3DLIGHT9*) override { return Unserved(); }
    STDMETHOD(GetLight)(DWORD, D3DLIGHT9*) override { return Unserved(); }
    STDMETHOD(LightEnable)(DWORD, WINBOOL) override { return Unserved(); }
    STDMETHOD(GetLightEnable)(DWORD, WINBOOL*) override { return Unserved(); }
    STDMETHOD(SetClipPlane)(DWORD, const float*) override { return Unserved(); }
    STDMETHOD(GetClipPlane)(DWORD, float*) override { return Unserved(); }
    // The getters for state fail because the setters store nothing, so there is no value to give
    // back.
    STDMETHOD(GetRenderState)(D3DRENDERSTATETYPE, DWORD*) override { return Unserved(); }
    STDMETHOD(CreateStateBlock)(D3DSTATEBLOCKTYPE, IDirect3DStateBlock9**) override { return Unserved(); }
    STDMETHOD(BeginStateBlock)() override { return Unserved(); }
    STDMETHOD(EndStateBlock)(IDirect3DStateBlock9**) override { return Unserved(); }
    STDMETHOD(SetClipStatus)(const D3DCLIPSTATUS9*) override { return Unserved(); }
    STDMETHOD(GetClipStatus)(D3DCLIPSTATUS9*) override { return Unserved(); }
    STDMETHOD(GetTexture)(DWORD, IDirect3DBaseTexture9**) override { return Unserved(); }
    STDMETHOD(GetTextureStageState)(DWORD, D3DTEXTURESTAGESTATETYPE, DWORD*) override { return Unserved(); }
    STDMETHOD(GetSamplerState)(DWORD, D3DSAMPLERSTATETYPE, DWORD*) override { return Unserved(); }
    STDMETHOD(ValidateDevice)(DWORD*) override { return Unserved(); }
    STDMETHOD(SetPaletteEntries)(UINT, const PALETTEENTRY*) override { return Unserved(); }
    STDMETHOD(GetPaletteEntries)(UINT, PALETTEENTRY*) override { return Unserved(); }
    STDMETHOD(SetCurrentTexturePalette)(UINT) override { return Unserved(); }
    STDMETHOD(GetCurrentTexturePalette)(UINT*) override { return Unserved(); }
    STDMETHOD(SetScissorRect)(const RECT*) override { return Unserved(); }
    STDMETHOD(GetScissorRect)(RECT*) override { return Unserved(); }
    STDMETHOD(SetSoftwareVertexProcessing)(WINBOOL) override { return Unserved(); }
    STDMETHOD_(WINBOOL, GetSoftwareVertexProcessing)() override {
        Unserved();
        return {};
    }
    STDMETHOD(SetNPatchMode)(float) override { return Unserved(); }
    STDMETHOD_(float, GetNPatchMode)() override {
        Unserved();
        return {};
    }
    STDMETHOD(DrawPrimitive)(D3DPRIMITIVETYPE, UINT, UINT) override { return Unserved(); }
    STDMETHOD(DrawIndexedPrimitive)(D3DPRIMITIVETYPE, INT, UINT, UINT, UINT, UINT) override {
        return Unserved();
    }
    STDMETHOD(DrawIndexedPrimitiveUP)
    (D3DPRIMITIVETYPE, UINT, UINT, UINT, const void*, D3DFORMAT, const void*, UINT) override {
        return Unserved();
    }
    STDMETHOD(ProcessVertices)
    (UINT, UINT, UINT, IDirect3DVertexBuffer9*, IDirect3DVertexDeclaration9*, DWORD) override {
        return Unserved();
    }
    STDMETHOD(CreateVertexDeclaration)(const D3DVERTEXELEMENT9*, IDirect3DVertexDeclaration9**) override {
        return Unserved();
    }
    STDMETHOD(SetVertexDeclaration)(IDirect3DVertexDeclaration9*) override { return Unserved(); }
    STDMETHOD(GetVertexDeclaration)(IDirect3DVertexDeclaration9**) override { return Unserved(); }
    STDMETHOD(GetFVF)(DWORD*) override { return Unserved(); }
    // Shaders are refused as well; the fixed-function setters above, with SetFVF for the vertex
    // layout, are what the device accepts.
    STDMETHOD(CreateVertexShader)(const DWORD*, IDirect3DVertexShader9**) override { return Unserved(); }
    STDMETHOD(SetVertexShader)(IDirect3DVertexShader9*) override { return Unserved(); }
    STDMETHOD(GetVertexShader)(IDirect3DVertexShader9**) override { return Unserved(); }
    STDMETHOD(SetVertexShaderConstantF)(UINT, const float*, UINT) override { return Unserved(); }
    STDMETHOD(GetVertexShaderConstantF)(UINT, float*, UINT) override { return Unserved(); }
    STDMETHOD(SetVertexShaderConstantI)(UINT, const int*, UINT) override { return Unserved(); }
    STDMETHOD(GetVertexShaderConstantI)(UINT, int*, UINT) override { return Unserved(); }
    STDMETHOD(SetVertexShaderConstantB)(UINT, const WINBOOL*, UINT) override { return Unserved(); }
    STDMETHOD(GetVertexShaderConstantB)(UINT, WINBOOL*, UINT) override { return Unserved(); }
    STDMETHOD(SetStreamSource)(UINT, IDirect3DVertexBuffer9*, UINT, UINT) override { return Unserved(); }
    STDMETHOD(GetStreamSource)(UINT, IDirect3DVertexBuffer9**, UINT*, UINT*) override { return Unserved(); }
    STDMETHOD(SetStreamSourceFreq)(UINT, UINT) override { return Unserved(); }
    STDMETHOD(GetStreamSourceFreq)(UINT, UINT*) override { return Unserved(); }
    STDMETHOD(SetIndices)(IDirect3DIndexBuffer9*) override { return Unserved(); }
    STDMETHOD(GetIndices)(IDirect3DIndexBuffer9**) override { return Unserved(); }
    STDMETHOD(CreatePixelShader)(const DWORD*, IDirect3DPixelShader9**) override { return Unserved(); }
    STDMETHOD(SetPixelShader)(IDirect3DPixelShader9*) override { return Unserved(); }
    STDMETHOD(GetPixelShader)(IDirect3DPixelShader9**) override { return Unserved(); }
    STDMETHOD(SetPixelShaderConstantF)(UINT, const float*, UINT) override { return Unserved(); }
    STDMETHOD(GetPixelShaderConstantF)(UINT, float*, UINT) override { return Unserved(); }
    STDMETHOD(SetPixelShaderConstantI)(UINT, const int*, UINT) override { return Unserved(); }
    STDMETHOD(GetPixelShaderConstantI)(UINT, int*, UINT) override { return Unserved(); }
    STDMETHOD(SetPixelShaderConstantB)(UINT, const WINBOOL*, UINT) override { return Unserved(); }
    STDMETHOD(GetPixelShaderConstantB)(UINT, WINBOOL*, UINT) override { return Unserved(); }
    STDMETHOD(DrawRectPatch)(UINT, const float*, const D3DRECTPATCH_INFO*) override { return Unserved(); }
    STDMETHOD(DrawTriPatch)(UINT, const float*, const D3DTRIPATCH_INFO*) override { return Unserved(); }
    STDMETHOD(DeletePatch)(UINT) override { return Unserved(); }
    STDMETHOD(CreateQuery)(D3DQUERYTYPE, IDirect3DQuery9**) override { return Unserved(); }
};

// The root object: it answers the questions asked before a device exists and then makes the
// device. It keeps no list of devices and no reference to them.
class CountedDirect3D9 final : public Counted<IDirect3D9> {
public:
    // The structure is cleared first so that the fields not named here read as zero. Both strings
    // fit with room to spare: the longer takes 29 bytes with its terminator, in an array of 512.
    STDMETHOD(GetAdapterIdentifier)(UINT, DWORD, D3DADAPTER_IDENTIFIER9* identifier) override {
        ++d3d9Calls[kAdapterQuery];
        *identifier = D3DADAPTER_IDENTIFIER9{};
        std::strcpy(identifier->Driver, "spritebench");
        std::strcpy(identifier->Description, "counted calls, nothing drawn");
        return D3D_OK;
    }
    // A 32-bit desktop of the same 800 by 600 as the client size CountedDirect3D9Driver asks for.
    STDMETHOD(GetAdapterDisplayMode)(UINT, D3DDISPLAYMODE* mode) override {
        ++d3d9Calls[kAdapterQuery];
        *mode = D3DDISPLAYMODE{800, 600, 60, D3DFMT_X8R8G8B8};
        return D3D_OK;
    }
    // Accepts any combination of device type and formats, windowed or not, so a caller that tries
    // several settles on its first choice.
    STDMETHOD(CheckDeviceType)(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT, WINBOOL) override {
        ++d3d9Calls[kAdapterQuery];
        return D3D_OK;
    }
    // Succeeds whatever window, behaviour flags and presentation parameters are passed, and writes
    // nothing back into the parameters. Each call makes a separate device, but all of them add to
    // the same counters.
    STDMETHOD(CreateDevice)
    (UINT, D3DDEVTYPE, HWND, DWORD, D3DPRESENT_PARAMETERS*, IDirect3DDevice9** device) override {
        ++d3d9Calls[kCreateDevice];
        *device = new CountedDevice();
        return D3D_OK;
    }

    STDMETHOD(QueryInterface)(REFIID, void**) override { return Unserved(); }
    STDMETHOD(RegisterSoftwareDevice)(void*) override { return Unserved(); }
    STDMETHOD_(UINT, GetAdapterCount)() override {
        Unserved();
        return {};
    }
    STDMETHOD_(UINT, GetAdapterModeCount)(UINT, D3DFORMAT) override {
        Unserved();
        return {};
    }
    STDMETHOD(EnumAdapterModes)(UINT, D3DFORMAT, UINT, D3DDISPLAYMODE*) override { return Unserved(); }
    STDMETHOD(CheckDeviceFormat)(UINT, D3DDEVTYPE, D3DFORMAT, DWORD, D3DRESOURCETYPE, D3DFORMAT) override {
        return Unserved();
    }
    STDMETHOD(CheckDeviceMultiSampleType)
    (UINT, D3DDEVTYPE, D3DFORMAT, WINBOOL, D3DMULTISAMPLE_TYPE, DWORD*) override { return Unserved(); }
    STDMETHOD(CheckDepthStencilMatch)(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT, D3DFORMAT) override {
        return Unserved();
    }
    STDMETHOD(CheckDeviceFormatConversion)(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT) override {
        return Unserved();
    }
    // Caps are served by the device alone. Asking the root object for them, before there is a
    // device, counts as unserved.
    STDMETHOD(GetDeviceCaps)(UINT, D3DDEVTYPE, D3DCAPS9*) override { return Unserved(); }
    STDMETHOD_(HMONITOR, GetAdapterMonitor)(UINT) override {
        Unserved();
        return {};
    }
};

// Ties the pieces together: it opens a window, creates the real driver on it, and reports the
// process-wide counters as differences from the values they had at construction.
class CountedDirect3D9Driver final : public CountedDriver {
public:
    // The driver needs a window with a client area; the device never draws into it.
    CountedDirect3D9Driver()
        : start_(TotalCalls()),
          window_(OpenDesktopWindow("spritebench counted Direct3D 9", 800, 600)),
          driver_(CreateDirect3D9Driver(*window_)) {}
    // The reference is good only as long as this object, which owns the driver.
    RenderDriver& Driver() override { return *driver_; }
    // With 500 calls already counted at construction and 1700 now, this gives 1200.
    std::int64_t ApiCalls() const override { return TotalCalls() - start_; }
    std::int64_t UnservedCalls() const override { return d3d9Calls[kUnserved] - unservedStart_; }

private:
    // Members are initialised in the order they are declared, so both snapshots are taken before
    // the driver exists. Moved below driver_, they would miss the calls made while it is being
    // created.
    std::int64_t start_;
    std::int64_t unservedStart_ = d3d9Calls[kUnserved];
    // Must be declared before driver_, whose creation dereferences it.
    std::unique_ptr<Window> window_;
    // After the window, so it goes first.
    std::unique_ptr<RenderDriver> driver_;
};

}  // namespace

// The snapshots keep a second driver opened after the first has gone from inheriting its counts.
// Two alive at once would each report the calls of both.
std::unique_ptr<CountedDriver> OpenCountedDirect3D9() {
    return std::make_unique<CountedDirect3D9Driver>();
}

// What d3d9.dll would export; the driver calls it once, at creation.
IDirect3D9* WINAPI Direct3DCreate9(UINT) {
    // The SDK version passed in is ignored. The count comes after CountedDirect3D9Driver has taken
    // its snapshot, so this call is part of ApiCalls().
    ++d3d9Calls[kCreate];
    // Returned with a reference count of 1, which belongs to the caller.
    return new CountedDirect3D9();
}
