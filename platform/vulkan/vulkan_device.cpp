// Instance, surface, device choice and logical device of the Vulkan back end.
#include "platform/vulkan/vulkan_device.h"

#include <cstring>
#include <utility>
#include <vector>

#include "platform/gfx2d/render_driver.h"
#include "platform/platform_error.h"

namespace {

// The API version the driver is written against: vkGetPhysicalDeviceProperties2 and the maintenance
// features of 1.1 are core there.
constexpr std::uint32_t VULKAN_API_VERSION = VK_API_VERSION_1_1;

// Lower is preferred; a device of an unknown type comes last.
int VulkanDeviceRank(VkPhysicalDeviceType type) {
    switch (type) {
        case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU:
            return 0;
        case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU:
            return 1;
        case VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU:
            return 2;
        // Software renderers report this type, so they rank behind every kind of GPU.
        case VK_PHYSICAL_DEVICE_TYPE_CPU:
            return 3;
        default:
            return 4;
    }
}

bool HasExtension(const std::vector<VkExtensionProperties>& extensions, const char* name) {
    for (const VkExtensionProperties& extension : extensions)
        if (std::strcmp(extension.extensionName, name) == 0) return true;
    return false;
}

VKAPI_ATTR VkBool32 VKAPI_CALL VulkanMessage(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                             VkDebugUtilsMessageTypeFlagsEXT /*types*/,
                                             const VkDebugUtilsMessengerCallbackDataEXT* data, void* user) {
    // The pointer is the address of VulkanDevice's sink_, handed over in VulkanMessengerInfo, so
    // the device object has to stay where it is until its instance is destroyed.
    const auto& sink = *static_cast<const VulkanMessageSink*>(user);
    // VulkanMessengerInfo subscribes to warnings and errors alone, so whatever is not an error is
    // a warning.
    const char* level = (severity & VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT) != 0 ? "error" : "warning";
    const char* id = data != nullptr && data->pMessageIdName != nullptr ? data->pMessageIdName : "no id";
    sink(std::string(level) + " [" + id +
         "]: " + (data != nullptr && data->pMessage != nullptr ? data->pMessage : "(no text)"));
    return VK_FALSE;  // the call goes on as the application made it
}

VkDebugUtilsMessengerCreateInfoEXT VulkanMessengerInfo(VulkanMessageSink* sink) {
    VkDebugUtilsMessengerCreateInfoEXT info{};
    info.sType = VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT;
    info.messageSeverity =
        VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT;
    info.messageType = VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT |
                       VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT |
                       VK_DEBUG_UTILS_MESSAGE_TYPE_PERFORMANCE_BIT_EXT;
    info.pfnUserCallback = VulkanMessage;
    info.pUserData = sink;
    return info;
}

// Why a device cannot serve the driver, or empty when it can; fills the choice on success.
std::string ExamineDevice(VkPhysicalDevice device, VkSurfaceKHR surface, VulkanDeviceChoice& choice) {
    VkPhysicalDeviceProperties properties{};
    vkGetPhysicalDeviceProperties(device, &properties);
    // Versions are packed with the major number above the minor and the patch, so they compare as
    // plain integers. The check comes early because vkGetPhysicalDeviceProperties2 below needs a
    // 1.1 device.
    if (properties.apiVersion < VULKAN_API_VERSION)
        return "Vulkan " + VulkanVersionText(properties.apiVersion) + " only (1.1 needed)";
    const auto extensions = VulkanList<VkExtensionProperties>(
        "vkEnumerateDeviceExtensionProperties", [&](std::uint32_t* n, VkExtensionProperties* p) {
            return vkEnumerateDeviceExtensionProperties(device, nullptr, n, p);
        });
    if (!HasExtension(extensions, VK_KHR_SWAPCHAIN_EXTENSION_NAME)) return "no VK_KHR_swapchain";

    const auto families = VulkanList<VkQueueFamilyProperties>(
        "vkGetPhysicalDeviceQueueFamilyProperties", [&](std::uint32_t* n, VkQueueFamilyProperties* p) {
            // This query returns nothing, so the lambda supplies the VkResult that VulkanList
            // checks.
            vkGetPhysicalDeviceQueueFamilyProperties(device, n, p);
            return VK_SUCCESS;
        });
    bool graphics = false;
    bool found = false;
    // Takes the first family that can both draw and present, so one queue does both and swap chain
    // images never change families. If family 0 only copies, 1 draws but cannot present and 2 does
    // both, the choice is 2.
    for (std::uint32_t family = 0; family < families.size() && !found; ++family) {
        if ((families[family].queueFlags & VK_QUEUE_GRAPHICS_BIT) == 0 || families[family].queueCount == 0)
            continue;
        // Kept apart from `found` so that the reason can tell a device without graphics from one
        // that cannot reach this window.
        graphics = true;
        VkBool32 presents = VK_FALSE;
        CheckVulkan(vkGetPhysicalDeviceSurfaceSupportKHR(device, family, surface, &presents),
                    "vkGetPhysicalDeviceSurfaceSupportKHR");
        if (presents == VK_TRUE) {
            choice.queueFamily = family;
            found = true;
        }
    }
    if (!graphics) return "no graphics queue";
    if (!found) return "cannot present to the window";

    choice.physical = device;
    choice.properties = properties;
    VkPhysicalDeviceFeatures features{};
    vkGetPhysicalDeviceFeatures(device, &features);
    // A device without it stays usable; CreateLogicalDevice enables the feature only where it was
    // found.
    choice.dualSourceBlend = features.dualSrcBlend == VK_TRUE;
    {
        // Core in Vulkan 1.1, which the device offers (checked above).
        VkPhysicalDeviceIDProperties ids{};
        ids.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_ID_PROPERTIES;
        VkPhysicalDeviceProperties2 properties2{};
        properties2.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PROPERTIES_2;
        properties2.pNext = &ids;
        vkGetPhysicalDeviceProperties2(device, &properties2);
        choice.luidValid = ids.deviceLUIDValid == VK_TRUE;
        if (choice.luidValid) {
            // The eight bytes are laid out as a Windows LUID: the unsigned low part, then the
            // signed high part. Bytes 01 00 00 00 02 00 00 00 give low 1 and high 2 on a
            // little-endian machine. Copying avoids reading a byte array through an integer
            // pointer.
            std::uint32_t low = 0;
            std::int32_t high = 0;
            std::memcpy(&low, ids.deviceLUID, sizeof low);
            std::memcpy(&high, ids.deviceLUID + sizeof low, sizeof high);
            choice.luid = PackedAdapterLuid(low, high);
        }
    }
    // The driver's name is core from 1.2 and an extension before that. Querying it needs the
    // extension to be offered, not enabled. With neither, the name and info are not filled in and
    // the device is still accepted.
    if (properties.apiVersion >= VK_API_VERSION_1_2 ||
        HasExtension(extensions, VK_KHR_DRIVER_PROPERTIES_EXTENSION_NAME)) {
        VkPhysicalDeviceDriverProperties driver{};
        driver.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_DRIVER_PROPERTIES;
        VkPhysicalDeviceProperties2 properties2{};
        properties2.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PROPERTIES_2;
        properties2.pNext = &driver;
        vkGetPhysicalDeviceProperties2(device, &properties2);
        choice.driverName = driver.driverName;
        choice.driverInfo = driver.driverInfo;
    }
    return {};
}

// Whether a bare instance sees any device at all (for the message when something else is missing).
bool AnyVulkanDevice() {
    // The instance asks for no extensions, so it can be made even when the surface extension that
    // CreateInstance misses is absent.
    VkApplicationInfo application{};
    application.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
    application.apiVersion = VULKAN_API_VERSION;
    VkInstanceCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
    info.pApplicationInfo = &application;
    VkInstance instance = VK_NULL_HANDLE;
    if (vkCreateInstance(&info, nullptr, &instance) != VK_SUCCESS) return false;
    // Fetched for this short-lived instance directly, because volk loads its instance functions
    // only later, in CreateInstance.
    const auto enumerate = reinterpret_cast<PFN_vkEnumeratePhysicalDevices>(
        vkGetInstanceProcAddr(instance, "vkEnumeratePhysicalDevices"));
    const auto destroy =
        reinterpret_cast<PFN_vkDestroyInstance>(vkGetInstanceProcAddr(instance, "vkDestroyInstance"));
    std::uint32_t count = 0;
    // Asks for the count alone and must finish before the instance is destroyed below.
    const bool any = enumerate != nullptr && enumerate(instance, &count, nullptr) >= 0 && count > 0;
    if (destroy != nullptr) destroy(instance, nullptr);
    return any;
}

}  // namespace

// Returns an index into `candidates`, which must not be empty: the result would be 0 there too. A
// matching LUID decides alone, even for a device of a lower-ranked type; the types count only when
// no LUID is given or none matches.
std::size_t PickVulkanDevice(const std::vector<VulkanDeviceCandidate>& candidates,
                             std::optional<std::uint64_t> preferred) {
    // By LUID first: the loader's order and the device types say nothing of which GPU of a hybrid
    // laptop the other APIs draw on, and Direct3D 12 on Windows names adapters by the same LUID
    // (Khronos' Vulkan reference page of VkPhysicalDeviceIDProperties).
    if (preferred)
        for (std::size_t i = 0; i < candidates.size(); ++i)
            if (candidates[i].luidValid && candidates[i].luid == *preferred) return i;
    std::size_t best = 0;
    // Only a strictly better rank replaces the choice, so the first listed wins a tie: integrated,
    // discrete, discrete rank 1, 0, 0 and give index 1.
    for (std::size_t i = 1; i < candidates.size(); ++i)
        if (VulkanDeviceRank(candidates[i].type) < VulkanDeviceRank(candidates[best].type)) best = i;
    return best;
}

const char* VulkanDeviceTypeName(VkPhysicalDeviceType type) {
    switch (type) {
        case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU:
            return "discrete GPU";
        case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU:
            return "integrated GPU";
        case VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU:
            return "virtual GPU";
        case VK_PHYSICAL_DEVICE_TYPE_CPU:
            return "CPU";
        default:
            return "other";
    }
}

// Unpacks major, minor and patch and leaves out the variant bits at the top: 0x00401000 gives
// "1.1.0".
std::string VulkanVersionText(std::uint32_t version) {
    return std::to_string(VK_API_VERSION_MAJOR(version)) + "." +
           std::to_string(VK_API_VERSION_MINOR(version)) + "." +
           std::to_string(VK_API_VERSION_PATCH(version));
}

// Each step needs the one before it: loader, instance, surface, device choice, logical device.
// LoadVulkan stands outside the try because nothing has been made yet that would need releasing.
VulkanDevice::VulkanDevice(Window& window, VulkanMessageSink sink) : sink_(std::move(sink)) {
    LoadVulkan();
    try {
        CreateInstance();
        // Made before a device is chosen, because ExamineDevice asks each queue family whether it
        // can present to this surface.
        surface_ = CreateVulkanSurface(instance_, window);

        const auto devices = VulkanList<VkPhysicalDevice>(
            "vkEnumeratePhysicalDevices", [&](std::uint32_t* n, VkPhysicalDevice* p) {
                return vkEnumeratePhysicalDevices(instance_, n, p);
            });
        if (devices.empty()) throw PlatformError("no Vulkan device: the Vulkan loader lists none");
        // Collects the reasons, as in "A: no graphics queue; B: no VK_KHR_swapchain", and is shown
        // only when no device is left.
        std::string passedOver;
        std::vector<VulkanDeviceChoice> usable;
        std::vector<VulkanDeviceCandidate> candidates;
        for (VkPhysicalDevice device : devices) {
            VulkanDeviceChoice candidate;
            const std::string whyNot = ExamineDevice(device, surface_, candidate);
            if (!whyNot.empty()) {
                // Read again for the name, since ExamineDevice fills in the choice's properties
                // only for a device it accepts.
                VkPhysicalDeviceProperties properties{};
                vkGetPhysicalDeviceProperties(device, &properties);
                passedOver +=
                    std::string(passedOver.empty() ? "" : "; ") + properties.deviceName + ": " + whyNot;
                continue;
            }
            // Both vectors grow together, so the index PickVulkanDevice returns for one is valid
            // for the other. The candidate is read here before the next line moves from it.
            candidates.push_back({candidate.properties.deviceType, candidate.luidValid, candidate.luid});
            usable.push_back(std::move(candidate));
        }
        if (usable.empty())
            throw PlatformError("no Vulkan device can draw into the window (" + passedOver + ")");
        choice_ = usable[PickVulkanDevice(candidates, VulkanPreferredDeviceLuid())];
        // Kept for MemoryType, which searches it for every buffer's allocation.
        vkGetPhysicalDeviceMemoryProperties(choice_.physical, &memory_);
        CreateLogicalDevice();
    } catch (...) {
        // The destructor does not run when the constructor throws, so whatever exists by now is
        // destroyed here.
        Release();
        throw;
    }
}

void VulkanDevice::CreateInstance() {
    // A 1.0 loader has no vkEnumerateInstanceVersion and volk leaves its pointer null; the version
    // then stays 1.0 and is refused below.
    std::uint32_t loaderVersion = VK_API_VERSION_1_0;
    if (vkEnumerateInstanceVersion != nullptr)
        CheckVulkan(vkEnumerateInstanceVersion(&loaderVersion), "vkEnumerateInstanceVersion");
    if (loaderVersion < VULKAN_API_VERSION)
        throw PlatformError("no Vulkan 1.1: the Vulkan loader offers " + VulkanVersionText(loaderVersion));

    const auto available = VulkanList<VkExtensionProperties>(
        "vkEnumerateInstanceExtensionProperties", [](std::uint32_t* n, VkExtensionProperties* p) {
            return vkEnumerateInstanceExtensionProperties(nullptr, n, p);
        });
    std::vector<const char*> extensions = {VK_KHR_SURFACE_EXTENSION_NAME, VulkanSurfaceExtension()};
    // Checked ahead of vkCreateInstance, which would answer only VK_ERROR_EXTENSION_NOT_PRESENT
    // without saying which one.
    for (const char* name : extensions) {
        if (HasExtension(available, name)) continue;
        // The loader lists the surface extensions its drivers offer: none at all usually means no driver.
        if (!AnyVulkanDevice()) throw PlatformError("no Vulkan device: the Vulkan loader finds no driver");
        throw PlatformError(std::string("no Vulkan window surfaces: the instance has no ") + name);
    }
    // Debug utils are needed only when a sink was given. Their absence is then an error, as a
    // silent run would look like one without messages.
    if (sink_) {
        if (!HasExtension(available, VK_EXT_DEBUG_UTILS_EXTENSION_NAME))
            throw PlatformError("cannot watch Vulkan's validation messages: no VK_EXT_debug_utils");
        extensions.push_back(VK_EXT_DEBUG_UTILS_EXTENSION_NAME);
    }

    VkApplicationInfo application{};
    application.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
    application.pApplicationName = "spritebench";
    application.apiVersion = VULKAN_API_VERSION;
    VkInstanceCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
    info.pApplicationInfo = &application;
    info.enabledExtensionCount = static_cast<std::uint32_t>(extensions.size());
    info.ppEnabledExtensionNames = extensions.data();
    // The messenger in the chain also hears what happens while the instance is made and destroyed.
    VkDebugUtilsMessengerCreateInfoEXT messengerInfo = VulkanMessengerInfo(&sink_);
    if (sink_) info.pNext = &messengerInfo;
    // Held in a variable because a missing driver gets words of its own before CheckVulkan handles
    // the other failures.
    const VkResult result = vkCreateInstance(&info, nullptr, &instance_);
    if (result == VK_ERROR_INCOMPATIBLE_DRIVER)
        throw PlatformError(
            "no Vulkan device: the Vulkan loader finds no driver (vkCreateInstance: "
            "VK_ERROR_INCOMPATIBLE_DRIVER)");
    CheckVulkan(result, "vkCreateInstance");
    // Loads the instance's functions, which the surface, device and messenger calls after this
    // need. The device's own functions follow in CreateLogicalDevice.
    volkLoadInstanceOnly(instance_);
    if (sink_)
        CheckVulkan(vkCreateDebugUtilsMessengerEXT(instance_, &messengerInfo, nullptr, &messenger_),
                    "vkCreateDebugUtilsMessengerEXT");
}

void VulkanDevice::CreateLogicalDevice() {
    // One priority is needed per queue, and vkCreateDevice reads it through the pointer, so it has
    // to live until that call.
    const float priority = 1.0f;
    VkDeviceQueueCreateInfo queue{};
    queue.sType = VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO;
    queue.queueFamilyIndex = choice_.queueFamily;
    queue.queueCount = 1;
    queue.pQueuePriorities = &priority;
    const char* extensions[] = {VK_KHR_SWAPCHAIN_EXTENSION_NAME};
    VkPhysicalDeviceFeatures features{};
    // Asking for a feature the device lacks would make vkCreateDevice fail with
    // VK_ERROR_FEATURE_NOT_PRESENT.
    features.dualSrcBlend = choice_.dualSourceBlend ? VK_TRUE : VK_FALSE;
    VkDeviceCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO;
    info.queueCreateInfoCount = 1;
    info.pQueueCreateInfos = &queue;
    info.enabledExtensionCount = 1;
    info.ppEnabledExtensionNames = extensions;
    info.pEnabledFeatures = &features;
    CheckVulkan(vkCreateDevice(choice_.physical, &info, nullptr, &device_), "vkCreateDevice");
    // Points volk's process-wide device functions at this device, skipping the loader's dispatch,
    // so they serve one device at a time.
    volkLoadDevice(device_);
    // Index 0 is the single queue requested above. It belongs to the device and goes with it, so
    // Release has nothing to destroy for it.
    vkGetDeviceQueue(device_, choice_.queueFamily, 0, &queue_);
}

VulkanDevice::~VulkanDevice() {
    Release();
}

// Destroys in dependency order: the surface and the messenger belong to the instance, so the
// instance goes last. The null checks let it serve a constructor that stopped halfway as well as
// the destructor. Whatever was made from the device, such as a VulkanBuffer, has to be gone before
// this runs.
void VulkanDevice::Release() {
    if (device_ != VK_NULL_HANDLE) {
        vkDestroyDevice(device_, nullptr);
        device_ = VK_NULL_HANDLE;
    }
    if (surface_ != VK_NULL_HANDLE) {
        vkDestroySurfaceKHR(instance_, surface_, nullptr);
        surface_ = VK_NULL_HANDLE;
    }
    if (messenger_ != VK_NULL_HANDLE) {
        vkDestroyDebugUtilsMessengerEXT(instance_, messenger_, nullptr);
        messenger_ = VK_NULL_HANDLE;
    }
    if (instance_ != VK_NULL_HANDLE) {
        vkDestroyInstance(instance_, nullptr);
        instance_ = VK_NULL_HANDLE;
    }
}

// Bit i of `allowed` permits memory type i, and a type may have more properties than `wanted`.
// With `allowed` 0b110 and host-visible memory wanted, type 0 is skipped for its bit, type 1 if it
// is only device-local, and type 2 is returned if it is host-visible. The first match wins, in the
// order the device lists its types.
std::uint32_t VulkanDevice::MemoryType(std::uint32_t allowed, VkMemoryPropertyFlags wanted) const {
    for (std::uint32_t type = 0; type < memory_.memoryTypeCount; ++type) {
        if ((allowed & (1u << type)) != 0 && (memory_.memoryTypes[type].propertyFlags & wanted) == wanted)
            return type;
    }
    // In the VulkanBuffer constructor this reaches the catch block, which destroys the buffer
    // already made.
    throw PlatformError("the Vulkan device has no memory of the kind needed (flags " +
                        std::to_string(wanted) + ")");
}
