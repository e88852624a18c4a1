// For developer tools that draw through a driver's own device (the throughput tool's one-call
// references): the API objects a driver draws with, in one shape for every driver that has them. The
// programs never use it; they draw through RenderDriver alone. After drawing, the tool calls the
// driver's ResetDeviceState.
#pragma once

#include <cstdint>

#include "platform/gfx2d/render_driver.h"
#include "platform/platform_error.h"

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
    // with `texture` and `blendState` (an index of kBlendStates: the dual-source state or a mode's).
    // Throws PlatformError for a texture or state the driver does not have.
    virtual NativeDevice Native(int texture, int blendState) = 0;

protected:
    ~NativeDeviceSource() = default;
};

// Throws PlatformError for a driver without API objects of its own to give.
inline NativeDevice DriverNativeDevice(RenderDriver& driver, int texture = -1, int blendState = 0) {
    auto* source = dynamic_cast<NativeDeviceSource*>(&driver);
    if (source == nullptr) throw PlatformError("this driver gives no device of its own to draw through");
    return source->Native(texture, blendState);
}
