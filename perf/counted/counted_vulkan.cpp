// The Vulkan driver over a Vulkan implementation whose calls are counted and not executed: the driver
// is given this file's vkGetInstanceProcAddr as its loader, which hands out counting entry points for
// every call it makes. Queries answer as Mesa's lavapipe does on an X server (one CPU device, Vulkan
// 1.3.230, dual-source blending, a graphics queue that presents, IMMEDIATE presentation, one memory
// type that is device-local and host-visible), so the driver takes the paths it takes there: the
// dual-source pipeline included. Memory is real host memory, so the vertex ring's writes are real.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <string_view>
#include <vector>

#include "perf/counted/counted_driver.h"
#include "platform/vulkan/vulkan_api.h"
#include "platform/vulkan/vulkan_driver.h"
#include "platform/window/window.h"

// The window system's surface call, spelled with its own create-info type.
#if defined(_WIN32)
#include "platform/windows/windows_include.h"

#include <vulkan/vulkan_win32.h>
using CountedSurfaceInfo = VkWin32SurfaceCreateInfoKHR;
// The surface call is the one entry point whose name depends on the platform, so its row in
// kEntries is built from this constant while the counting function stays the same for both.
constexpr std::string_view kCreateSurfaceName = "vkCreateWin32SurfaceKHR";
#else
#include "platform/window/x11_include.h"
// vulkan_xlib.h spells the X11 window type Window. While that header is read the name becomes
// X11WindowId, so it cannot mean the project's class Window, which CountedWindow derives from. The
// macro goes right after, or it would rewrite the class name as well.
#define Window X11WindowId
#include <vulkan/vulkan_xlib.h>
#undef Window
using CountedSurfaceInfo = VkXlibSurfaceCreateInfoKHR;
constexpr std::string_view kCreateSurfaceName = "vkCreateXlibSurfaceKHR";
#endif

namespace {

// One counter per entry point: a shared one would chain every call of a quad through one memory
// location, and the chain, not the driver, would set the pace.
enum VulkanEntry {
    // The enumerators are indices into vulkanCalls, counted from 0. Their order is free, but
    // kVulkanEntryCount has to stay last because it sizes the array.
    kGetInstanceProcAddr,
    kGetDeviceProcAddr,
    kEnumerateInstanceVersion,
    kEnumerateInstanceExtensionProperties,
    kCreateInstance,
    kDestroyInstance,
    // Serves the Win32 and the Xlib surface call alike, since a build has only one of them.
    kCreateSurface,
    kDestroySurface,
    kEnumeratePhysicalDevices,
    kGetPhysicalDeviceProperties,
    kGetPhysicalDeviceProperties2,
    kGetPhysicalDeviceFeatures,
    kGetPhysicalDeviceMemoryProperties,
    kGetPhysicalDeviceQueueFamilyProperties,
    kEnumerateDeviceExtensionProperties,
    kGetPhysicalDeviceSurfaceSupport,
    kGetPhysicalDeviceSurfaceCapabilities,
    kGetPhysicalDeviceSurfaceFormats,
    kGetPhysicalDeviceSurfacePresentModes,
    kCreateDevice,
    kDestroyDevice,
    kGetDeviceQueue,
    kDeviceWaitIdle,
    kCreateSwapchain,
    kDestroySwapchain,
    kGetSwapchainImages,
    kAcquireNextImage,
    kQueueSubmit,
    kQueuePresent,
    kCreateRenderPass,
    kDestroyRenderPass,
    kCreateFramebuffer,
    kDestroyFramebuffer,
    kCreateImageView,
    kDestroyImageView,
    kCreateSampler,
    kDestroySampler,
    kCreateDescriptorSetLayout,
    kDestroyDescriptorSetLayout,
    kCreatePipelineLayout,
    kDestroyPipelineLayout,
    kCreateShaderModule,
    kDestroyShaderModule,
    kCreateGraphicsPipelines,
    kDestroyPipeline,
    kCreateDescriptorPool,
    kDestroyDescriptorPool,
    kAllocateDescriptorSets,
    kUpdateDescriptorSets,
    kCreateBuffer,
    // Six of the buffer and image counters, for destroying, memory requirements and binding, are
    // passed as template arguments: one function template serves both kinds of object and still
    // counts each kind apart.
    kDestroyBuffer,
    kGetBufferMemoryRequirements,
    kBindBufferMemory,
    kCreateImage,
    kDestroyImage,
    kGetImageMemoryRequirements,
    kBindImageMemory,
    kAllocateMemory,
    kFreeMemory,
    kMapMemory,
    kCreateCommandPool,
    kDestroyCommandPool,
    kAllocateCommandBuffers,
    kFreeCommandBuffers,
    kBeginCommandBuffer,
    kEndCommandBuffer,
    kCreateFence,
    kDestroyFence,
    kWaitForFences,
    kResetFences,
    kCreateSemaphore,
    kDestroySemaphore,
    kCmdBeginRenderPass,
    kCmdEndRenderPass,
    kCmdSetViewport,
    kCmdSetScissor,
    kCmdPushConstants,
    kCmdBindIndexBuffer,
    kCmdBindVertexBuffers,
    kCmdBindDescriptorSets,
    kCmdBindPipeline,
    kCmdDrawIndexed,
    kCmdClearAttachments,
    kCmdPipelineBarrier,
    kCmdCopyBufferToImage,
    kCmdCopyBuffer,
    kCmdCopyImageToBuffer,
    kVulkanEntryCount
};
// Plain integers, not atomics, so the calls are expected from one thread at a time. Nothing sets
// them back to zero: a reader takes the difference from an earlier total, as CountedVulkan does.
std::int64_t vulkanCalls[kVulkanEntryCount] = {};
// Kept out of vulkanCalls, so a call that is not served does not show up in TotalCalls; it is
// reported only through UnservedCalls.
std::int64_t unservedCalls = 0;

// Adds up the counters only when asked, which keeps the work inside a counted call to one
// increment.
std::int64_t TotalCalls() {
    std::int64_t total = 0;
    for (const std::int64_t calls : vulkanCalls) total += calls;
    return total;
}

// Handles are pointers on the 64-bit builds; those of objects without contents are numbers that
// point nowhere, each new one distinct.
static_assert(sizeof(void*) == 8, "the counting Vulkan is written for 64-bit builds");
// Raised before use, so the first handle is 1 and none equals VK_NULL_HANDLE, which is 0. It is a
// constant-initialised zero, ready before kPhysicalDevice and kQueue below are initialised from
// it.
std::uintptr_t lastHandle = 0;
template <typename Handle>
Handle NewHandle() {
    // The result must never be dereferenced or passed to Contents. The entry points that take such
    // handles ignore them.
    return reinterpret_cast<Handle>(++lastHandle);
}
// For the calls that make several objects at once. A count of 0 leaves the array untouched, and a
// count of 3 after handle 7 gives 8, 9 and 10.
template <typename Handle>
void NewHandles(std::uint32_t count, Handle* handles) {
    for (std::uint32_t i = 0; i < count; ++i) handles[i] = NewHandle<Handle>();
}

// The one device, its queue family and its queue.
const VkPhysicalDevice kPhysicalDevice = NewHandle<VkPhysicalDevice>();
// Handed out for whatever family and index is asked for, in keeping with the single family of one
// queue that is reported.
const VkQueue kQueue = NewHandle<VkQueue>();

// Reported both as the instance version and as the device's apiVersion, so the two cannot
// disagree. Packed, it is 1 << 22 | 3 << 12 | 230 = 4206822.
constexpr std::uint32_t kCountedApiVersion = VK_MAKE_API_VERSION(0, 1, 3, 230);
// The size the surface reports and the size CountedVulkan gives the driver. They share these
// constants so that the driver is not told of a window that differs from its surface.
constexpr std::uint32_t kCountedWidth = 800;
constexpr std::uint32_t kCountedHeight = 600;
constexpr std::uint32_t kSwapchainImages = 3;  // the X server's minimum for lavapipe's swap chains
constexpr VkDeviceSize kMemoryAlignment = 64;  // lavapipe's for buffers and images

// Buffers and images know their size, for their memory requirements; memory is host memory.
struct CountedResource {
    // The bytes as asked for or worked out at creation, not rounded; Requirements does the
    // rounding when the caller asks.
    VkDeviceSize size;
};
// What a swap chain handle points at. It is made in CountedCreateSwapchainKHR and deleted in
// CountedDestroySwapchainKHR.
struct CountedSwapchain {
    // Image handles are the addresses of these elements, so the vector must not grow or shrink
    // once the chain is made: a reallocation would leave the driver with dangling handles.
    std::vector<CountedResource> images;
    // The index the next acquire hands out, below images.size() at all times.
    std::uint32_t next = 0;
};

// The way back from a handle to the object whose address it is. Use it only for swap chains,
// buffers and images, and with the type they were made as: the cast checks nothing, and a handle
// from NewHandle would turn into a wild pointer.
template <typename Object, typename Handle>
Object* Contents(Handle handle) {
    return reinterpret_cast<Object*>(handle);
}

// An enumeration's two calls: the count, then as many items as the caller has room for.
template <typename T>
VkResult Enumerate(std::span<const T> offered, std::uint32_t* count, T* items) {
    // A null array asks for the count alone. What the caller had in *count is then not read, as it
    // may be uninitialised.
    if (items == nullptr) {
        *count = static_cast<std::uint32_t>(offered.size());
        return VK_SUCCESS;
    }
    // On this call *count is input first, the room in the array, and output afterwards. With four
    // present modes on offer and room for two, two are copied, *count stays 2 and the result is
    // VK_INCOMPLETE; with room for ten, four are copied and *count becomes 4.
    const std::uint32_t written = std::min(*count, static_cast<std::uint32_t>(offered.size()));
    std::copy_n(offered.begin(), written, items);
    *count = written;
    // A short array is not an error in Vulkan: VK_INCOMPLETE is a positive code, so a caller that
    // tests only for negative results goes on with what it got.
    return written < offered.size() ? VK_INCOMPLETE : VK_SUCCESS;
}

VkExtensionProperties Extension(const char* name) {
    VkExtensionProperties extension{};
    // At most all but the last byte is copied. That byte stays zero from the initialisation above,
    // so the name is terminated however long it is.
    std::strncpy(extension.extensionName, name, VK_MAX_EXTENSION_NAME_SIZE - 1);
    extension.specVersion = 1;
    return extension;
}

// Whether every name asked for is on offer.
bool AllOffered(std::span<const VkExtensionProperties> offered, std::uint32_t count,
                const char* const* names) {
    // With a count of 0 the loop is not entered and the answer is true, so names may be null then.
    for (std::uint32_t i = 0; i < count; ++i) {
        const bool found = std::any_of(offered.begin(), offered.end(), [&](const VkExtensionProperties& e) {
            // Compares the text, since the caller's pointers need not be the ones the list was
            // built from.
            return std::strcmp(e.extensionName, names[i]) == 0;
        });
        if (!found) return false;
    }
    return true;
}

// The same list answers the enumeration and checks vkCreateInstance, so whatever is advertised can
// also be enabled. It is built on the first call, which keeps VulkanSurfaceExtension() from
// running during static initialisation.
const std::vector<VkExtensionProperties>& InstanceExtensions() {
    static const std::vector<VkExtensionProperties> extensions = {Extension(VK_KHR_SURFACE_EXTENSION_NAME),
                                                                  Extension(VulkanSurfaceExtension())};
    return extensions;
}

// Used for the enumeration and for the check in CountedCreateDevice. The driver properties
// extension is on offer because CountedGetPhysicalDeviceProperties2 fills in its structure.
const std::vector<VkExtensionProperties>& DeviceExtensions() {
    static const std::vector<VkExtensionProperties> extensions = {
        Extension(VK_KHR_SWAPCHAIN_EXTENSION_NAME), Extension(VK_KHR_DRIVER_PROPERTIES_EXTENSION_NAME)};
    return extensions;
}

// Every feature but dual-source blending reads as VK_FALSE. CountedCreateDevice checks requests
// against this same value, so a feature added here is both reported and accepted.
VkPhysicalDeviceFeatures Features() {
    VkPhysicalDeviceFeatures features{};
    features.dualSrcBlend = VK_TRUE;
    return features;
}

// The one source for both property queries. Limits not set here read as zero, so a driver that
// starts to rely on another limit needs a value for it here.
VkPhysicalDeviceProperties Properties() {
    VkPhysicalDeviceProperties properties{};
    properties.apiVersion = kCountedApiVersion;
    properties.driverVersion = VK_MAKE_VERSION(22, 3, 6);
    properties.vendorID = VK_VENDOR_ID_MESA;
    properties.deviceType = VK_PHYSICAL_DEVICE_TYPE_CPU;
    std::strcpy(properties.deviceName, "counted calls, nothing drawn");
    // The largest texture side the driver is told it may create. Image creation itself checks no
    // size.
    properties.limits.maxImageDimension2D = 16384;
    properties.limits.maxPushConstantsSize = 128;
    return properties;
}

// Rounds up to a multiple of kMemoryAlignment by integer division. For 100 bytes, (100 + 63) / 64
// is 2 and the result is 128; 64 stays 64 and 0 stays 0.
VkDeviceSize Aligned(VkDeviceSize size) {
    return (size + kMemoryAlignment - 1) / kMemoryAlignment * kMemoryAlignment;
}

VkMemoryRequirements Requirements(VkDeviceSize size) {
    // The last field is a bit mask of memory types. 1 has only bit 0 set, which stands for type 0,
    // the only type reported and the only one CountedAllocateMemory accepts.
    return VkMemoryRequirements{Aligned(size), kMemoryAlignment, 1u};
}

// What every entry point this file does not serve is handed out as: it counts the call and fails it,
// so the tools refuse the figures. It is called through the entry point's own type, with arguments it
// does not read; on the 64-bit calling conventions of the builds the caller removes those, so one
// function stands in for all.
VKAPI_ATTR VkResult VKAPI_CALL UnservedCall() {
    // Adds to its own counter and touches no argument. Any out parameter of the call therefore
    // keeps what it held, and a caller of a void entry point sees no failure at all: the counter
    // is the only trace.
    ++unservedCalls;
    return VK_ERROR_FEATURE_NOT_PRESENT;
}

// The loader's global calls.
VKAPI_ATTR VkResult VKAPI_CALL CountedEnumerateInstanceVersion(std::uint32_t* version) {
    ++vulkanCalls[kEnumerateInstanceVersion];
    *version = kCountedApiVersion;
    return VK_SUCCESS;
}
VKAPI_ATTR VkResult VKAPI_CALL CountedEnumerateInstanceExtensionProperties(const char* layer,
                                                                           std::uint32_t* count,
                                                                           VkExtensionProperties* items) {
    ++vulkanCalls[kEnumerateInstanceExtensionProperties];
    // No layers are offered, so a query about the extensions of a named layer can only fail.
    if (layer != nullptr) return VK_ERROR_LAYER_NOT_PRESENT;
    return Enumerate<VkExtensionProperties>(InstanceExtensions(), count, items);
}
VKAPI_ATTR VkResult VKAPI_CALL CountedCreateInstance(const VkInstanceCreateInfo* info,
                                                     const VkAllocationCallbacks*, VkInstance* instance) {
    ++vulkanCalls[kCreateInstance];
    // Refuses as a loader would when asked for something that was not advertised. A driver that
    // enables a layer or an extension the queries did not list fails here at once instead of being
    // timed on a path it could not take.
    if (info->enabledLayerCount != 0) return VK_ERROR_LAYER_NOT_PRESENT;
    if (!AllOffered(InstanceExtensions(), info->enabledExtensionCount, info->ppEnabledExtensionNames))
        return VK_ERROR_EXTENSION_NOT_PRESENT;
    *instance = NewHandle<VkInstance>();
    return VK_SUCCESS;
}

// The instance's calls.
VKAPI_ATTR void VKAPI_CALL CountedDestroyInstance(VkInstance, const VkAllocationCallbacks*) {
    ++vulkanCalls[kDestroyInstance];
}
VKAPI_ATTR VkResult VKAPI_CALL CountedCreateSurface(VkInstance, const CountedSurfaceInfo*,
                                                    const VkAllocationCallbacks*, VkSurfaceKHR* surface) {
    ++vulkanCalls[kCreateSurface];
    *surface = NewHandle<VkSurfaceKHR>();
    return VK_SUCCESS;
}
VKAPI_ATTR void VKAPI_CALL CountedDestroySurfaceKHR(VkInstance, VkSurfaceKHR, const VkAllocationCallbacks*) {
    // The surface is only a number, so there is nothing to release and counting is all that is
    // left.
    ++vulkanCalls[kDestroySurface];
}
VKAPI_ATTR VkResult VKAPI_CALL CountedEnumeratePhysicalDevices(VkInstance, std::uint32_t* count,
                                                               VkPhysicalDevice* devices) {
    ++vulkanCalls[kEnumeratePhysicalDevices];
    // A span of one over the constant itself. A caller that asks for the count gets 1, then the
    // same handle each time.
    return Enumerate<VkPhysicalDevice>(std::span(&kPhysicalDevice, 1), count, devices);
}
VKAPI_ATTR void VKAPI_CALL CountedGetPhysicalDeviceProperties(VkPhysicalDevice,
                                                              VkPhysicalDeviceProperties* properties) {
    ++vulkanCalls[kGetPhysicalDeviceProperties];
    *properties = Properties();
}
VKAPI_ATTR void VKAPI_CALL CountedGetPhysicalDeviceProperties2(VkPhysicalDevice,
                                                               VkPhysicalDeviceProperties2* properties) {
    ++vulkanCalls[kGetPhysicalDeviceProperties2];
    properties->properties = Properties();
    // Structures chained on pNext all begin with a type and a next pointer, so the chain can be
    // walked without knowing them. The driver properties are filled in and anything else keeps
    // what the caller put there.
    for (auto* next = static_cast<VkBaseOutStructure*>(properties->pNext); next != nullptr;
         next = next->pNext) {
        if (next->sType != VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_DRIVER_PROPERTIES) continue;
        // The cast is valid only after the sType test above, which says what the structure really
        // is.
        auto* driver = reinterpret_cast<VkPhysicalDeviceDriverProperties*>(next);
        // Names lavapipe's driver, in line with the vendor and the CPU device type in
        // Properties(), so a driver that decides by driver identity sees one consistent device.
        driver->driverID = VK_DRIVER_ID_MESA_LLVMPIPE;
        std::strcpy(driver->driverName, "spritebench");
        std::strcpy(driver->driverInfo, "counted calls, nothing drawn");
        driver->conformanceVersion = {1, 3, 1, 1};
    }
}
VKAPI_ATTR void VKAPI_CALL CountedGetPhysicalDeviceFeatures(VkPhysicalDevice,
                                                            VkPhysicalDeviceFeatures* features) {
    ++vulkanCalls[kGetPhysicalDeviceFeatures];
    *features = Features();
}
VKAPI_ATTR void VKAPI_CALL
CountedGetPhysicalDeviceMemoryProperties(VkPhysicalDevice, VkPhysicalDeviceMemoryProperties* memory) {
    ++vulkanCalls[kGetPhysicalDeviceMemoryProperties];
    *memory = VkPhysicalDeviceMemoryProperties{};
    memory->memoryTypeCount = 1;
    // One type carries all four properties, so a search for device-local memory and a search for
    // host-visible memory both end at type 0.
    memory->memoryTypes[0].propertyFlags =
        VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT | VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT |
        VK_MEMORY_PROPERTY_HOST_COHERENT_BIT | VK_MEMORY_PROPERTY_HOST_CACHED_BIT;
    memory->memoryTypes[0].heapIndex = 0;
    memory->memoryHeapCount = 1;
    // 4 GiB. The 4 is made a 64-bit value before the shift, as 4 << 30 does not fit in an int. The
    // size is only reported: allocations are not counted against it.
    memory->memoryHeaps[0] = {VkDeviceSize{4} << 30, VK_MEMORY_HEAP_DEVICE_LOCAL_BIT};
}
VKAPI_ATTR void VKAPI_CALL CountedGetPhysicalDeviceQueueFamilyProperties(VkPhysicalDevice,
                                                                         std::uint32_t* count,
                                                                         VkQueueFamilyProperties* families) {
    ++vulkanCalls[kGetPhysicalDeviceQueueFamilyProperties];
    // One queue that does graphics, compute and transfer, with 64 valid timestamp bits and no
    // coarser granularity than one texel for image copies.
    const VkQueueFamilyProperties family{
        VK_QUEUE_GRAPHICS_BIT | VK_QUEUE_COMPUTE_BIT | VK_QUEUE_TRANSFER_BIT, 1, 64, {1, 1, 1}};
    // The Vulkan call returns void, so the result of Enumerate is dropped; the caller learns from
    // *count how many were written.
    Enumerate<VkQueueFamilyProperties>(std::span(&family, 1), count, families);
}
VKAPI_ATTR VkResult VKAPI_CALL CountedEnumerateDeviceExtensionProperties(VkPhysicalDevice, const char* layer,
                                                                         std::uint32_t* count,
                                                                         VkExtensionProperties* items) {
    ++vulkanCalls[kEnumerateDeviceExtensionProperties];
    if (layer != nullptr) return VK_ERROR_LAYER_NOT_PRESENT;
    return Enumerate<VkExtensionProperties>(DeviceExtensions(), count, items);
}
VKAPI_ATTR VkResult VKAPI_CALL CountedGetPhysicalDeviceSurfaceSupportKHR(VkPhysicalDevice,
                                                                         std::uint32_t family, VkSurfaceKHR,
                                                                         VkBool32* supported) {
    // Only family 0 exists, and it can present, so one family does for drawing and presenting and
    // no ownership transfers between queues are called for.
    ++vulkanCalls[kGetPhysicalDeviceSurfaceSupport];
    *supported = family == 0 ? VK_TRUE : VK_FALSE;
    return VK_SUCCESS;
}
VKAPI_ATTR VkResult VKAPI_CALL CountedGetPhysicalDeviceSurfaceCapabilitiesKHR(
    VkPhysicalDevice, VkSurfaceKHR, VkSurfaceCapabilitiesKHR* capabilities) {
    ++vulkanCalls[kGetPhysicalDeviceSurfaceCapabilities];
    *capabilities = VkSurfaceCapabilitiesKHR{};
    // Asking for fewer images than this would break the rule of a real surface. The number the
    // driver settles on comes back in minImageCount and is taken as it is by
    // CountedCreateSwapchainKHR.
    capabilities->minImageCount = kSwapchainImages;
    capabilities->maxImageCount = 0;  // no limit
    capabilities->currentExtent = {kCountedWidth, kCountedHeight};
    // Least, greatest and current extent are equal, which leaves 800 by 600 as the only legal swap
    // chain size. A driver that clamps its window size to the limits ends at the same value.
    capabilities->minImageExtent = capabilities->currentExtent;
    capabilities->maxImageExtent = capabilities->currentExtent;
    capabilities->maxImageArrayLayers = 1;
    capabilities->supportedTransforms = VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR;
    capabilities->currentTransform = VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR;
    capabilities->supportedCompositeAlpha =
        VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR | VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR;
    capabilities->supportedUsageFlags = VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT |
                                        VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_STORAGE_BIT |
                                        VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT |
                                        VK_IMAGE_USAGE_INPUT_ATTACHMENT_BIT;
    return VK_SUCCESS;
}
VKAPI_ATTR VkResult VKAPI_CALL CountedGetPhysicalDeviceSurfaceFormatsKHR(VkPhysicalDevice, VkSurfaceKHR,
                                                                         std::uint32_t* count,
                                                                         VkSurfaceFormatKHR* formats) {
    ++vulkanCalls[kGetPhysicalDeviceSurfaceFormats];
    // The order is part of the answer: a caller that takes the first entry gets the sRGB format,
    // and one that wants UNORM has to look for it.
    static const VkSurfaceFormatKHR offered[] = {
        {VK_FORMAT_B8G8R8A8_SRGB, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR},
        {VK_FORMAT_B8G8R8A8_UNORM, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR},
    };
    return Enumerate<VkSurfaceFormatKHR>(offered, count, formats);
}
VKAPI_ATTR VkResult VKAPI_CALL CountedGetPhysicalDeviceSurfacePresentModesKHR(VkPhysicalDevice, VkSurfaceKHR,
                                                                              std::uint32_t* count,
                                                                              VkPresentModeKHR* modes) {
    ++vulkanCalls[kGetPhysicalDeviceSurfacePresentModes];
    // Offering IMMEDIATE lets a driver choose to present without waiting for a vertical blank.
    // FIFO has to stay in the list, as Vulkan requires every surface to support it.
    static const VkPresentModeKHR offered[] = {VK_PRESENT_MODE_IMMEDIATE_KHR, VK_PRESENT_MODE_MAILBOX_KHR,
                                               VK_PRESENT_MODE_FIFO_KHR, VK_PRESENT_MODE_FIFO_RELAXED_KHR};
    return Enumerate<VkPresentModeKHR>(offered, count, modes);
}
VKAPI_ATTR VkResult VKAPI_CALL CountedCreateDevice(VkPhysicalDevice, const VkDeviceCreateInfo* info,
                                                   const VkAllocationCallbacks*, VkDevice* device) {
    ++vulkanCalls[kCreateDevice];
    // Checked before any handle is made, so on failure *device is left as it was.
    if (!AllOffered(DeviceExtensions(), info->enabledExtensionCount, info->ppEnabledExtensionNames))
        return VK_ERROR_EXTENSION_NOT_PRESENT;
    // A null pointer here means that no feature is asked for through this field, and the check is
    // passed over.
    if (info->pEnabledFeatures != nullptr) {
        // VkPhysicalDeviceFeatures is a row of VkBool32: a feature asked for must be offered.
        const VkPhysicalDeviceFeatures offered = Features();
        // Both structures are read as arrays of the same length and compared field by field. A
        // request for dualSrcBlend alone passes, while one that also sets geometryShader finds
        // VK_FALSE at that position and is refused.
        const auto* wanted = reinterpret_cast<const VkBool32*>(info->pEnabledFeatures);
        const auto* have = reinterpret_cast<const VkBool32*>(&offered);
        for (std::size_t i = 0; i < sizeof offered / sizeof(VkBool32); ++i)
            if (wanted[i] == VK_TRUE && have[i] != VK_TRUE) return VK_ERROR_FEATURE_NOT_PRESENT;
    }
    *device = NewHandle<VkDevice>();
    return VK_SUCCESS;
}

// The device's calls.
VKAPI_ATTR void VKAPI_CALL CountedDestroyDevice(VkDevice, const VkAllocationCallbacks*) {
    ++vulkanCalls[kDestroyDevice];
}
VKAPI_ATTR void VKAPI_CALL CountedGetDeviceQueue(VkDevice, std::uint32_t, std::uint32_t, VkQueue* queue) {
    ++vulkanCalls[kGetDeviceQueue];
    *queue = kQueue;
}
VKAPI_ATTR VkResult VKAPI_CALL CountedDeviceWaitIdle(VkDevice) {
    ++vulkanCalls[kDeviceWaitIdle];
    // Nothing submitted ever runs, so the device is idle at any moment and the wait is over at
    // once.
    return VK_SUCCESS;
}
VKAPI_ATTR VkResult VKAPI_CALL CountedCreateSwapchainKHR(VkDevice, const VkSwapchainCreateInfoKHR* info,
                                                         const VkAllocationCallbacks*,
                                                         VkSwapchainKHR* swapchain) {
    ++vulkanCalls[kCreateSwapchain];
    auto* created = new CountedSwapchain;
    // 4 bytes a texel: 800 by 600 gives 1,920,000. The width is widened first, so the whole
    // product is worked out in 64 bits.
    const VkDeviceSize bytes = VkDeviceSize{info->imageExtent.width} * info->imageExtent.height * 4;
    // Exactly as many images as asked for, with none added as a real implementation may do. The
    // count must be at least 1, since the acquire divides by it.
    created->images.assign(info->minImageCount, CountedResource{bytes});
    *swapchain = reinterpret_cast<VkSwapchainKHR>(created);
    return VK_SUCCESS;
}
VKAPI_ATTR void VKAPI_CALL CountedDestroySwapchainKHR(VkDevice, VkSwapchainKHR swapchain,
                                                      const VkAllocationCallbacks*) {
    ++vulkanCalls[kDestroySwapchain];
    // Deletes the images with the chain, so their handles die here and must not be passed to
    // vkDestroyImage, which would delete an element of the vector.
    delete Contents<CountedSwapchain>(swapchain);
}
VKAPI_ATTR VkResult VKAPI_CALL CountedGetSwapchainImagesKHR(VkDevice, VkSwapchainKHR swapchain,
                                                            std::uint32_t* count, VkImage* images) {
    ++vulkanCalls[kGetSwapchainImages];
    std::vector<VkImage> handles;
    // The reference matters: a copy would give the address of a local variable. Repeated calls
    // return the same handles in the same order, and position i is the index that the acquire
    // hands out.
    for (CountedResource& image : Contents<CountedSwapchain>(swapchain)->images)
        handles.push_back(reinterpret_cast<VkImage>(&image));
    return Enumerate<VkImage>(handles, count, images);
}
VKAPI_ATTR VkResult VKAPI_CALL CountedAcquireNextImageKHR(VkDevice, VkSwapchainKHR swapchain, std::uint64_t,
                                                          VkSemaphore, VkFence, std::uint32_t* index) {
    ++vulkanCalls[kAcquireNextImage];
    CountedSwapchain& chain = *Contents<CountedSwapchain>(swapchain);
    *index = chain.next;
    // Goes round the images in turn, so three of them give 0, 1, 2, 0. The step is taken on
    // acquiring, not on presenting. The semaphore and the fence are ignored, since no wait on them
    // ever blocks.
    chain.next = (chain.next + 1) % static_cast<std::uint32_t>(chain.images.size());
    return VK_SUCCESS;
}
VKAPI_ATTR VkResult VKAPI_CALL CountedQueueSubmit(VkQueue, std::uint32_t, const VkSubmitInfo*, VkFence) {
    ++vulkanCalls[kQueueSubmit];
    return VK_SUCCESS;
}
VKAPI_ATTR VkResult VKAPI_CALL CountedQueuePresentKHR(VkQueue, const VkPresentInfoKHR* present) {
    ++vulkanCalls[kQueuePresent];
    // The results array is optional. When it is given, each swap chain of the present gets its own
    // result, and these must be written or the driver would read uninitialised values.
    if (present->pResults != nullptr) std::fill_n(present->pResults, present->swapchainCount, VK_SUCCESS);
    return VK_SUCCESS;
}

// Objects without contents: a handle made, nothing destroyed.
#define SPRITEBENCH_COUNTED_OBJECT(Type, entry)                                                          \
    VKAPI_ATTR VkResult VKAPI_CALL CountedCreate##Type(VkDevice, const Vk##Type##CreateInfo*,            \
                                                       const VkAllocationCallbacks*, Vk##Type* object) { \
        ++vulkanCalls[kCreate##entry];                                                                   \
        *object = NewHandle<Vk##Type>();                                                                 \
        return VK_SUCCESS;                                                                               \
    }                                                                                                    \
    VKAPI_ATTR void VKAPI_CALL CountedDestroy##Type(VkDevice, Vk##Type, const VkAllocationCallbacks*) {  \
        ++vulkanCalls[kDestroy##entry];                                                                  \
    }
// Each row defines a pair, CountedCreate and CountedDestroy followed by the type's name, which
// kEntries refers to below. The first argument picks the Vulkan types and the second the counters.
// Only objects whose creation takes one create-info and returns one handle fit this shape.
SPRITEBENCH_COUNTED_OBJECT(RenderPass, RenderPass)
SPRITEBENCH_COUNTED_OBJECT(Framebuffer, Framebuffer)
SPRITEBENCH_COUNTED_OBJECT(ImageView, ImageView)
SPRITEBENCH_COUNTED_OBJECT(Sampler, Sampler)
SPRITEBENCH_COUNTED_OBJECT(DescriptorSetLayout, DescriptorSetLayout)
SPRITEBENCH_COUNTED_OBJECT(PipelineLayout, PipelineLayout)
SPRITEBENCH_COUNTED_OBJECT(ShaderModule, ShaderModule)
SPRITEBENCH_COUNTED_OBJECT(DescriptorPool, DescriptorPool)
SPRITEBENCH_COUNTED_OBJECT(CommandPool, CommandPool)
SPRITEBENCH_COUNTED_OBJECT(Fence, Fence)
SPRITEBENCH_COUNTED_OBJECT(Semaphore, Semaphore)
#undef SPRITEBENCH_COUNTED_OBJECT

VKAPI_ATTR VkResult VKAPI_CALL CountedCreateGraphicsPipelines(VkDevice, VkPipelineCache, std::uint32_t count,
                                                              const VkGraphicsPipelineCreateInfo*,
                                                              const VkAllocationCallbacks*,
                                                              VkPipeline* pipelines) {
    ++vulkanCalls[kCreateGraphicsPipelines];
    // One handle for each create-info, as the call builds pipelines in batches. The create-infos
    // are not read, so no shader or state is checked.
    NewHandles(count, pipelines);
    return VK_SUCCESS;
}
VKAPI_ATTR void VKAPI_CALL CountedDestroyPipeline(VkDevice, VkPipeline, const VkAllocationCallbacks*) {
    ++vulkanCalls[kDestroyPipeline];
}
VKAPI_ATTR VkResult VKAPI_CALL CountedAllocateDescriptorSets(VkDevice,
                                                             const VkDescriptorSetAllocateInfo* info,
                                                             VkDescriptorSet* sets) {
    ++vulkanCalls[kAllocateDescriptorSets];
    // The sets are not charged to their pool, so a pool never runs out here, whatever sizes it was
    // created with.
    NewHandles(info->descriptorSetCount, sets);
    return VK_SUCCESS;
}
VKAPI_ATTR void VKAPI_CALL CountedUpdateDescriptorSets(VkDevice, std::uint32_t, const VkWriteDescriptorSet*,
                                                       std::uint32_t, const VkCopyDescriptorSet*) {
    // The writes are ignored: no draw samples anything, so there is no need to remember which
    // image view a set holds.
    ++vulkanCalls[kUpdateDescriptorSets];
}
// The handle is the address of a small record that holds only the size. It belongs to the caller
// until vkDestroyBuffer deletes it; the bytes of the buffer live in the memory bound to it.
VKAPI_ATTR VkResult VKAPI_CALL CountedCreateBuffer(VkDevice, const VkBufferCreateInfo* info,
                                                   const VkAllocationCallbacks*, VkBuffer* buffer) {
    ++vulkanCalls[kCreateBuffer];
    *buffer = reinterpret_cast<VkBuffer>(new CountedResource{info->size});
    return VK_SUCCESS;
}
// Counts one level and one layer of width by height: 256 by 256 texels give 262,144 bytes. The
// size serves only for the memory requirements, as no texel is ever written to the image.
VKAPI_ATTR VkResult VKAPI_CALL CountedCreateImage(VkDevice, const VkImageCreateInfo* info,
                                                  const VkAllocationCallbacks*, VkImage* image) {
    ++vulkanCalls[kCreateImage];
    // The driver's images are 4 bytes a texel.
    const VkDeviceSize bytes = VkDeviceSize{info->extent.width} * info->extent.height * 4;
    *image = reinterpret_cast<VkImage>(new CountedResource{bytes});
    return VK_SUCCESS;
}
// The rest of a buffer's or an image's life, alike for both.
template <typename Handle, VulkanEntry kEntry>
VKAPI_ATTR void VKAPI_CALL CountedDestroyResource(VkDevice, Handle resource, const VkAllocationCallbacks*) {
    ++vulkanCalls[kEntry];
    // Deleting a null pointer does nothing, so VK_NULL_HANDLE is accepted, as Vulkan demands of
    // its destroy calls. The bound memory is not touched and has to be freed on its own.
    delete Contents<CountedResource>(resource);
}
template <typename Handle, VulkanEntry kEntry>
VKAPI_ATTR void VKAPI_CALL CountedGetMemoryRequirements(VkDevice, Handle resource,
                                                        VkMemoryRequirements* requirements) {
    // The driver sizes its allocation from this answer. A buffer of 1,000 bytes asks for 1,024,
    // aligned to 64, from memory type 0.
    ++vulkanCalls[kEntry];
    *requirements = Requirements(Contents<CountedResource>(resource)->size);
}
// The binding is not recorded. The driver writes through the mapped memory, and no command looks
// for a buffer's bytes, so nothing would ever read it.
template <typename Handle, VulkanEntry kEntry>
VKAPI_ATTR VkResult VKAPI_CALL CountedBindMemory(VkDevice, Handle, VkDeviceMemory, VkDeviceSize) {
    ++vulkanCalls[kEntry];
    return VK_SUCCESS;
}
// Device memory is host memory, the handle its address.
VKAPI_ATTR VkResult VKAPI_CALL CountedAllocateMemory(VkDevice, const VkMemoryAllocateInfo* info,
                                                     const VkAllocationCallbacks*, VkDeviceMemory* memory) {
    ++vulkanCalls[kAllocateMemory];
    // Type 0 is the only one reported; any other index is answered with an error instead of
    // memory.
    if (info->memoryTypeIndex != 0) return VK_ERROR_OUT_OF_DEVICE_MEMORY;
    // The nothrow form returns null when memory runs out, so the failure leaves as a Vulkan error
    // code and no C++ exception crosses the API. The alignment keeps the promise made in
    // Requirements. The bytes are not cleared.
    void* bytes = ::operator new (info->allocationSize, std::align_val_t{kMemoryAlignment}, std::nothrow);
    if (bytes == nullptr) return VK_ERROR_OUT_OF_HOST_MEMORY;
    *memory = reinterpret_cast<VkDeviceMemory>(bytes);
    return VK_SUCCESS;
}
VKAPI_ATTR void VKAPI_CALL CountedFreeMemory(VkDevice, VkDeviceMemory memory, const VkAllocationCallbacks*) {
    ++vulkanCalls[kFreeMemory];
    // Freeing a null handle is allowed in Vulkan and does nothing. Memory allocated with an
    // alignment must be released with the same one, so both calls use kMemoryAlignment.
    if (memory != VK_NULL_HANDLE)
        ::operator delete (reinterpret_cast<void*>(memory), std::align_val_t{kMemoryAlignment});
}
VKAPI_ATTR VkResult VKAPI_CALL CountedMapMemory(VkDevice, VkDeviceMemory memory, VkDeviceSize offset,
                                                VkDeviceSize, VkMemoryMapFlags, void** data) {
    // The handle is the address, so mapping is one addition and the pointer stays valid until the
    // memory is freed. An offset of 256 gives the address 256 bytes in. The size is not checked,
    // so the caller must stay within its allocation.
    ++vulkanCalls[kMapMemory];
    *data = reinterpret_cast<std::uint8_t*>(memory) + offset;
    return VK_SUCCESS;
}
VKAPI_ATTR VkResult VKAPI_CALL CountedAllocateCommandBuffers(VkDevice,
                                                             const VkCommandBufferAllocateInfo* info,
                                                             VkCommandBuffer* buffers) {
    ++vulkanCalls[kAllocateCommandBuffers];
    // The handles are bare numbers: the recording calls below take them and keep nothing, so no
    // command list is built up.
    NewHandles(info->commandBufferCount, buffers);
    return VK_SUCCESS;
}
VKAPI_ATTR void VKAPI_CALL CountedFreeCommandBuffers(VkDevice, VkCommandPool, std::uint32_t,
                                                     const VkCommandBuffer*) {
    ++vulkanCalls[kFreeCommandBuffers];
}
VKAPI_ATTR VkResult VKAPI_CALL CountedBeginCommandBuffer(VkCommandBuffer, const VkCommandBufferBeginInfo*) {
    ++vulkanCalls[kBeginCommandBuffer];
    return VK_SUCCESS;
}
VKAPI_ATTR VkResult VKAPI_CALL CountedEndCommandBuffer(VkCommandBuffer) {
    ++vulkanCalls[kEndCommandBuffer];
    return VK_SUCCESS;
}
VKAPI_ATTR VkResult VKAPI_CALL CountedWaitForFences(VkDevice, std::uint32_t, const VkFence*, VkBool32,
                                                    std::uint64_t) {
    // Succeeds at once, whatever the timeout and whether one fence or all are waited for. Fences
    // hold no state here, so even a fence that was never submitted counts as passed.
    ++vulkanCalls[kWaitForFences];
    return VK_SUCCESS;
}
VKAPI_ATTR VkResult VKAPI_CALL CountedResetFences(VkDevice, std::uint32_t, const VkFence*) {
    // With no signalled state kept there is nothing to clear, but the call still counts among
    // those of a frame.
    ++vulkanCalls[kResetFences];
    return VK_SUCCESS;
}

// The commands the driver records.
VKAPI_ATTR void VKAPI_CALL CountedCmdBeginRenderPass(VkCommandBuffer, const VkRenderPassBeginInfo*,
                                                     VkSubpassContents) {
    ++vulkanCalls[kCmdBeginRenderPass];
}
VKAPI_ATTR void VKAPI_CALL CountedCmdEndRenderPass(VkCommandBuffer) {
    ++vulkanCalls[kCmdEndRenderPass];
}
VKAPI_ATTR void VKAPI_CALL CountedCmdSetViewport(VkCommandBuffer, std::uint32_t, std::uint32_t,
                                                 const VkViewport*) {
    ++vulkanCalls[kCmdSetViewport];
}
VKAPI_ATTR void VKAPI_CALL CountedCmdSetScissor(VkCommandBuffer, std::uint32_t, std::uint32_t,
                                                const VkRect2D*) {
    ++vulkanCalls[kCmdSetScissor];
}
VKAPI_ATTR void VKAPI_CALL CountedCmdPushConstants(VkCommandBuffer, VkPipelineLayout, VkShaderStageFlags,
                                                   std::uint32_t, std::uint32_t, const void*) {
    // The values are not read through the pointer, so the cost of copying them, which a real
    // implementation would bear, is not part of the timing.
    ++vulkanCalls[kCmdPushConstants];
}
VKAPI_ATTR void VKAPI_CALL CountedCmdBindIndexBuffer(VkCommandBuffer, VkBuffer, VkDeviceSize, VkIndexType) {
    ++vulkanCalls[kCmdBindIndexBuffer];
}
VKAPI_ATTR void VKAPI_CALL CountedCmdBindVertexBuffers(VkCommandBuffer, std::uint32_t, std::uint32_t,
                                                       const VkBuffer*, const VkDeviceSize*) {
    ++vulkanCalls[kCmdBindVertexBuffers];
}
VKAPI_ATTR void VKAPI_CALL CountedCmdBindDescriptorSets(VkCommandBuffer, VkPipelineBindPoint,
                                                        VkPipelineLayout, std::uint32_t, std::uint32_t,
                                                        const VkDescriptorSet*, std::uint32_t,
                                                        const std::uint32_t*) {
    // One increment of its own counter is all a texture change costs on the API side; the sets and
    // the dynamic offsets are not looked at.
    ++vulkanCalls[kCmdBindDescriptorSets];
}
VKAPI_ATTR void VKAPI_CALL CountedCmdBindPipeline(VkCommandBuffer, VkPipelineBindPoint, VkPipeline) {
    ++vulkanCalls[kCmdBindPipeline];
}
VKAPI_ATTR void VKAPI_CALL CountedCmdDrawIndexed(VkCommandBuffer, std::uint32_t, std::uint32_t, std::uint32_t,
                                                 std::int32_t, std::uint32_t) {
    // The index count and the instance count are ignored, so a batch of many quads in one draw
    // counts as one call.
    ++vulkanCalls[kCmdDrawIndexed];
}
VKAPI_ATTR void VKAPI_CALL CountedCmdClearAttachments(VkCommandBuffer, std::uint32_t,
                                                      const VkClearAttachment*, std::uint32_t,
                                                      const VkClearRect*) {
    ++vulkanCalls[kCmdClearAttachments];
}
VKAPI_ATTR void VKAPI_CALL CountedCmdPipelineBarrier(VkCommandBuffer, VkPipelineStageFlags,
                                                     VkPipelineStageFlags, VkDependencyFlags, std::uint32_t,
                                                     const VkMemoryBarrier*, std::uint32_t,
                                                     const VkBufferMemoryBarrier*, std::uint32_t,
                                                     const VkImageMemoryBarrier*) {
    // Image layouts are not followed, so a missing or wrong barrier goes unnoticed here.
    ++vulkanCalls[kCmdPipelineBarrier];
}
VKAPI_ATTR void VKAPI_CALL CountedCmdCopyBuffer(VkCommandBuffer, VkBuffer, VkBuffer, std::uint32_t,
                                                const VkBufferCopy*) {
    ++vulkanCalls[kCmdCopyBuffer];
}
VKAPI_ATTR void VKAPI_CALL CountedCmdCopyBufferToImage(VkCommandBuffer, VkBuffer, VkImage, VkImageLayout,
                                                       std::uint32_t, const VkBufferImageCopy*) {
    // The staging data the driver wrote stays in its buffer; no texel is moved to the image.
    ++vulkanCalls[kCmdCopyBufferToImage];
}
VKAPI_ATTR void VKAPI_CALL CountedCmdCopyImageToBuffer(VkCommandBuffer, VkImage, VkImageLayout, VkBuffer,
                                                       std::uint32_t, const VkBufferImageCopy*) {
    // Writes nothing to the buffer, so whatever the driver reads back afterwards is the buffer's
    // earlier content and no picture.
    ++vulkanCalls[kCmdCopyImageToBuffer];
}

// Declared ahead because the two lookups and the table need each other: the table holds their
// addresses, and their bodies search the table through Lookup.
VKAPI_ATTR PFN_vkVoidFunction VKAPI_CALL CountedGetInstanceProcAddr(VkInstance, const char* name);
VKAPI_ATTR PFN_vkVoidFunction VKAPI_CALL CountedGetDeviceProcAddr(VkDevice, const char* name);

struct NamedEntry {
    // A string_view, so that comparing it with the caller's C string compares the text and not two
    // pointers.
    std::string_view name;
    // Stored under the loader's common function type. Whoever receives it has to cast it back to
    // the entry point's own type before calling it.
    PFN_vkVoidFunction entry;
};

template <typename Entry>
PFN_vkVoidFunction AsVoidFunction(Entry entry) {
    return reinterpret_cast<PFN_vkVoidFunction>(entry);
}

// Makes the Vulkan name and the function name from one word: CreateDevice gives "vkCreateDevice"
// and CountedCreateDevice. A counting function listed this way must therefore carry the full name,
// KHR suffix included. The surface creation and the template instances do not fit the pattern and
// are written out.
#define SPRITEBENCH_ENTRY(name) \
    { "vk" #name, AsVoidFunction(Counted##name) }
// To serve another entry point, add a counter to VulkanEntry, a counting function with Vulkan's
// exact signature, and a row here. Without the row its name still resolves, but to UnservedCall.
// Names occur once each, so the order of rows does not matter.
const NamedEntry kEntries[] = {
    SPRITEBENCH_ENTRY(GetInstanceProcAddr),
    SPRITEBENCH_ENTRY(GetDeviceProcAddr),
    SPRITEBENCH_ENTRY(EnumerateInstanceVersion),
    SPRITEBENCH_ENTRY(EnumerateInstanceExtensionProperties),
    SPRITEBENCH_ENTRY(CreateInstance),
    SPRITEBENCH_ENTRY(DestroyInstance),
    {kCreateSurfaceName, AsVoidFunction(CountedCreateSurface)},
    SPRITEBENCH_ENTRY(DestroySurfaceKHR),
    SPRITEBENCH_ENTRY(EnumeratePhysicalDevices),
    SPRITEBENCH_ENTRY(GetPhysicalDeviceProperties),
    SPRITEBENCH_ENTRY(GetPhysicalDeviceProperties2),
    SPRITEBENCH_ENTRY(GetPhysicalDeviceFeatures),
    SPRITEBENCH_ENTRY(GetPhysicalDeviceMemoryProperties),
    SPRITEBENCH_ENTRY(GetPhysicalDeviceQueueFamilyProperties),
    SPRITEBENCH_ENTRY(EnumerateDeviceExtensionProperties),
    SPRITEBENCH_ENTRY(GetPhysicalDeviceSurfaceSupportKHR),
    SPRITEBENCH_ENTRY(GetPhysicalDeviceSurfaceCapabilitiesKHR),
    SPRITEBENCH_ENTRY(GetPhysicalDeviceSurfaceFormatsKHR),
    SPRITEBENCH_ENTRY(GetPhysicalDeviceSurfacePresentModesKHR),
    SPRITEBENCH_ENTRY(CreateDevice),
    SPRITEBENCH_ENTRY(DestroyDevice),
    SPRITEBENCH_ENTRY(GetDeviceQueue),
    SPRITEBENCH_ENTRY(DeviceWaitIdle),
    SPRITEBENCH_ENTRY(CreateSwapchainKHR),
    SPRITEBENCH_ENTRY(DestroySwapchainKHR),
    SPRITEBENCH_ENTRY(GetSwapchainImagesKHR),
    SPRITEBENCH_ENTRY(AcquireNextImageKHR),
    SPRITEBENCH_ENTRY(QueueSubmit),
    SPRITEBENCH_ENTRY(QueuePresentKHR),
    SPRITEBENCH_ENTRY(CreateRenderPass),
    SPRITEBENCH_ENTRY(DestroyRenderPass),
    SPRITEBENCH_ENTRY(CreateFramebuffer),
    SPRITEBENCH_ENTRY(DestroyFramebuffer),
    SPRITEBENCH_ENTRY(CreateImageView),
    SPRITEBENCH_ENTRY(DestroyImageView),
    SPRITEBENCH_ENTRY(CreateSampler),
    SPRITEBENCH_ENTRY(DestroySampler),
    SPRITEBENCH_ENTRY(CreateDescriptorSetLayout),
    SPRITEBENCH_ENTRY(DestroyDescriptorSetLayout),
    SPRITEBENCH_ENTRY(CreatePipelineLayout),
    SPRITEBENCH_ENTRY(DestroyPipelineLayout),
    SPRITEBENCH_ENTRY(CreateShaderModule),
    SPRITEBENCH_ENTRY(DestroyShaderModule),
    SPRITEBENCH_ENTRY(CreateGraphicsPipelines),
    SPRITEBENCH_ENTRY(DestroyPipeline),
    SPRITEBENCH_ENTRY(CreateDescriptorPool),
    SPRITEBENCH_ENTRY(DestroyDescriptorPool),
    SPRITEBENCH_ENTRY(AllocateDescriptorSets),
    SPRITEBENCH_ENTRY(UpdateDescriptorSets),
    SPRITEBENCH_ENTRY(CreateBuffer),
    {"vkDestroyBuffer", AsVoidFunction(CountedDestroyResource<VkBuffer, kDestroyBuffer>)},
    {"vkGetBufferMemoryRequirements",
     AsVoidFunction(CountedGetMemoryRequirements<VkBuffer, kGetBufferMemoryRequirements>)},
    {"vkBindBufferMemory", AsVoidFunction(CountedBindMemory<VkBuffer, kBindBufferMemory>)},
    SPRITEBENCH_ENTRY(CreateImage),
    {"vkDestroyImage", AsVoidFunction(CountedDestroyResource<VkImage, kDestroyImage>)},
    {"vkGetImageMemoryRequirements",
     AsVoidFunction(CountedGetMemoryRequirements<VkImage, kGetImageMemoryRequirements>)},
    {"vkBindImageMemory", AsVoidFunction(CountedBindMemory<VkImage, kBindImageMemory>)},
    SPRITEBENCH_ENTRY(AllocateMemory),
    SPRITEBENCH_ENTRY(FreeMemory),
    SPRITEBENCH_ENTRY(MapMemory),
    SPRITEBENCH_ENTRY(CreateCommandPool),
    SPRITEBENCH_ENTRY(DestroyCommandPool),
    SPRITEBENCH_ENTRY(AllocateCommandBuffers),
    SPRITEBENCH_ENTRY(FreeCommandBuffers),
    SPRITEBENCH_ENTRY(BeginCommandBuffer),
    SPRITEBENCH_ENTRY(EndCommandBuffer),
    SPRITEBENCH_ENTRY(CreateFence),
    SPRITEBENCH_ENTRY(DestroyFence),
    SPRITEBENCH_ENTRY(WaitForFences),
    SPRITEBENCH_ENTRY(ResetFences),
    SPRITEBENCH_ENTRY(CreateSemaphore),
    SPRITEBENCH_ENTRY(DestroySemaphore),
    SPRITEBENCH_ENTRY(CmdBeginRenderPass),
    SPRITEBENCH_ENTRY(CmdEndRenderPass),
    SPRITEBENCH_ENTRY(CmdSetViewport),
    SPRITEBENCH_ENTRY(CmdSetScissor),
    SPRITEBENCH_ENTRY(CmdPushConstants),
    SPRITEBENCH_ENTRY(CmdBindIndexBuffer),
    SPRITEBENCH_ENTRY(CmdBindVertexBuffers),
    SPRITEBENCH_ENTRY(CmdBindDescriptorSets),
    SPRITEBENCH_ENTRY(CmdBindPipeline),
    SPRITEBENCH_ENTRY(CmdDrawIndexed),
    SPRITEBENCH_ENTRY(CmdClearAttachments),
    SPRITEBENCH_ENTRY(CmdPipelineBarrier),
    SPRITEBENCH_ENTRY(CmdCopyBufferToImage),
    SPRITEBENCH_ENTRY(CmdCopyBuffer),
    SPRITEBENCH_ENTRY(CmdCopyImageToBuffer),
};
#undef SPRITEBENCH_ENTRY

// Every name is answered: volk asks for all the entry points it knows, most of which the driver never
// calls, so only a call to one this file does not serve is counted against it.
PFN_vkVoidFunction Lookup(const char* name) {
    // A plain search from the top, run once for each name looked up and not for each Vulkan call,
    // so its length does not reach the cost of a sprite. The name must not be null.
    for (const NamedEntry& entry : kEntries)
        if (entry.name == name) return entry.entry;
    // Never null, unlike a real loader's answer for an unknown name, so a test for a null pointer
    // cannot tell whether an entry point is served.
    return AsVoidFunction(UnservedCall);
}

// The instance is ignored, so global, instance and device calls may all be fetched here, even
// before an instance exists.
VKAPI_ATTR PFN_vkVoidFunction VKAPI_CALL CountedGetInstanceProcAddr(VkInstance, const char* name) {
    ++vulkanCalls[kGetInstanceProcAddr];
    return Lookup(name);
}
VKAPI_ATTR PFN_vkVoidFunction VKAPI_CALL CountedGetDeviceProcAddr(VkDevice, const char* name) {
    ++vulkanCalls[kGetDeviceProcAddr];
    // The same table as the instance lookup: both ways of asking yield the same pointer, and the
    // driver's calls land on the same counters whichever it uses.
    return Lookup(name);
}

// A window that is none: the counting surface call ignores its handles, which need only be there.
class CountedWindow final : public Window {
public:
    bool KeyDown(int) override { return false; }
    // Its own address is a value that is surely not null and lives as long as the window. It is
    // not a real window handle, so it must not reach the window system.
    void* NativeHandle() override { return this; }
    void* NativeDisplay() override { return this; }
};

VulkanDriverOptions CountingLoader() {
    VulkanDriverOptions options;
    // The only way in: every other entry point is found through this function. Replacing the
    // loader is thus enough to send all the driver's calls to the counters.
    options.loader = CountedGetInstanceProcAddr;
    return options;
}

// Holds one driver together with the state of the counters when it was opened. The counters
// themselves belong to the process and go on from one driver to the next, so the figures are
// differences.
class CountedVulkan final : public CountedDriver {
public:
    // Members are initialised in the order they are declared: both starting values first, then the
    // window, then the driver. The driver's set-up calls therefore fall after the starting values
    // and are part of the counts.
    CountedVulkan()
        : start_(TotalCalls()),
          driver_(CreateVulkanDriver(window_, static_cast<int>(kCountedWidth),
                                     static_cast<int>(kCountedHeight), CountingLoader())) {}
    RenderDriver& Driver() override { return *driver_; }
    // If the counters stood at 900 when this driver was opened and stand at 1,250 now, the answer
    // is 350.
    std::int64_t ApiCalls() const override { return TotalCalls() - start_; }
    std::int64_t UnservedCalls() const override { return unservedCalls - unservedStart_; }

private:
    std::int64_t start_;
    // Taken before driver_ is created, so an unserved call during set-up also shows up in
    // UnservedCalls().
    std::int64_t unservedStart_ = unservedCalls;
    // The driver is given a reference to this member, so the window must be declared before it and
    // outlive it.
    CountedWindow window_;
    // After the window, so it goes first.
    std::unique_ptr<RenderDriver> driver_;
};

}  // namespace

std::unique_ptr<CountedDriver> OpenCountedVulkan() {
    // All the work is in the constructor. If creating the driver throws, the exception passes on
    // to the caller and no object is left behind, though the counters keep the calls made until
    // then.
    return std::make_unique<CountedVulkan>();
}
