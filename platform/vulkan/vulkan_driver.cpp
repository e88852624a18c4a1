// Vulkan driver: frames of one command buffer each, recorded into the swap chain image's render pass,
// at most two in flight; one indexed draw of four ring vertices per DrawQuad, with a cache so that
// only the texture's descriptor set and the pipeline that changed are bound. Implements every blend
// mode, nearest sampling, read-back, and rebuilding the swap chain when the surface changes. Leaves
// out: depth, mipmaps, multisampling.
#include "platform/vulkan/vulkan_driver.h"

#include <array>
#include <iterator>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/backend_table.h"
#include "platform/gfx2d/draw_state_filter.h"
#include "platform/gfx2d/gpu_vendors.h"
#include "platform/gfx2d/mode_vertex.h"
#include "platform/gfx2d/native_device.h"
#include "platform/gfx2d/read_back.h"
#include "platform/gfx2d/texture_check.h"
#include "platform/platform.h"
#include "platform/platform_error.h"
#include "platform/vulkan/vulkan_buffer.h"
#include "platform/vulkan/vulkan_device.h"
#include "platform/vulkan/vulkan_frame_timing.h"
#include "platform/vulkan/vulkan_pipelines.h"
#include "platform/vulkan/vulkan_swapchain.h"
#include "platform/vulkan/vulkan_texture.h"
#include "platform/vulkan/vulkan_vertex_ring.h"

namespace {

// Frames recorded ahead of the device (VULKAN_FRAMES_IN_FLIGHT, 2): a frame's measured interval then
// holds the work of the frame before it, as the other drivers' presents do.
constexpr int FRAMES_IN_FLIGHT = VULKAN_FRAMES_IN_FLIGHT;

// Quads a frame's ring holds before it first grows: 4,096 sprites at 80 bytes each, 320 KB.
constexpr std::uint32_t INITIAL_RING_QUADS = 4096;

// No frame of the benchmark takes this long; a device that does is treated as hung, not waited on.
constexpr std::uint64_t FRAME_TIMEOUT_NS = 30ull * 1000 * 1000 * 1000;

// One slot of the frames in flight. `done` is signalled when the device has finished the slot's
// last submission, and only then may its command buffer and ring be written again. `acquired` is
// signalled when the swap chain image is ready to be drawn into.
struct VulkanFrame {
    VkCommandBuffer commands = VK_NULL_HANDLE;
    VkFence done = VK_NULL_HANDLE;
    VkSemaphore acquired = VK_NULL_HANDLE;
    std::unique_ptr<VulkanVertexRing> ring;
};

class VulkanDriver final : public RenderDriver, public NativeDeviceSource {
public:
    VulkanDriver(Window& window, int width, int height, DriverTestHooks hooks);
    ~VulkanDriver() override;
    VulkanDriver(const VulkanDriver&) = delete;
    VulkanDriver& operator=(const VulkanDriver&) = delete;

    int CreateTexture(const RgbaImage& image) override;
    void Clear() override;
    void Present() override;
    void DrawQuad(int texture, const ScreenQuad& quad, Rgb8 colour, int blend) override;
    RgbaImage ReadBackBuffer() override;
    RendererInfo Describe() const override;
    bool LastPresentShown() const override { return lastShown_; }
    bool StartFrameTiming() override {
        if (!frameTimer_) frameTimer_ = StartFrameTimer(CreateVulkanTimestampSlots(device_, commands_));
        return frameTimer_ != nullptr;
    }
    void CollectFrameTimes(std::vector<DeviceFrameTime>& into) override {
        if (frameTimer_) frameTimer_->Collect(into);
    }

    VulkanBlendPath BlendPath() const {
        return pipelines_.DualSourcePipeline() != VK_NULL_HANDLE && !hooks_.forceStateSwitching
                   ? VulkanBlendPath::DualSource
                   : VulkanBlendPath::ModePipelines;
    }
    NativeDevice Native(int texture, int blendState) override;
    // After a tool's own commands in the frame: everything the draws rely on is bound again.
    void ResetDeviceState() override {
        if (frameOpen_) BindFrameState();
    }

private:
    VkResult Filtered(DriverCall call, VkResult result) const {
        return hooks_.resultFilter ? static_cast<VkResult>(hooks_.resultFilter(call, result)) : result;
    }
    VulkanFrame& Frame() { return frames_[frameIndex_ % FRAMES_IN_FLIGHT]; }
    bool BeginFrame(VulkanPassStart start);
    void BeginPass(VulkanPassStart start);
    void BindFrameState();
    void Submit(VkSemaphore signal);
    bool RebuildSwapchain();
    bool SwapchainUsable();
    void ReplaceSemaphore(VkSemaphore& semaphore);
    VkDescriptorSet AllocateTextureSet();

    DriverTestHooks hooks_;
    VulkanDevice device_;
    VulkanSwapchain swapchain_;
    VulkanPipelines pipelines_;
    // What the command buffer has bound, and the frame's course onto the dual-source pipeline.
    DrawStateFilter filter_;
    VkCommandPool commandPool_ = VK_NULL_HANDLE;
    std::array<VulkanFrame, FRAMES_IN_FLIGHT> frames_{};
    VulkanBuffer quadIndices_;
    VulkanBuffer readBack_;
    std::vector<VkDescriptorPool> descriptorPools_;
    // A texture's number is its index here; entries are only ever added, so numbers stay valid for
    // the driver's life.
    std::vector<VulkanTexture> textures_;
    int maxTextureSide_ = 0;

    // The frame being recorded: its command buffer is open inside the render pass of image imageIndex_.
    std::uint64_t frameIndex_ = 0;
    bool frameOpen_ = false;
    bool acquireWaitPending_ = false;
    // The swap chain no longer matches the surface (suboptimal or out of date at a present): the next
    // frame rebuilds it.
    bool swapchainStale_ = false;
    // Presents so far, ready or not, and the one before which the swap chain was last rebuilt: a frame
    // rebuilds it at most once, whether it is asked for by Clear, every DrawQuad or Present.
    std::uint64_t presents_ = 0;
    bool lastShown_ = true;
    std::uint64_t rebuiltBefore_ = ~std::uint64_t{0};
    // Chosen by the swap chain on acquire; it need not equal the frame slot's number.
    std::uint32_t imageIndex_ = 0;
    // This and ring_ are borrowed from the current slot in frames_, which owns them.
    VkCommandBuffer commands_ = VK_NULL_HANDLE;
    VulkanVertexRing* ring_ = nullptr;
    // Null until a traced run asks for device times; goes before the device, after the wait for idle.
    std::unique_ptr<FrameTimer> frameTimer_;
};

VulkanDriver::VulkanDriver(Window& window, int width, int height, DriverTestHooks hooks)
    : hooks_(std::move(hooks)),
      device_(window, hooks_.validationMessages),
      swapchain_(device_, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)),
      pipelines_(device_, swapchain_.Format()),
      filter_(BlendPath() == VulkanBlendPath::DualSource) {
    const VkDevice device = device_.Device();
    maxTextureSide_ = static_cast<int>(
        std::min<std::uint32_t>(device_.Choice().properties.limits.maxImageDimension2D,
                                static_cast<std::uint32_t>(std::numeric_limits<int>::max())));
    try {
        VkCommandPoolCreateInfo pool{};
        pool.sType = VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO;
        pool.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
        pool.queueFamilyIndex = device_.QueueFamily();
        CheckVulkan(vkCreateCommandPool(device, &pool, nullptr, &commandPool_), "vkCreateCommandPool");
        for (VulkanFrame& frame : frames_) {
            VkCommandBufferAllocateInfo allocate{};
            allocate.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
            allocate.commandPool = commandPool_;
            allocate.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
            allocate.commandBufferCount = 1;
            CheckVulkan(vkAllocateCommandBuffers(device, &allocate, &frame.commands),
                        "vkAllocateCommandBuffers");
            VkFenceCreateInfo fence{};
            fence.sType = VK_STRUCTURE_TYPE_FENCE_CREATE_INFO;
            fence.flags = VK_FENCE_CREATE_SIGNALED_BIT;  // the first wait on a frame slot returns at once
            CheckVulkan(vkCreateFence(device, &fence, nullptr, &frame.done), "vkCreateFence");
            VkSemaphoreCreateInfo semaphore{};
            semaphore.sType = VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO;
            CheckVulkan(vkCreateSemaphore(device, &semaphore, nullptr, &frame.acquired), "vkCreateSemaphore");
            frame.ring = std::make_unique<VulkanVertexRing>(device_, INITIAL_RING_QUADS);
        }
        // In device memory, as Direct3D 11's immutable one: the draws read it from where the device
        // reads fastest, so that each API's per-draw cost compares.
        quadIndices_ = UploadVulkanIndexBuffer(device_, commandPool_, QUAD_TRIANGLE_INDICES,
                                               sizeof QUAD_TRIANGLE_INDICES);
        swapchain_.Build(pipelines_.RenderPass(VulkanPassStart::Clear));
    } catch (...) {
        vkDeviceWaitIdle(device);
        for (VulkanFrame& frame : frames_) {
            frame.ring.reset();
            if (frame.acquired != VK_NULL_HANDLE) vkDestroySemaphore(device, frame.acquired, nullptr);
            if (frame.done != VK_NULL_HANDLE) vkDestroyFence(device, frame.done, nullptr);
        }
        if (commandPool_ != VK_NULL_HANDLE) vkDestroyCommandPool(device, commandPool_, nullptr);
        throw;
    }
}

VulkanDriver::~VulkanDriver() {
    const VkDevice device = device_.Device();
    // A lost device answers with an error here; everything goes all the same.
    vkDeviceWaitIdle(device);
    for (VulkanTexture& texture : textures_) DestroyVulkanTexture(device, texture);
    // Destroying a pool frees the descriptor sets taken from it, so the textures' sets need no
    // call of their own.
    for (VkDescriptorPool pool : descriptorPools_) vkDestroyDescriptorPool(device, pool, nullptr);
    for (VulkanFrame& frame : frames_) {
        frame.ring.reset();
        vkDestroySemaphore(device, frame.acquired, nullptr);
        vkDestroyFence(device, frame.done, nullptr);
    }
    // The slots' command buffers are freed with their pool.
    vkDestroyCommandPool(device, commandPool_, nullptr);
}

VkDescriptorSet VulkanDriver::AllocateTextureSet() {
    // Pools of a few sets each, added as textures come: the program makes two textures, tools more.
    constexpr std::uint32_t SETS_PER_POOL = 16;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!descriptorPools_.empty()) {
            VkDescriptorSetAllocateInfo allocate{};
            allocate.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO;
            allocate.descriptorPool = descriptorPools_.back();
            allocate.descriptorSetCount = 1;
            const VkDescriptorSetLayout layout = pipelines_.SetLayout();
            allocate.pSetLayouts = &layout;
            VkDescriptorSet set = VK_NULL_HANDLE;
            const VkResult result = vkAllocateDescriptorSets(device_.Device(), &allocate, &set);
            if (result == VK_SUCCESS) return set;
            if (result != VK_ERROR_OUT_OF_POOL_MEMORY && result != VK_ERROR_FRAGMENTED_POOL)
                throw VulkanCallError("vkAllocateDescriptorSets", result);
        }
        const VkDescriptorPoolSize sizes[] = {{VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, SETS_PER_POOL},
                                              {VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, SETS_PER_POOL}};
        VkDescriptorPoolCreateInfo pool{};
        pool.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO;
        pool.maxSets = SETS_PER_POOL;
        pool.poolSizeCount = 2;
        pool.pPoolSizes = sizes;
        VkDescriptorPool created = VK_NULL_HANDLE;
        CheckVulkan(vkCreateDescriptorPool(device_.Device(), &pool, nullptr, &created),
                    "vkCreateDescriptorPool");
        descriptorPools_.push_back(created);
    }
    throw PlatformError("vkAllocateDescriptorSets failed on a new pool");
}

// Uploads the image, then writes a descriptor set that joins it to the weight table all textures
// share. DrawQuad can therefore switch textures by binding one set.
int VulkanDriver::CreateTexture(const RgbaImage& image) {
    CheckTextureImage(image, TextureLimit{GraphicsDriver::Vulkan, maxTextureSide_, maxTextureSide_});
    const VkDevice device = device_.Device();
    VulkanTexture texture;
    try {
        texture = UploadVulkanTexture(device_, commandPool_, image);
        texture.set = AllocateTextureSet();
        // No sampler is given. Vulkan ignores that field only when the set layout has a sampler
        // built in, so the layout from pipelines_ must keep one at binding 0.
        VkDescriptorImageInfo imageInfo{VK_NULL_HANDLE, texture.view,
                                        VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
        VkDescriptorBufferInfo weightsInfo{pipelines_.Weights(), 0, pipelines_.WeightsSize()};
        VkWriteDescriptorSet writes[2]{};
        writes[0].sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
        writes[0].dstSet = texture.set;
        writes[0].dstBinding = 0;
        writes[0].descriptorCount = 1;
        writes[0].descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
        writes[0].pImageInfo = &imageInfo;
        writes[1].sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
        writes[1].dstSet = texture.set;
        writes[1].dstBinding = 1;
        writes[1].descriptorCount = 1;
        writes[1].descriptorType = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
        writes[1].pBufferInfo = &weightsInfo;
        vkUpdateDescriptorSets(device, 2, writes, 0, nullptr);
    } catch (const PlatformError& error) {
        // The texture is not yet in textures_, so the destructor would never reach it.
        DestroyVulkanTexture(device, texture);
        throw TextureError(image, error.what());
    }
    // Added only when complete, so every number handed out has a usable set. The first texture is
    // number 0.
    textures_.push_back(texture);
    return static_cast<int>(textures_.size()) - 1;
}

// The new semaphore is made before the old one goes, so a failure leaves the slot with a valid
// handle. The device must not be using the old one.
void VulkanDriver::ReplaceSemaphore(VkSemaphore& semaphore) {
    VkSemaphoreCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO;
    VkSemaphore fresh = VK_NULL_HANDLE;
    CheckVulkan(vkCreateSemaphore(device_.Device(), &info, nullptr, &fresh), "vkCreateSemaphore");
    vkDestroySemaphore(device_.Device(), semaphore, nullptr);
    semaphore = fresh;
}

// Once a frame at most: each rebuild waits for the device to be idle, and while the window has no area
// (minimised) a rebuild finds nothing to build, so only the next frame looks again. False when this
// frame has rebuilt already or the surface has no area.
bool VulkanDriver::RebuildSwapchain() {
    if (rebuiltBefore_ == presents_) return false;
    rebuiltBefore_ = presents_;
    swapchainStale_ = false;
    return swapchain_.Build(pipelines_.RenderPass(VulkanPassStart::Clear));
}

// A swap chain to draw into: the one there is, rebuilt first when the last present found it stale.
bool VulkanDriver::SwapchainUsable() {
    if (swapchainStale_ || !swapchain_.Ready()) RebuildSwapchain();
    return swapchain_.Ready();
}

bool VulkanDriver::BeginFrame(VulkanPassStart start) {
    if (!SwapchainUsable()) return false;
    VulkanFrame& frame = Frame();
    const VkDevice device = device_.Device();
    CheckVulkanDone(Filtered(DriverCall::WaitForFences,
                             vkWaitForFences(device, 1, &frame.done, VK_TRUE, FRAME_TIMEOUT_NS)),
                    "vkWaitForFences");
    frame.ring->StartFrame();
    for (int attempt = 0;; ++attempt) {
        const VkResult result = Filtered(DriverCall::AcquireNextImage,
                                         vkAcquireNextImageKHR(device, swapchain_.Handle(), FRAME_TIMEOUT_NS,
                                                               frame.acquired, VK_NULL_HANDLE, &imageIndex_));
        if (result == VK_SUCCESS) break;
        if (result == VK_SUBOPTIMAL_KHR) {
            swapchainStale_ = true;  // this image is still good to draw into and present
            break;
        }
        if (result != VK_ERROR_OUT_OF_DATE_KHR || attempt > 0)
            throw VulkanCallError("vkAcquireNextImageKHR", result);
        // Out of date right after this frame's rebuild: the next frame tries again.
        if (!RebuildSwapchain()) {
            swapchainStale_ = true;
            return false;
        }
        // Whatever the failed acquire left in the semaphore, the next one starts from a new one (the
        // device is idle after the rebuild).
        ReplaceSemaphore(frame.acquired);
    }
    CheckVulkan(vkResetFences(device, 1, &frame.done), "vkResetFences");
    commands_ = frame.commands;
    ring_ = frame.ring.get();
    VkCommandBufferBeginInfo begin{};
    begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    CheckVulkan(vkBeginCommandBuffer(commands_, &begin), "vkBeginCommandBuffer");
    acquireWaitPending_ = true;
    frameOpen_ = true;
    if (frameTimer_) frameTimer_->FrameBegun();  // before the render pass, where its reset may go
    BeginPass(start);
    return true;
}

// Used at the start of a frame and again after a read-back, which has to end the pass in the
// middle of the frame.
void VulkanDriver::BeginPass(VulkanPassStart start) {
    const VkExtent2D extent = swapchain_.Extent();
    VkClearValue black{};
    // The other components are zero already, so this makes opaque black.
    black.color.float32[3] = 1.0f;
    VkRenderPassBeginInfo pass{};
    pass.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
    pass.renderPass = pipelines_.RenderPass(start);
    pass.framebuffer = swapchain_.Framebuffer(imageIndex_);
    pass.renderArea = {{0, 0}, extent};
    // Only the Clear pass is given a clear value.
    pass.clearValueCount = start == VulkanPassStart::Clear ? 1 : 0;
    pass.pClearValues = &black;
    vkCmdBeginRenderPass(commands_, &pass, VK_SUBPASS_CONTENTS_INLINE);
    BindFrameState();
}

// A new command buffer holds no state: everything the draws rely on is set here.
void VulkanDriver::BindFrameState() {
    const VkExtent2D extent = swapchain_.Extent();
    const VkViewport viewport{0, 0, static_cast<float>(extent.width), static_cast<float>(extent.height),
                              0, 1};
    const VkRect2D scissor{{0, 0}, extent};
    vkCmdSetViewport(commands_, 0, 1, &viewport);
    vkCmdSetScissor(commands_, 0, 1, &scissor);
    // The size of one pixel in device coordinates, whose range from -1 to 1 is 2 wide: at 640
    // pixels across the factor is 0.003125, and 640 of them make 2.
    const VulkanScreen screen{2.0f / static_cast<float>(extent.width),
                              2.0f / static_cast<float>(extent.height)};
    vkCmdPushConstants(commands_, pipelines_.Layout(), VK_SHADER_STAGE_VERTEX_BIT, 0, sizeof screen, &screen);
    vkCmdBindIndexBuffer(commands_, quadIndices_.Handle(), 0, VK_INDEX_TYPE_UINT16);
    const VkBuffer vertices = ring_->Buffer();
    const VkDeviceSize offset = 0;
    vkCmdBindVertexBuffers(commands_, 0, 1, &vertices, &offset);
    // The filter still remembers the bindings of an earlier command buffer. Without this it could
    // leave out the texture or pipeline binding that the next quad needs.
    filter_.ForgetDeviceState();
}

void VulkanDriver::Clear() {
    // A new frame starts on the pipeline of its first mode.
    filter_.NewFrame();
    if (!frameOpen_) {
        // The render pass itself clears the image as it starts. Without an area there is nothing
        // to clear, so the result is not needed.
        BeginFrame(VulkanPassStart::Clear);
        return;
    }
    // The pass is already running, so its clear at the start is past; this one takes effect in
    // order, over the quads recorded before it. It leaves the bound pipeline and sets alone, so
    // nothing has to be bound again.
    VkClearAttachment attachment{};
    attachment.aspectMask = VK_IMAGE_ASPECT_COLOR_BIT;
    attachment.colorAttachment = 0;
    attachment.clearValue.color.float32[3] = 1.0f;
    const VkClearRect rect{{{0, 0}, swapchain_.Extent()}, 0, 1};
    vkCmdClearAttachments(commands_, 1, &attachment, 1, &rect);
}

// The per-quad path: state filter, four vertices into the ring, one draw.
void VulkanDriver::DrawQuad(int texture, const ScreenQuad& quad, Rgb8 colour, int blend) {
    if (!frameOpen_ && !BeginFrame(VulkanPassStart::Fresh)) return;
    const QuadStates states = filter_.Next(texture, blend);
    if (states.bindTexture) {
        vkCmdBindDescriptorSets(commands_, VK_PIPELINE_BIND_POINT_GRAPHICS, pipelines_.Layout(), 0, 1,
                                &textures_[static_cast<std::size_t>(texture)].set, 0, nullptr);
    }
    if (states.setBlendState) {
        vkCmdBindPipeline(commands_, VK_PIPELINE_BIND_POINT_GRAPHICS,
                          pipelines_.StatePipeline(states.blendState));
    }
    std::int32_t firstVertex = 0;
    WriteModeQuad(ring_->NextQuad(commands_, firstVertex), quad, colour, states.vertexAlpha);
    vkCmdDrawIndexed(commands_, std::size(QUAD_TRIANGLE_INDICES), 1, 0, firstVertex, 0);
}

void VulkanDriver::Submit(VkSemaphore signal) {
    CheckVulkan(vkEndCommandBuffer(commands_), "vkEndCommandBuffer");
    const VkPipelineStageFlags waitStage = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
    VulkanFrame& frame = Frame();
    VkSubmitInfo submit{};
    submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
    submit.waitSemaphoreCount = acquireWaitPending_ ? 1 : 0;
    submit.pWaitSemaphores = &frame.acquired;
    submit.pWaitDstStageMask = &waitStage;
    submit.commandBufferCount = 1;
    submit.pCommandBuffers = &commands_;
    submit.signalSemaphoreCount = signal != VK_NULL_HANDLE ? 1 : 0;
    submit.pSignalSemaphores = &signal;
    acquireWaitPending_ = false;
    CheckVulkan(Filtered(DriverCall::QueueSubmit, vkQueueSubmit(device_.Queue(), 1, &submit, frame.done)),
                "vkQueueSubmit");
}

void VulkanDriver::Present() {
    const bool open = frameOpen_ || BeginFrame(VulkanPassStart::Fresh);
    if (frameTimer_) frameTimer_->FrameEnded();  // also for a frame the window had no area for
    ++presents_;
    lastShown_ = open;
    if (!open) return;
    vkCmdEndRenderPass(commands_);
    const VkSemaphore finished = swapchain_.RenderFinished(imageIndex_);
    frameOpen_ = false;
    Submit(finished);
    ++frameIndex_;

    VkPresentInfoKHR present{};
    present.sType = VK_STRUCTURE_TYPE_PRESENT_INFO_KHR;
    present.waitSemaphoreCount = 1;
    present.pWaitSemaphores = &finished;
    present.swapchainCount = 1;
    const VkSwapchainKHR swapchain = swapchain_.Handle();
    present.pSwapchains = &swapchain;
    present.pImageIndices = &imageIndex_;
    const VkResult result = Filtered(DriverCall::Present, vkQueuePresentKHR(device_.Queue(), &present));
    if (result == VK_ERROR_OUT_OF_DATE_KHR || result == VK_SUBOPTIMAL_KHR) {
        // A suboptimal swap chain still presented; one out of date did not.
        lastShown_ = result == VK_SUBOPTIMAL_KHR;
        swapchainStale_ = true;
        return;
    }
    CheckVulkan(result, "vkQueuePresentKHR");
}

RgbaImage VulkanDriver::ReadBackBuffer() {
    if (!swapchain_.CanReadBack() && swapchain_.Ready())
        throw PlatformError("cannot read the back buffer: the swap chain's images cannot be copied");
    if (!frameOpen_ && !BeginFrame(VulkanPassStart::Fresh))
        throw PlatformError("cannot read the back buffer: the window has no area");
    const VkExtent2D extent = swapchain_.Extent();
    const VkDeviceSize bytes = VkDeviceSize{extent.width} * extent.height * 4;
    if (readBack_.Size() < bytes) readBack_ = VulkanBuffer(device_, bytes, VK_BUFFER_USAGE_TRANSFER_DST_BIT);

    vkCmdEndRenderPass(commands_);
    RecordImageBarrier(commands_, swapchain_.Image(imageIndex_), VK_IMAGE_LAYOUT_PRESENT_SRC_KHR,
                       VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT,
                       VK_ACCESS_TRANSFER_READ_BIT, VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT,
                       VK_PIPELINE_STAGE_TRANSFER_BIT);
    VkBufferImageCopy copy{};
    copy.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    copy.imageExtent = {extent.width, extent.height, 1};
    vkCmdCopyImageToBuffer(commands_, swapchain_.Image(imageIndex_), VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                           readBack_.Handle(), 1, &copy);
    RecordBufferBarrier(commands_, readBack_.Handle(), VK_ACCESS_TRANSFER_WRITE_BIT, VK_ACCESS_HOST_READ_BIT,
                        VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_HOST_BIT);
    Submit(VK_NULL_HANDLE);
    VulkanFrame& frame = Frame();
    CheckVulkanDone(Filtered(DriverCall::WaitForFences,
                             vkWaitForFences(device_.Device(), 1, &frame.done, VK_TRUE, FRAME_TIMEOUT_NS)),
                    "vkWaitForFences");
    CheckVulkan(vkResetFences(device_.Device(), 1, &frame.done), "vkResetFences");

    RgbaImage image = ImageFromBackBuffer(
        readBack_.Mapped(), static_cast<int>(extent.width), static_cast<int>(extent.height),
        static_cast<std::ptrdiff_t>(extent.width) * 4,
        swapchain_.Format() == VK_FORMAT_B8G8R8A8_UNORM ? PixelBytes::Bgra : PixelBytes::Rgba,
        RowOrder::TopDown);

    // The frame goes on where it was, in a fresh command buffer.
    VkCommandBufferBeginInfo begin{};
    begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    CheckVulkan(vkBeginCommandBuffer(commands_, &begin), "vkBeginCommandBuffer");
    BeginPass(VulkanPassStart::Keep);
    return image;
}

RendererInfo VulkanDriver::Describe() const {
    const VulkanDeviceChoice& choice = device_.Choice();
    RendererInfo info;
    info.api = GraphicsDriverName(GraphicsDriver::Vulkan);
    info.vendor = GpuVendorName(choice.properties.vendorID);
    info.renderer = choice.properties.deviceName;
    info.version = VulkanVersionText(choice.properties.apiVersion);
    info.driver = choice.driverName.empty()
                      ? "driver version " + std::to_string(choice.properties.driverVersion)
                      : choice.driverName + ", " + choice.driverInfo;
    info.vendorId = choice.properties.vendorID;
    info.deviceId = choice.properties.deviceID;
    info.deviceType = VulkanDeviceTypeName(choice.properties.deviceType);
    if (choice.luidValid) info.adapterLuid = choice.luid;
    info.presentation = VulkanPresentModeText(swapchain_.PresentMode());
    return info;
}

NativeDevice VulkanDriver::Native(int texture, int blendState) {
    NativeDevice native;
    native.device = const_cast<VulkanDevice*>(&device_);
    if (texture < 0) return native;
    if (static_cast<std::size_t>(texture) >= textures_.size())
        throw PlatformError("no Vulkan texture " + std::to_string(texture));
    if (blendState < 0 || blendState >= BLEND_STATE_COUNT)
        throw PlatformError("no Vulkan blend state " + std::to_string(blendState));
    if (!frameOpen_) BeginFrame(VulkanPassStart::Fresh);
    // Non-dispatchable handles are pointers on the 64-bit builds this runs on.
    native.commands = frameOpen_ ? commands_ : VK_NULL_HANDLE;
    native.pipeline = pipelines_.StatePipeline(blendState);
    native.layout = pipelines_.Layout();
    native.texture = reinterpret_cast<std::uint64_t>(textures_[static_cast<std::size_t>(texture)].set);
    native.frameSlot = static_cast<int>(frameIndex_ % FRAMES_IN_FLIGHT);
    return native;
}

// Carries the constness of the argument over to the result, so one template serves both const and
// non-const drivers. The cast gives null for a driver of another back end.
template <typename Driver>
auto& AsVulkanDriver(Driver& driver) {
    auto* vulkan =
        dynamic_cast<std::conditional_t<std::is_const_v<Driver>, const VulkanDriver, VulkanDriver>*>(&driver);
    if (vulkan == nullptr) throw PlatformError("not a Vulkan driver");
    return *vulkan;
}

}  // namespace

std::unique_ptr<RenderDriver> CreateVulkanDriver(Window& window, int width, int height,
                                                 DriverTestHooks hooks) {
    return std::make_unique<VulkanDriver>(window, width, height, std::move(hooks));
}

VulkanBlendPath VulkanDriverBlendPath(const RenderDriver& driver) {
    return AsVulkanDriver(driver).BlendPath();
}

