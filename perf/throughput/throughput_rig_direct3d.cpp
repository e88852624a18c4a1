// The Direct3D rigs (Windows builds): each driver and its one-call reference on its device or in its
// frames. Direct3D 11 and 12 differ only in their names and the words for their calls.
#include "platform/win32/windows_include.h"
#include <d3d9.h>

#include <memory>

#include "perf/throughput/throughput_rig.h"
#include "platform/backend_table.h"
#include "platform/d3d11/d3d11_driver.h"
#include "platform/d3d12/d3d12_driver.h"
#include "platform/d3d9/d3d9_driver.h"
#include "platform/gfx2d/native_device.h"

namespace {

// Opens the Direct3D rigs: window, then driver, then reference, then the setup text. Direct3D 9
// has its own function, because its reference takes a choice for mixed modes and its adapter name
// is read from the device. Direct3D 11 and 12 share OpenDxgiRig, which takes the calls and words
// that differ from a DxgiRig. OpenDirect3DThroughputRig picks between them by options.api.
ThroughputRig OpenD3D9Rig(const ThroughputOptions& options) {
    const bool oneCall = options.reference == ReferenceDrawing::OneCall;
    ThroughputRig rig;
    rig.window = OpenDesktopWindow("spritebench throughput", THROUGHPUT_WIDTH, THROUGHPUT_HEIGHT);
    rig.driver = CreateDirect3D9Driver(*rig.window);
    rig.reference = CreateDirect3D9Reference(
        *rig.driver, oneCall ? D3D9ReferenceMixed::OneCall : D3D9ReferenceMixed::CallPerModeRun,
        ThroughputReferenceCapacity(options));

    // The driver keeps ownership of the device; only the IDirect3D9 object fetched from it below
    // is released here.
    auto* device = static_cast<IDirect3DDevice9*>(DriverNativeDevice(*rig.driver).device);
    IDirect3D9* d3d = nullptr;
    // Zeroed so that the names print as empty strings if the adapter cannot be read.
    D3DADAPTER_IDENTIFIER9 adapter{};
    if (SUCCEEDED(device->GetDirect3D(&d3d))) {
        d3d->GetAdapterIdentifier(D3DADAPTER_DEFAULT, 0, &adapter);
        d3d->Release();
    }
    rig.setup = SetupText("renderer: Direct3D 9 | %s | %s\n", adapter.Description, adapter.Driver);
    rig.setup += "driver: Direct3D 9, one DrawPrimitiveUP per sprite\n";
    rig.setup +=
        SetupText("reference: one DrawPrimitiveUP triangle list per frame, %s\n",
                  oneCall ? "mixed-mode frames too, in their first sprite's mode (their pixels differ)"
                          : "mixed-mode frames one per run of sprites of one mode");
    return rig;
}

// What tells the DXGI drivers' rigs apart.
struct DxgiRig {
    // Plain function pointers, so a target must have exactly this signature.
    std::unique_ptr<RenderDriver> (*openDriver)(Window& window);
    std::unique_ptr<BatchedReference> (*openReference)(RenderDriver& driver, std::size_t capacity);
    // Both texts are put into lines that already have their label and line end, so they carry
    // neither.
    const char* driverText;
    const char* referenceText;
};

// Gives the create call the signature that DxgiRig::openDriver asks for.
std::unique_ptr<RenderDriver> OpenD3D11Driver(Window& window) {
    return CreateDirect3D11Driver(window);
}
std::unique_ptr<RenderDriver> OpenD3D12Driver(Window& window) {
    return CreateDirect3D12Driver(window);
}

// Filled in field order. Neighbouring string literals join into one, so the comma between the
// driver text and the reference text is what keeps them apart.
const DxgiRig DIRECT3D11_RIG{
    OpenD3D11Driver, CreateDirect3D11Reference,
    "one Map (NO_OVERWRITE) and DrawIndexed per sprite; mode blend states, dual-source state from a frame's "
    "first change of mode",
    "one DrawIndexed per frame, the frame's mode's state for one-mode frames, the dual-source state for "
    "mixed ones"};
const DxgiRig DIRECT3D12_RIG{
    OpenD3D12Driver, CreateDirect3D12Reference,
    "four upload-ring vertices and one DrawIndexedInstanced per sprite; mode pipelines, the dual-source "
    "pipeline from a frame's first change of mode",
    "one DrawIndexedInstanced per frame, the frame's mode's pipeline for one-mode frames, the dual-source "
    "pipeline for mixed ones"};

ThroughputRig OpenDxgiRig(const ThroughputOptions& options, const DxgiRig& kind) {
    // The name comes from options.api and the rest from kind, so the caller must pass a matching
    // pair or the setup lines would name the wrong API.
    const char* name = GraphicsDriverName(options.api);
    ThroughputRig rig;
    rig.window = OpenDesktopWindow("spritebench throughput", THROUGHPUT_WIDTH, THROUGHPUT_HEIGHT);
    rig.driver = kind.openDriver(*rig.window);
    rig.reference = kind.openReference(*rig.driver, ThroughputReferenceCapacity(options));
    const RendererInfo info = rig.driver->Describe();
    rig.setup = SetupText("renderer: %s | %s | %s | %s\n", name, info.renderer.c_str(), info.version.c_str(),
                          info.presentation.c_str());
    rig.setup += SetupText("driver: %s, %s\n", name, kind.driverText);
    rig.setup += SetupText("reference: %s\n", kind.referenceText);
    return rig;
}

}  // namespace

ThroughputRig OpenDirect3DThroughputRig(const ThroughputOptions& options) {
    if (options.api == GraphicsDriver::Direct3D9) return OpenD3D9Rig(options);
    // Whatever is not Direct3D 9 or 11 gets the Direct3D 12 rig, so callers must pass a Direct3D
    // choice, as the switch in OpenThroughputRig does.
    return OpenDxgiRig(options, options.api == GraphicsDriver::Direct3D11 ? DIRECT3D11_RIG : DIRECT3D12_RIG);
}
