// WriteFileAtomically: a temporary file beside the target, renamed into place once it is whole.
#include "results/core/atomic_file.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "results/core/input_error.h"

// Writes the bytes to path plus ".partial", closes that file and renames it over the target, so
// until the rename an older file keeps its content.
void WriteFileAtomically(const std::string& path, std::string_view bytes) {
    const std::string temporary = path + ".partial";
    std::error_code error;
    {
        std::ofstream out(std::filesystem::path(temporary), std::ios::binary | std::ios::trunc);
        if (!out) throw InputError(temporary + ": cannot be created");
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes what is still buffered, so the check below also catches a write that
        // fails only now.
        out.close();
        if (!out) {
            std::filesystem::remove(temporary, error);
            throw InputError(temporary + ": write failed");
        }
    }
    std::filesystem::rename(temporary, path, error);
    if (error) {
        // The message is copied first because remove reuses the error variable.
        const std::string reason = error.message();
        std::filesystem::remove(temporary, error);
        throw InputError(path + ": cannot be written: " + reason);
    }
}
