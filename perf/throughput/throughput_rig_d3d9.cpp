// The Direct3D 9 rig (Windows builds): the Direct3D 9 driver and its one-call reference on its device.
#include "platform/windows/windows_include.h"
#include <d3d9.h>

#include <cstdio>

#include "perf/references/batched_reference.h"
#include "perf/throughput/throughput_rig.h"
#include "platform/d3d9/d3d9_driver.h"
#include "platform/gfx2d/native_device.h"
#include "platform/window/window.h"

namespace {

// Holds the window, Direct3D 9 driver and reference of one rig, and prints the lines that describe
// them. OpenD3D9ThroughputRig builds it from the options, which decide how the reference draws
// frames of mixed modes. Driver and reference share one device, so PrepareDriverFrame belongs
// before a driver frame that follows the reference's drawing.
class D3D9ThroughputRig final : public ThroughputRig {
public:
    explicit D3D9ThroughputRig(const ThroughputOptions& options)
        : window_(OpenDesktopWindow("spritebench throughput", kThroughputWidth, kThroughputHeight)),
          driver_(CreateDirect3D9Driver(*window_)),
          reference_(CreateDirect3D9Reference(*driver_,
                                              options.reference == ReferenceDrawing::OneCall
                                                  ? D3D9ReferenceMixed::OneCall
                                                  : D3D9ReferenceMixed::CallPerModeRun,
                                              ThroughputReferenceCapacity(options))),
          oneCall_(options.reference == ReferenceDrawing::OneCall) {}

    RenderDriver& Driver() override { return *driver_; }
    BatchedReference& Reference() override { return *reference_; }
    void PrepareDriverFrame() override { driver_->ResetDeviceState(); }

    void PrintSetup() const override {
        // Borrowed from the driver, so it is not released here.
        auto* device = static_cast<IDirect3DDevice9*>(DriverNativeDevice(*driver_).device);
        IDirect3D9* d3d = nullptr;
        D3DADAPTER_IDENTIFIER9 adapter{};
        // GetDirect3D adds a reference to the object it returns, which the Release below gives
        // back. If the call fails, the zeroed adapter prints as empty names.
        if (SUCCEEDED(device->GetDirect3D(&d3d))) {
            d3d->GetAdapterIdentifier(D3DADAPTER_DEFAULT, 0, &adapter);
            d3d->Release();
        }
        std::printf("renderer: Direct3D 9 | %s | %s\n", adapter.Description, adapter.Driver);
        std::printf("driver: Direct3D 9, one DrawPrimitiveUP per sprite\n");
        std::printf("reference: one DrawPrimitiveUP triangle list per frame, %s\n",
                    oneCall_ ? "mixed-mode frames too, in their first sprite's mode (their pixels differ)"
                             : "mixed-mode frames one per run of sprites of one mode");
    }

private:
    // Members are built in the order declared here, and the constructor depends on it: driver_ is
    // created from *window_, and reference_ from *driver_.
    std::unique_ptr<Window> window_;
    // After the window, so it goes first: the device belongs to the window's surface.
    std::unique_ptr<RenderDriver> driver_;
    // Declared after the driver it was created from, so it is destroyed before it.
    std::unique_ptr<BatchedReference> reference_;
    bool oneCall_;
};

}  // namespace

std::unique_ptr<ThroughputRig> OpenD3D9ThroughputRig(const ThroughputOptions& options) {
    return std::make_unique<D3D9ThroughputRig>(options);
}
