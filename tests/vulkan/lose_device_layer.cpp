// A Vulkan layer for the fault tests: it passes every call through until the file named by
// SPRITEBENCH_LOSE_DEVICE_FILE exists, and from then on answers every vkQueueSubmit with
// VK_ERROR_DEVICE_LOST, as a device that fell off the bus would. It sits between the program and the
// driver without the program knowing, so the real program meets the fault (natively, and under Wine,
// whose Vulkan runs on the host's loader and layers).
#include <vulkan/vk_layer.h>
#include <vulkan/vulkan.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace {

// Dispatchable handles begin with the loader's dispatch table pointer; a device and its queues share it.
void* DispatchKey(const void* handle) {
    // The handle points to an object whose first word is that pointer, so one read gives the key.
    // The handle must be live and not null.
    return *static_cast<void* const*>(handle);
}

// What is needed to call down the chain for one instance, looked up when the instance is created.
struct InstanceLink {
    PFN_vkGetInstanceProcAddr next = nullptr;
    PFN_vkDestroyInstance destroy = nullptr;
};

// The same for one device. The submit function is kept here so that QueueSubmit needs no lookup by
// name each time.
struct DeviceLink {
    PFN_vkGetDeviceProcAddr next = nullptr;
    PFN_vkDestroyDevice destroy = nullptr;
    PFN_vkQueueSubmit submit = nullptr;
};

// Guards both maps. It is held only while they are read or changed and released before calling
// down, so a slow call below does not block other threads here.
std::mutex links;
// Both maps are keyed by DispatchKey, not by the handle itself.
std::unordered_map<void*, InstanceLink> instances;
std::unordered_map<void*, DeviceLink> devices;

// Asked afresh at every submit, with nothing remembered: creating the file in the middle of a run
// makes the next submit fail. With the variable unset the device is never lost.
bool DeviceIsLost() {
    const char* trigger = std::getenv("SPRITEBENCH_LOSE_DEVICE_FILE");
    struct stat status {};
    return trigger != nullptr && stat(trigger, &status) == 0;
}

// Walks the pNext chain and returns the matching structure, or null. The loader can chain several
// structures of the same type that differ in their function, so both are compared. The type is
// tested first because function may be read only once the structure is known to be an Info. The
// const is cast away because the callers advance the link in place.
template <typename Info, typename Function>
Info* LinkInfo(const void* next, VkStructureType type, Function function) {
    auto* info = static_cast<Info*>(const_cast<void*>(next));
    while (info != nullptr && !(info->sType == type && info->function == function))
        info = static_cast<Info*>(const_cast<void*>(info->pNext));
    return info;
}

VKAPI_ATTR VkResult VKAPI_CALL CreateInstance(const VkInstanceCreateInfo* create,
                                              const VkAllocationCallbacks* allocator, VkInstance* instance) {
    auto* link = LinkInfo<VkLayerInstanceCreateInfo>(
        create->pNext, VK_STRUCTURE_TYPE_LOADER_INSTANCE_CREATE_INFO, VK_LAYER_LINK_INFO);
    // Without the loader's link there is no next layer or driver to call.
    if (link == nullptr) return VK_ERROR_INITIALIZATION_FAILED;
    const PFN_vkGetInstanceProcAddr next = link->u.pLayerInfo->pfnNextGetInstanceProcAddr;
    // Must come before the call down: the next layer reads the same structure and expects its own
    // entry at the front. Left as it was, that layer would find the entry meant for this one,
    // which points back at itself.
    link->u.pLayerInfo = link->u.pLayerInfo->pNext;
    // No instance exists yet, and vkCreateInstance is one of the few names that may be looked up
    // without one.
    const auto create_ = reinterpret_cast<PFN_vkCreateInstance>(next(VK_NULL_HANDLE, "vkCreateInstance"));
    const VkResult result = create_(create, allocator, instance);
    // After a failure there is no valid handle to take a key from, so nothing is recorded.
    if (result != VK_SUCCESS) return result;
    const std::lock_guard<std::mutex> lock(links);
    instances[DispatchKey(*instance)] = {
        next, reinterpret_cast<PFN_vkDestroyInstance>(next(*instance, "vkDestroyInstance"))};
    return VK_SUCCESS;
}

VKAPI_ATTR void VKAPI_CALL DestroyInstance(VkInstance instance, const VkAllocationCallbacks* allocator) {
    InstanceLink link;
    {
        // The entry is copied and erased before the call down, since the key is read from the
        // object itself, which is gone once destroyed.
        const std::lock_guard<std::mutex> lock(links);
        link = instances[DispatchKey(instance)];
        instances.erase(DispatchKey(instance));
    }
    link.destroy(instance, allocator);
}

VKAPI_ATTR VkResult VKAPI_CALL CreateDevice(VkPhysicalDevice physical, const VkDeviceCreateInfo* create,
                                            const VkAllocationCallbacks* allocator, VkDevice* device) {
    auto* link = LinkInfo<VkLayerDeviceCreateInfo>(create->pNext, VK_STRUCTURE_TYPE_LOADER_DEVICE_CREATE_INFO,
                                                   VK_LAYER_LINK_INFO);
    if (link == nullptr) return VK_ERROR_INITIALIZATION_FAILED;
    // Two lookups come with a device's link: the instance one finds vkCreateDevice, the device one
    // everything called on the new device.
    const PFN_vkGetInstanceProcAddr nextInstance = link->u.pLayerInfo->pfnNextGetInstanceProcAddr;
    const PFN_vkGetDeviceProcAddr nextDevice = link->u.pLayerInfo->pfnNextGetDeviceProcAddr;
    // Advanced before the call down, for the same reason as in CreateInstance.
    link->u.pLayerInfo = link->u.pLayerInfo->pNext;
    const auto create_ = reinterpret_cast<PFN_vkCreateDevice>(nextInstance(VK_NULL_HANDLE, "vkCreateDevice"));
    const VkResult result = create_(physical, create, allocator, device);
    if (result != VK_SUCCESS) return result;
    const std::lock_guard<std::mutex> lock(links);
    devices[DispatchKey(*device)] = {
        nextDevice, reinterpret_cast<PFN_vkDestroyDevice>(nextDevice(*device, "vkDestroyDevice")),
        reinterpret_cast<PFN_vkQueueSubmit>(nextDevice(*device, "vkQueueSubmit"))};
    return VK_SUCCESS;
}

VKAPI_ATTR void VKAPI_CALL DestroyDevice(VkDevice device, const VkAllocationCallbacks* allocator) {
    DeviceLink link;
    {
        // As in DestroyInstance, the key has to be read while the device still exists.
        const std::lock_guard<std::mutex> lock(links);
        link = devices[DispatchKey(device)];
        devices.erase(DispatchKey(device));
    }
    link.destroy(device, allocator);
}

VKAPI_ATTR VkResult VKAPI_CALL QueueSubmit(VkQueue queue, std::uint32_t count, const VkSubmitInfo* submits,
                                           VkFence fence) {
    // Returns before anything goes down, so neither the submitted work nor the fence reaches the
    // driver.
    if (DeviceIsLost()) return VK_ERROR_DEVICE_LOST;
    PFN_vkQueueSubmit submit = nullptr;
    {
        const std::lock_guard<std::mutex> lock(links);
        // The queue was never recorded itself; its key equals its device's, which finds the entry
        // made in CreateDevice.
        submit = devices[DispatchKey(queue)].submit;
    }
    return submit(queue, count, submits, fence);
}

// One function this layer answers for, cast to the general pointer type that the lookups return.
struct Entry {
    const char* name;
    PFN_vkVoidFunction function;
};

// Null means the name is not in the table, and the caller then asks the next layer.
template <std::size_t N>
PFN_vkVoidFunction Find(const Entry (&entries)[N], const char* name) {
    for (const Entry& entry : entries)
        if (std::strcmp(entry.name, name) == 0) return entry.function;
    return nullptr;
}

}  // namespace

extern "C" {

VK_LAYER_EXPORT VKAPI_ATTR PFN_vkVoidFunction VKAPI_CALL vkGetDeviceProcAddr(VkDevice device,
                                                                             const char* name) {
    // The lookup lists itself, so a program that fetches it by name and goes on asking through the
    // result still gets this layer's vkQueueSubmit.
    static const Entry own[] = {
        {"vkGetDeviceProcAddr", reinterpret_cast<PFN_vkVoidFunction>(vkGetDeviceProcAddr)},
        {"vkDestroyDevice", reinterpret_cast<PFN_vkVoidFunction>(DestroyDevice)},
        {"vkQueueSubmit", reinterpret_cast<PFN_vkVoidFunction>(QueueSubmit)},
    };
    if (const PFN_vkVoidFunction function = Find(own, name)) return function;
    PFN_vkGetDeviceProcAddr next = nullptr;
    {
        const std::lock_guard<std::mutex> lock(links);
        next = devices[DispatchKey(device)].next;
    }
    return next(device, name);
}

VK_LAYER_EXPORT VKAPI_ATTR PFN_vkVoidFunction VKAPI_CALL vkGetInstanceProcAddr(VkInstance instance,
                                                                               const char* name) {
    // Device functions are listed as well, because a program may fetch them through the instance;
    // without vkQueueSubmit here such a program would bypass the fault.
    static const Entry own[] = {
        {"vkGetInstanceProcAddr", reinterpret_cast<PFN_vkVoidFunction>(vkGetInstanceProcAddr)},
        {"vkCreateInstance", reinterpret_cast<PFN_vkVoidFunction>(CreateInstance)},
        {"vkDestroyInstance", reinterpret_cast<PFN_vkVoidFunction>(DestroyInstance)},
        {"vkCreateDevice", reinterpret_cast<PFN_vkVoidFunction>(CreateDevice)},
        {"vkGetDeviceProcAddr", reinterpret_cast<PFN_vkVoidFunction>(vkGetDeviceProcAddr)},
        {"vkDestroyDevice", reinterpret_cast<PFN_vkVoidFunction>(DestroyDevice)},
        {"vkQueueSubmit", reinterpret_cast<PFN_vkVoidFunction>(QueueSubmit)},
    };
    if (const PFN_vkVoidFunction function = Find(own, name)) return function;
    // The table has to be searched first, as vkCreateInstance is asked for with no instance. For
    // other names a null instance has no key to read and so no next layer to ask.
    if (instance == VK_NULL_HANDLE) return nullptr;
    PFN_vkGetInstanceProcAddr next = nullptr;
    {
        const std::lock_guard<std::mutex> lock(links);
        next = instances[DispatchKey(instance)].next;
    }
    return next(instance, name);
}

VK_LAYER_EXPORT VKAPI_ATTR VkResult VKAPI_CALL
vkNegotiateLoaderLayerInterfaceVersion(VkNegotiateLayerInterface* version) {
    // The loader passes in the highest interface version it knows and reads back the one agreed: 5
    // becomes 2, while 1 stays 1.
    if (version->loaderLayerInterfaceVersion > 2) version->loaderLayerInterfaceVersion = 2;
    version->pfnGetInstanceProcAddr = vkGetInstanceProcAddr;
    version->pfnGetDeviceProcAddr = vkGetDeviceProcAddr;
    // Null because the layer has no physical-device functions of its own to offer.
    version->pfnGetPhysicalDeviceProcAddr = nullptr;
    return VK_SUCCESS;
}

}  // extern "C"
