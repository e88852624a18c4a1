// Validation messages fail the test that caused them.
#include "tests/vulkan/vulkan_validation.h"

#include <gtest/gtest.h>

void FailOnVulkanValidationMessage(const std::string& message) {
    // The loader's own warnings say how it was set up (the layer turned on through its environment,
    // for one); its errors, and everything the layer says, fail the test.
    if (message.rfind("warning [Loader Message]:", 0) == 0) return;
    ADD_FAILURE() << "Vulkan validation " << message;
}

DriverTestHooks ValidatedVulkanHooks() {
    DriverTestHooks hooks;
    hooks.validationMessages = FailOnVulkanValidationMessage;
    return hooks;
}
