// The Khronos validation layer as the Vulkan tests use it: CTest turns the layer on through the
// loader's environment (natively and under Wine), and every driver a test opens hands each warning
// and error to this sink, which fails the test that caused it.
#pragma once

#include <string>

#include "platform/vulkan/vulkan_driver.h"

// ADD_FAILURE with the message (the layer calls back on the thread that made the offending call);
// the loader's warnings about its own set-up are let through.
void FailOnVulkanValidationMessage(const std::string& message);

// Hooks for a driver under test: validation messages fail the test.
DriverTestHooks ValidatedVulkanHooks();
