// Texture upload: image, memory, staging copy, layout transitions, view.
#include "platform/vulkan/vulkan_texture.h"

#include <cstring>

#include "platform/vulkan/vulkan_buffer.h"

namespace {

// An upload this slow means a hung device, not a large image.
constexpr std::uint64_t UPLOAD_TIMEOUT_NS = 30ull * 1000 * 1000 * 1000;

// The one-time command buffer and fence of an upload, freed however the upload ends.
struct UploadCommands {
    // The device and pool are borrowed; only the command buffer and the fence are released here.
    VkDevice device;
    VkCommandPool pool;
    VkCommandBuffer commands = VK_NULL_HANDLE;
    VkFence fence = VK_NULL_HANDLE;

    // The null checks cover an upload that stopped early, for instance when the allocation
    // succeeded but recording threw before the fence was made.
    ~UploadCommands() {
        if (fence != VK_NULL_HANDLE) vkDestroyFence(device, fence, nullptr);
        if (commands != VK_NULL_HANDLE) vkFreeCommandBuffers(device, pool, 1, &commands);
    }
};

// Records `record` into a one-time command buffer, submits it and waits until the device is done.
template <typename Record>
void RunOnce(const VulkanDevice& device, VkCommandPool pool, Record record) {
    // Declared before the first call that can fail, so each throw below passes through its
    // destructor.
    UploadCommands upload{device.Device(), pool};
    VkCommandBufferAllocateInfo allocate{};
    allocate.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
    allocate.commandPool = pool;
    allocate.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    allocate.commandBufferCount = 1;
    CheckVulkan(vkAllocateCommandBuffers(upload.device, &allocate, &upload.commands),
                "vkAllocateCommandBuffers");
    VkCommandBufferBeginInfo begin{};
    begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    CheckVulkan(vkBeginCommandBuffer(upload.commands, &begin), "vkBeginCommandBuffer");
    // Runs at once, within this call, so `record` may capture the caller's locals by reference. It
    // must only record: beginning, ending and submitting are done here.
    record(upload.commands);
    CheckVulkan(vkEndCommandBuffer(upload.commands), "vkEndCommandBuffer");

    VkFenceCreateInfo fence{};
    fence.sType = VK_STRUCTURE_TYPE_FENCE_CREATE_INFO;
    // Created unsignalled, so the wait below ends only when this submission completes.
    CheckVulkan(vkCreateFence(upload.device, &fence, nullptr, &upload.fence), "vkCreateFence");
    VkSubmitInfo submit{};
    submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
    submit.commandBufferCount = 1;
    submit.pCommandBuffers = &upload.commands;
    CheckVulkan(vkQueueSubmit(device.Queue(), 1, &submit, upload.fence), "vkQueueSubmit");
    // Blocking here is what lets callers destroy their staging buffer as soon as RunOnce returns.
    // A wait can also end with VK_TIMEOUT, which is a status and not a negative error code.
    CheckVulkanDone(vkWaitForFences(upload.device, 1, &upload.fence, VK_TRUE, UPLOAD_TIMEOUT_NS),
                    "vkWaitForFences");
}

// Fills `target` from a staging buffer and leaves it in the layout for sampling. The image must be
// newly created or its contents expendable, as the first barrier discards them.
void Upload(const VulkanDevice& device, VkCommandPool pool, const RgbaImage& image, VkImage target) {
    const VulkanBuffer staging(device, image.pixels.size(), VK_BUFFER_USAGE_TRANSFER_SRC_BIT);
    std::memcpy(staging.Mapped(), image.pixels.data(), image.pixels.size());
    RunOnce(device, pool, [&](VkCommandBuffer commands) {
        // Coming from UNDEFINED drops the old contents, which costs nothing because the copy
        // overwrites the whole image. There is no earlier access to wait for, hence the access
        // mask 0 and the top of the pipe.
        RecordImageBarrier(commands, target, VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                           0, VK_ACCESS_TRANSFER_WRITE_BIT, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT,
                           VK_PIPELINE_STAGE_TRANSFER_BIT);
        // The zeroed row length and image height mean tightly packed rows, so the staging buffer
        // must hold width * height * 4 bytes: a 64 by 32 image takes 8192.
        VkBufferImageCopy copy{};
        copy.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
        copy.imageExtent = {static_cast<std::uint32_t>(image.width), static_cast<std::uint32_t>(image.height),
                            1};
        vkCmdCopyBufferToImage(commands, staging.Handle(), target, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1,
                               &copy);
        // Makes the copied texels visible to later sampling. Only the fragment stage is covered;
        // reading the texture in another stage would need a wider mask.
        RecordImageBarrier(commands, target, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                           VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, VK_ACCESS_TRANSFER_WRITE_BIT,
                           VK_ACCESS_SHADER_READ_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT,
                           VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT);
    });
}

}  // namespace

void RecordImageBarrier(VkCommandBuffer commands, VkImage image, VkImageLayout from, VkImageLayout to,
                        VkAccessFlags fromAccess, VkAccessFlags toAccess, VkPipelineStageFlags fromStage,
                        VkPipelineStageFlags toStage) {
    VkImageMemoryBarrier barrier{};
    barrier.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
    barrier.srcAccessMask = fromAccess;
    barrier.dstAccessMask = toAccess;
    barrier.oldLayout = from;
    barrier.newLayout = to;
    // Both families ignored means that no queue family ownership is transferred.
    barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.image = image;
    // Covers one mip level and one layer, colour only; further levels or layers would keep their
    // old layout.
    barrier.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    vkCmdPipelineBarrier(commands, fromStage, toStage, 0, 0, nullptr, 0, nullptr, 1, &barrier);
}

void RecordBufferBarrier(VkCommandBuffer commands, VkBuffer buffer, VkAccessFlags fromAccess,
                         VkAccessFlags toAccess, VkPipelineStageFlags fromStage,
                         VkPipelineStageFlags toStage) {
    VkBufferMemoryBarrier barrier{};
    barrier.sType = VK_STRUCTURE_TYPE_BUFFER_MEMORY_BARRIER;
    barrier.srcAccessMask = fromAccess;
    barrier.dstAccessMask = toAccess;
    barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.buffer = buffer;
    // With the offset left at 0, this spans the buffer from its first byte to its end.
    barrier.size = VK_WHOLE_SIZE;
    vkCmdPipelineBarrier(commands, fromStage, toStage, 0, 0, nullptr, 1, &barrier, 0, nullptr);
}

// `size` must be above zero, since Vulkan allows neither an empty buffer nor an empty copy region.
// Both buffers are local objects, so a throw at any step releases them.
VulkanBuffer UploadVulkanIndexBuffer(const VulkanDevice& device, VkCommandPool pool, const void* data,
                                     VkDeviceSize size) {
    VulkanBuffer staging(device, size, VK_BUFFER_USAGE_TRANSFER_SRC_BIT);
    std::memcpy(staging.Mapped(), data, static_cast<std::size_t>(size));
    // Needs the transfer destination usage besides the index usage, because its contents arrive by
    // a copy on the device.
    VulkanBuffer indices(device, size, VK_BUFFER_USAGE_INDEX_BUFFER_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT,
                         VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
    RunOnce(device, pool, [&](VkCommandBuffer commands) {
        const VkBufferCopy copy{0, 0, size};
        vkCmdCopyBuffer(commands, staging.Handle(), indices.Handle(), 1, &copy);
        // Indices are fetched in the vertex input stage, so that is where later draws must wait
        // for the copied data.
        RecordBufferBarrier(commands, indices.Handle(), VK_ACCESS_TRANSFER_WRITE_BIT,
                            VK_ACCESS_INDEX_READ_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT,
                            VK_PIPELINE_STAGE_VERTEX_INPUT_BIT);
    });
    return indices;
}

// Builds the texture handle by handle in `texture`, whose members start null, so the catch block
// can release exactly what exists at that point. The descriptor set stays null for the caller to
// fill in.
VulkanTexture UploadVulkanTexture(const VulkanDevice& device, VkCommandPool pool, const RgbaImage& image) {
    const VkDevice handle = device.Device();
    VulkanTexture texture;
    try {
        VkImageCreateInfo info{};
        info.sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO;
        info.imageType = VK_IMAGE_TYPE_2D;
        // UNORM keeps the stored bytes as they are: sampling applies no sRGB conversion.
        info.format = VK_FORMAT_R8G8B8A8_UNORM;
        info.extent = {static_cast<std::uint32_t>(image.width), static_cast<std::uint32_t>(image.height), 1};
        info.mipLevels = 1;
        info.arrayLayers = 1;
        info.samples = VK_SAMPLE_COUNT_1_BIT;
        info.tiling = VK_IMAGE_TILING_OPTIMAL;
        // Destination for the staging copy, then sampled; these are the only two uses the image
        // allows.
        info.usage = VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT;
        info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
        info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
        CheckVulkan(vkCreateImage(handle, &info, nullptr, &texture.image), "vkCreateImage");
        VkMemoryRequirements requirements{};
        vkGetImageMemoryRequirements(handle, texture.image, &requirements);
        VkMemoryAllocateInfo allocate{};
        allocate.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
        allocate.allocationSize = requirements.size;
        // The image dictates which memory types it accepts through memoryTypeBits, so the type can
        // be chosen only after the image exists.
        allocate.memoryTypeIndex =
            device.MemoryType(requirements.memoryTypeBits, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
        CheckVulkan(vkAllocateMemory(handle, &allocate, nullptr, &texture.memory), "vkAllocateMemory");
        // Memory must be bound before the upload writes to the image and before a view of it can
        // be created.
        CheckVulkan(vkBindImageMemory(handle, texture.image, texture.memory, 0), "vkBindImageMemory");
        Upload(device, pool, image, texture.image);

        VkImageViewCreateInfo view{};
        view.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
        view.image = texture.image;
        view.viewType = VK_IMAGE_VIEW_TYPE_2D;
        // Taken from the image's own create info, so the two formats cannot drift apart.
        view.format = info.format;
        view.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
        CheckVulkan(vkCreateImageView(handle, &view, nullptr, &texture.view), "vkCreateImageView");
    } catch (...) {
        // Also reached when the upload throws, with image and memory set but the view still null.
        DestroyVulkanTexture(handle, texture);
        throw;
    }
    return texture;
}

// Releases in reverse order of dependence: the view refers to the image, and the image is bound to
// the memory. The device must have finished with the texture. Since the handles are reset at the
// end, a second call does nothing.
void DestroyVulkanTexture(VkDevice device, VulkanTexture& texture) {
    if (texture.view != VK_NULL_HANDLE) vkDestroyImageView(device, texture.view, nullptr);
    if (texture.image != VK_NULL_HANDLE) vkDestroyImage(device, texture.image, nullptr);
    if (texture.memory != VK_NULL_HANDLE) vkFreeMemory(device, texture.memory, nullptr);
    texture = VulkanTexture{};
}
