// The swap chain: format and present mode chosen once, images rebuilt whenever the surface asks.
#include "platform/vulkan/vulkan_swapchain.h"

#include <algorithm>

#include "platform/platform_error.h"

// Picks how a window's surface is drawn to and presented, then builds the objects for it. The
// constructor queries the surface and settles on one format and one present mode; Build turns
// these into a swap chain with a view, a framebuffer and a semaphore per image, kept in parallel
// vectors under the same index. Each Build first idles the device and drops the previous per-image
// objects, so handles fetched before it are stale afterwards. The accessors taking an index do no
// range check and rely on a Build that returned true. The device is held by reference and must
// outlive the object.
VkPresentModeKHR ChooseVulkanPresentMode(const std::vector<VkPresentModeKHR>& offered) {
    // The order of this list decides, not the order of `offered`: {FIFO, MAILBOX} gives MAILBOX.
    for (VkPresentModeKHR wanted : {VK_PRESENT_MODE_IMMEDIATE_KHR, VK_PRESENT_MODE_MAILBOX_KHR}) {
        if (std::find(offered.begin(), offered.end(), wanted) != offered.end()) return wanted;
    }
    // Returned without a search, so an empty list gives FIFO too.
    return VK_PRESENT_MODE_FIFO_KHR;
}

std::string VulkanPresentModeText(VkPresentModeKHR mode) {
    switch (mode) {
        case VK_PRESENT_MODE_IMMEDIATE_KHR:
            return "immediate (no wait for the retrace)";
        case VK_PRESENT_MODE_MAILBOX_KHR:
            return "mailbox (no wait for the retrace; frames between retraces replace each other)";
        case VK_PRESENT_MODE_FIFO_KHR:
            return "FIFO (waits for the retrace: the display's refresh rate bounds the frame rate)";
        default:
            // Modes the chooser does not pick still get a text: VK_PRESENT_MODE_FIFO_RELAXED_KHR,
            // whose value is 3, gives "present mode 3".
            return "present mode " + std::to_string(static_cast<int>(mode));
    }
}

VkSurfaceFormatKHR ChooseVulkanSurfaceFormat(const std::vector<VkSurfaceFormatKHR>& offered) {
    // The wanted formats form the outer loop, so BGRA wins even where the surface lists RGBA
    // first.
    for (VkFormat wanted : {VK_FORMAT_B8G8R8A8_UNORM, VK_FORMAT_R8G8B8A8_UNORM}) {
        for (const VkSurfaceFormatKHR& format : offered) {
            // Format and colour space must match in the same entry, since a surface offers them
            // only as pairs.
            if (format.format == wanted && format.colorSpace == VK_COLOR_SPACE_SRGB_NONLINEAR_KHR)
                return format;
        }
    }
    return VkSurfaceFormatKHR{VK_FORMAT_UNDEFINED, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR};
}

VulkanSwapchain::VulkanSwapchain(const VulkanDevice& device, std::uint32_t width, std::uint32_t height)
    : device_(device), windowWidth_(width), windowHeight_(height) {
    const VkPhysicalDevice physical = device.Physical();
    const VkSurfaceKHR surface = device.Surface();
    const auto formats = VulkanList<VkSurfaceFormatKHR>(
        "vkGetPhysicalDeviceSurfaceFormatsKHR", [&](std::uint32_t* n, VkSurfaceFormatKHR* p) {
            return vkGetPhysicalDeviceSurfaceFormatsKHR(physical, surface, n, p);
        });
    format_ = ChooseVulkanSurfaceFormat(formats);
    // A throw here skips the destructor, but no Vulkan object has been created yet, so nothing
    // needs releasing.
    if (format_.format == VK_FORMAT_UNDEFINED)
        throw PlatformError("the window's Vulkan surface offers no 8-bit BGRA or RGBA format");
    const auto modes = VulkanList<VkPresentModeKHR>(
        "vkGetPhysicalDeviceSurfacePresentModesKHR", [&](std::uint32_t* n, VkPresentModeKHR* p) {
            return vkGetPhysicalDeviceSurfacePresentModesKHR(physical, surface, n, p);
        });
    presentMode_ = ChooseVulkanPresentMode(modes);
}

// Does not wait for the device: work that uses the images, framebuffers or semaphores must have
// finished before this runs.
VulkanSwapchain::~VulkanSwapchain() {
    ReleaseImages();
    if (swapchain_ != VK_NULL_HANDLE) vkDestroySwapchainKHR(device_.Device(), swapchain_, nullptr);
}

// Framebuffers go before the views they refer to. The images are only forgotten, because they
// belong to the swap chain and go with it. A null entry left by a creation that failed is
// harmless, as Vulkan's destroy calls ignore VK_NULL_HANDLE.
void VulkanSwapchain::ReleaseImages() {
    const VkDevice device = device_.Device();
    for (VkFramebuffer framebuffer : framebuffers_) vkDestroyFramebuffer(device, framebuffer, nullptr);
    for (VkImageView view : views_) vkDestroyImageView(device, view, nullptr);
    for (VkSemaphore semaphore : renderFinished_) vkDestroySemaphore(device, semaphore, nullptr);
    framebuffers_.clear();
    views_.clear();
    renderFinished_.clear();
    images_.clear();
}

bool VulkanSwapchain::Build(VkRenderPass pass) {
    const VkDevice device = device_.Device();
    // Submitted work may still refer to the framebuffers and semaphores that are about to be
    // destroyed.
    CheckVulkan(vkDeviceWaitIdle(device), "vkDeviceWaitIdle");
    ReleaseImages();

    VkSurfaceCapabilitiesKHR capabilities{};
    CheckVulkan(
        vkGetPhysicalDeviceSurfaceCapabilitiesKHR(device_.Physical(), device_.Surface(), &capabilities),
        "vkGetPhysicalDeviceSurfaceCapabilitiesKHR");
    extent_ = capabilities.currentExtent;
    // This width is Vulkan's mark for a surface that takes its size from the swap chain. The
    // window size given to the constructor is then used within the surface's limits: 1280 with
    // limits 1 to 4096 stays 1280, and 5000 becomes 4096.
    if (extent_.width == 0xFFFFFFFFu) {
        extent_.width =
            std::clamp(windowWidth_, capabilities.minImageExtent.width, capabilities.maxImageExtent.width);
        extent_.height =
            std::clamp(windowHeight_, capabilities.minImageExtent.height, capabilities.maxImageExtent.height);
    }
    const VkSwapchainKHR old = swapchain_;
    // Cleared before anything below can return or throw, so Ready() does not report a swap chain
    // that is about to be destroyed.
    swapchain_ = VK_NULL_HANDLE;
    // A swap chain with a zero extent is not valid, so the old one goes and the caller has to call
    // Build again later.
    if (extent_.width == 0 || extent_.height == 0) {
        if (old != VK_NULL_HANDLE) vkDestroySwapchainKHR(device, old, nullptr);
        return false;
    }

    // One image beyond the minimum, so that acquiring the next never waits for a present to finish.
    std::uint32_t imageCount = capabilities.minImageCount + 1;
    // A maximum of 0 means no limit. A minimum of 2 gives 3 images with maximum 0, but 2 images
    // with maximum 2.
    if (capabilities.maxImageCount != 0) imageCount = std::min(imageCount, capabilities.maxImageCount);
    canReadBack_ = (capabilities.supportedUsageFlags & VK_IMAGE_USAGE_TRANSFER_SRC_BIT) != 0;
    VkSwapchainCreateInfoKHR info{};
    info.sType = VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR;
    info.surface = device_.Surface();
    info.minImageCount = imageCount;
    info.imageFormat = format_.format;
    info.imageColorSpace = format_.colorSpace;
    info.imageExtent = extent_;
    info.imageArrayLayers = 1;
    // Transfer source is requested only where the surface supports it, as an unsupported usage
    // makes the creation invalid.
    info.imageUsage =
        VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | (canReadBack_ ? VK_IMAGE_USAGE_TRANSFER_SRC_BIT : 0);
    info.imageSharingMode = VK_SHARING_MODE_EXCLUSIVE;
    info.preTransform = (capabilities.supportedTransforms & VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR) != 0
                            ? VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR
                            : capabilities.currentTransform;
    info.compositeAlpha = (capabilities.supportedCompositeAlpha & VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR) != 0
                              ? VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR
                              : VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR;
    info.presentMode = presentMode_;
    // With clipped, pixels of the images under another window or off the screen need not be owned and
    // read back undefined (Khronos' Vulkan reference page of VkSwapchainCreateInfoKHR::clipped):
    // images that may be copied back keep every pixel.
    info.clipped = canReadBack_ ? VK_FALSE : VK_TRUE;
    // Handing over the old swap chain lets the driver reuse its resources; it is retired by the
    // call but still has to be destroyed.
    info.oldSwapchain = old;
    const VkResult result = vkCreateSwapchainKHR(device, &info, nullptr, &swapchain_);
    // Destroyed before the result is checked, so that a failed creation does not leak it.
    if (old != VK_NULL_HANDLE) vkDestroySwapchainKHR(device, old, nullptr);
    CheckVulkan(result, "vkCreateSwapchainKHR");

    images_ = VulkanList<VkImage>("vkGetSwapchainImagesKHR", [&](std::uint32_t* n, VkImage* p) {
        return vkGetSwapchainImagesKHR(device, swapchain_, n, p);
    });
    for (VkImage image : images_) {
        VkImageViewCreateInfo view{};
        view.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
        view.image = image;
        view.viewType = VK_IMAGE_VIEW_TYPE_2D;
        view.format = format_.format;
        view.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
        // The slot is added before the handle is created, so whatever was made is already in the
        // vector when a later call throws, and ReleaseImages finds it. The framebuffer and the
        // semaphore below follow the same pattern.
        views_.push_back(VK_NULL_HANDLE);
        CheckVulkan(vkCreateImageView(device, &view, nullptr, &views_.back()), "vkCreateImageView");

        VkFramebufferCreateInfo framebuffer{};
        framebuffer.sType = VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO;
        framebuffer.renderPass = pass;
        framebuffer.attachmentCount = 1;
        framebuffer.pAttachments = &views_.back();
        framebuffer.width = extent_.width;
        framebuffer.height = extent_.height;
        framebuffer.layers = 1;
        framebuffers_.push_back(VK_NULL_HANDLE);
        CheckVulkan(vkCreateFramebuffer(device, &framebuffer, nullptr, &framebuffers_.back()),
                    "vkCreateFramebuffer");

        VkSemaphoreCreateInfo semaphore{};
        semaphore.sType = VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO;
        renderFinished_.push_back(VK_NULL_HANDLE);
        CheckVulkan(vkCreateSemaphore(device, &semaphore, nullptr, &renderFinished_.back()),
                    "vkCreateSemaphore");
    }
    return true;
}
