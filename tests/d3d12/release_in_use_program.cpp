// A vertex buffer of the program's own, drawn from in the driver's frame, let go the moment that frame
// is on the queue, while the device is still drawing from it: released at once (what the batched
// reference's teardown did before the driver kept such buffers), or handed to the driver, which
// releases it once its fence says the frame is done. The frame fills the window hundreds of times
// over, so the device is certainly busy when the buffer goes. Under the validation layer the first
// must be reported (VUID-vkDestroyBuffer-buffer-00922) and the second must not (tests/d3d12).
//   d3d12_release_in_use at-once|when-done
#include "platform/win32/windows_include.h"
#define WIDL_EXPLICIT_AGGREGATE_RETURNS
#include <d3d12.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "platform/d3d12/d3d12_buffers.h"
#include "platform/d3d12/d3d12_driver.h"
#include "platform/gfx2d/blend_states.h"
#include "platform/gfx2d/mode_vertex.h"
#include "platform/gfx2d/native_device.h"
#include "platform/platform_error.h"
#include "platform/win32/com_ptr.h"
#include "platform/win32/hresult_text.h"
#include "platform/window/window.h"

namespace {

constexpr int WIDTH = 800;
constexpr int HEIGHT = 600;
// Whole-window quads blended in one draw: enough work to keep lavapipe busy for a good while.
constexpr UINT LAYERS = 600;

int Run(bool atOnce) {
    const std::unique_ptr<Window> window = OpenDesktopWindow("release in use", WIDTH, HEIGHT);
    ComPtr<ID3D12Resource> vertices;
    bool armed = false;
    RenderDriver* target = nullptr;
    DriverTestHooks hooks;
    // The frame's Signal follows its ExecuteCommandLists at once: the buffer goes while it is drawn.
    hooks.resultFilter = [&](DriverCall call, long result) {
        if (call == DriverCall::Signal && armed) {
            armed = false;
            if (atOnce)
                vertices.Reset();
            else
                DriverReleaseWhenDone(*target, vertices.Detach());
        }
        return result;
    };
    std::unique_ptr<RenderDriver> driver = CreateDirect3D12Driver(*window, std::move(hooks));
    target = driver.get();

    RgbaImage white{1, 1, {255, 255, 255, 255}};
    const int texture = driver->CreateTexture(white);
    auto& device = *static_cast<ID3D12Device*>(DriverNativeDevice(*driver).device);
    HRESULT result = S_OK;
    vertices = CreateHostBuffer(device, D3D12_HEAP_TYPE_UPLOAD, 4 * sizeof(ModeVertex), result);
    if (FAILED(result)) throw PlatformError(FailedCallText("CreateCommittedResource", result));
    auto* mapped = static_cast<ModeVertex*>(MapWhole(*vertices, result, false));
    if (FAILED(result)) throw PlatformError(FailedCallText("Map", result));
    const ScreenQuad window_quad{{{0, 0, 0, 0}, {WIDTH, 0, 1, 0}, {WIDTH, HEIGHT, 1, 1}, {0, HEIGHT, 0, 1}}};
    WriteModeQuad(mapped, window_quad, Rgb8{8, 8, 8}, 255);
    vertices->Unmap(0, nullptr);

    driver->Clear();
    const NativeDevice frame = DriverNativeDevice(*driver, texture, BLEND_ADD);
    auto& list = *static_cast<ID3D12GraphicsCommandList*>(frame.commands);
    list.SetPipelineState(static_cast<ID3D12PipelineState*>(frame.pipeline));
    list.SetGraphicsRootDescriptorTable(frame.textureParameter, D3D12_GPU_DESCRIPTOR_HANDLE{frame.texture});
    const D3D12_VERTEX_BUFFER_VIEW view{vertices->GetGPUVirtualAddress(), 4 * sizeof(ModeVertex),
                                        sizeof(ModeVertex)};
    list.IASetVertexBuffers(0, 1, &view);
    // The driver's index buffer (two triangles of four vertices) is bound; each instance is the same
    // quad again.
    list.DrawIndexedInstanced(6, LAYERS, 0, 0, 0);
    driver->ResetDeviceState();
    armed = true;
    driver->Present();
    if (vertices) throw PlatformError("the frame was submitted without its Signal");
    driver.reset();
    std::puts("done");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc == 2 ? argv[1] : "";
    if (mode != "at-once" && mode != "when-done") {
        std::fprintf(stderr, "usage: d3d12_release_in_use at-once|when-done\n");
        return 2;
    }
    try {
        return Run(mode == "at-once");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "d3d12_release_in_use: %s\n", error.what());
        return 1;
    }
}
