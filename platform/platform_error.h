// The one exception type the platform throws when a resource cannot be had (window, context, image,
// report). The program entry turns it into a single line on standard error and a non-zero exit.
#pragma once

#include <stdexcept>
#include <string>

class PlatformError : public std::runtime_error {
public:
    explicit PlatformError(const std::string& message) : std::runtime_error(message) {}
};
