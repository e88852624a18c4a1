// The one seam for tests and developer tools (the throughput tool's one-call references, the fault
// tests): what they may ask of a driver beyond RenderDriver, the same for every driver. The programs
// never use it: they make their drivers with no hooks and draw through RenderDriver alone.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/gfx2d/render_driver.h"
#include "platform/platform_error.h"

// The API calls whose results decide a driver's failure paths, each filtered by the driver that
// makes it (the others never see it).
enum class DriverCall {
    Present,  // Direct3D 9's device, the DXGI swap chain's (Direct3D 11, 12), vkQueuePresentKHR
    TestCooperativeLevel,  // Direct3D 9
    Reset,                 // Direct3D 9
    Map,                     // Direct3D 11, the vertex ring's
    GetDeviceRemovedReason,  // Direct3D 11
    Close,                 // Direct3D 12, the frame's command list
    Signal,                // Direct3D 12, the frame's fence
    SetEventOnCompletion,  // Direct3D 12
    AcquireNextImage,  // Vulkan
    QueueSubmit,       // Vulkan
    WaitForFences,     // Vulkan
};

// Given as the last argument of every Create...Driver; the default, no hooks, is what the programs run.
struct DriverTestHooks {
    // Sees each result of the calls above (an HRESULT or VkResult) and returns the one the driver acts
    // on, so a test can run the failure paths on a healthy device. Empty: the device's results stand.
    std::function<long(DriverCall call, long result)> resultFilter;
    // Takes the path of one state per blend mode (OpenGL's fixed-function switching, Vulkan's mode
    // pipelines) even where the dual-source one would run. Other drivers have only one path.
    bool forceStateSwitching = false;
    // Direct3D 9: pads every texture to power-of-two sides as devices without non-power-of-two
    // support need; otherwise that happens only when the device's caps ask for it.
    bool forcePowerOfTwoTextures = false;
    // Vulkan: hears every validation warning and error (tests fail on any). Empty: no validation layer.
    std::function<void(const std::string& message)> validationMessages;
};

// Hooks that force the path of one state per blend mode, or leave the choice to the driver.
inline DriverTestHooks StateSwitchingHooks(bool forced = true) {
    DriverTestHooks hooks;
    hooks.forceStateSwitching = forced;
    return hooks;
}

// For tools that draw through a driver's own device: the API objects the driver draws with, in one
// shape for every driver that has them. After drawing, the tool calls the driver's ResetDeviceState.
// Each pointer is the API's own type as void*, null where the driver has no such object.
struct NativeDevice {
    // IDirect3DDevice9*, ID3D11Device*, ID3D12Device* or const VulkanDevice*, with the driver's
    // reference held; null on OpenGL, whose context is the caller's current one.
    void* device = nullptr;
    // ID3D11DeviceContext* (the immediate one); with a frame opened, the frame's
    // ID3D12GraphicsCommandList* or VkCommandBuffer inside its render pass (null while the window has
    // no area).
    void* commands = nullptr;
    // With a frame opened: the pipeline of the blend state asked for (ID3D12PipelineState*,
    // VkPipeline; null where the device has none), the Vulkan pipeline layout the texture is bound
    // against, and which of the frames in flight it is: memory the frame reads is free again once a
    // later frame of the same slot is opened. With a texture asked for: its binding, a
    // D3D12_GPU_DESCRIPTOR_HANDLE's ptr (at root parameter textureParameter), a VkDescriptorSet, or on
    // OpenGL the texture's name, the only field OpenGL fills.
    void* pipeline = nullptr;
    void* layout = nullptr;
    std::uint64_t texture = 0;
    unsigned textureParameter = 0;
    int frameSlot = 0;
};

// What a driver with API objects of its own implements beside RenderDriver.
class NativeDeviceSource {
public:
    // texture < 0: the device (and Direct3D 11's context). Otherwise the texture's binding too, and on
    // a driver that records frames (Direct3D 12, Vulkan) its frame, opened as a draw would open it,
    // with `texture` and `blendState` (an index of BLEND_STATES: the dual-source state or a mode's).
    // Throws PlatformError for a texture or state the driver does not have.
    virtual NativeDevice Native(int texture, int blendState) = 0;

    // Takes over the caller's reference to `object`, a COM object made on the driver's device that
    // frames recorded so far may read (a tool's buffer), and releases it once the device has finished
    // those frames, at the latest when the driver is destroyed. Only Direct3D 12 records frames that
    // far ahead of a tool; the others throw PlatformError.
    virtual void ReleaseWhenDone(void* object) {
        static_cast<void>(object);
        throw PlatformError("this driver keeps no objects for a tool");
    }

protected:
    ~NativeDeviceSource() = default;
};

inline NativeDeviceSource& DriverNativeDeviceSource(RenderDriver& driver) {
    auto* source = dynamic_cast<NativeDeviceSource*>(&driver);
    if (source == nullptr) throw PlatformError("this driver gives no device of its own to draw through");
    return *source;
}

// Throws PlatformError for a driver without API objects of its own to give.
inline NativeDevice DriverNativeDevice(RenderDriver& driver, int texture = -1, int blendState = 0) {
    return DriverNativeDeviceSource(driver).Native(texture, blendState);
}

// NativeDeviceSource::ReleaseWhenDone; throws PlatformError for a driver without API objects.
inline void DriverReleaseWhenDone(RenderDriver& driver, void* object) {
    DriverNativeDeviceSource(driver).ReleaseWhenDone(object);
}
