// The graphics vendors by the ids that graphics APIs report: PCI vendor ids, and Khronos's own ids
// for vendors without one. Kept in one place for every driver's Describe and for the results tool.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t MICROSOFT_PCI_VENDOR_ID = 0x1414;
// The adapter Windows makes up when no driver draws (the Basic Render Driver, WARP behind it).
inline constexpr std::uint32_t MICROSOFT_BASIC_RENDER_DRIVER_DEVICE_ID = 0x8c;

// The vendor's name, or "" for an id not listed here.
constexpr const char* GpuVendorName(std::uint32_t vendorId) {
    switch (vendorId) {
        case 0x1002:
            return "AMD";
        case 0x1010:
            return "Imagination Technologies";
        case 0x10DE:
            return "NVIDIA";
        case 0x13B5:
            return "ARM";
        case MICROSOFT_PCI_VENDOR_ID:
            return "Microsoft";
        case 0x5143:
            return "Qualcomm";
        case 0x8086:
            return "Intel";
        case 0x10005:  // Khronos's id for Mesa (VK_VENDOR_ID_MESA)
            return "Mesa";
        default:
            return "";
    }
}

constexpr bool IsMicrosoftBasicRenderDriver(std::uint32_t vendorId, std::uint32_t deviceId) {
    return vendorId == MICROSOFT_PCI_VENDOR_ID && deviceId == MICROSOFT_BASIC_RENDER_DRIVER_DEVICE_ID;
}
