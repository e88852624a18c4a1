// The one fault the results tool's readers and writers throw: a file that cannot be read, is not what
// it claims to be, or cannot be written. Its message is one line naming the file and what is wrong.
#pragma once

#include <stdexcept>
#include <string>

class InputError : public std::runtime_error {
public:
    explicit InputError(const std::string& message) : std::runtime_error(message) {}
};
