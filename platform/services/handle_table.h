// Small integer handles for the objects the body holds (TImage, TStream). Every lookup checks that
// the handle is live and names an object of the asked type, and throws PlatformError otherwise.
#pragma once

#include <cstdint>
#include <memory>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "platform/platform_error.h"

class HandleTable {
public:
    template <typename T>
    Handle Add(std::unique_ptr<T> object) {
        slots_.push_back(Slot{&typeid(T), std::shared_ptr<void>(std::move(object))});
        return static_cast<Handle>(slots_.size());  // handles start at 1; 0 is never valid
    }

    template <typename T>
    T& Get(Handle handle) const {
        const Slot* slot = Find(handle);
        if (slot == nullptr || *slot->type != typeid(T)) ThrowNotA(handle, T::KIND_NAME);
        return *static_cast<T*>(slot->object.get());
    }

    template <typename T>
    void Remove(Handle handle) {
        Get<T>(handle);
        slots_[static_cast<std::size_t>(handle) - 1] = Slot{};
    }

private:
    // Out of line, so that a lookup (one per sprite) is a few inlined instructions.
    [[noreturn]] static void ThrowNotA(Handle handle, const char* kindName);

    struct Slot {
        const std::type_info* type = nullptr;
        std::shared_ptr<void> object;
    };

    const Slot* Find(Handle handle) const {
        if (handle < 1 || static_cast<std::size_t>(handle) > slots_.size()) return nullptr;
        const Slot& slot = slots_[static_cast<std::size_t>(handle) - 1];
        return slot.type ? &slot : nullptr;
    }

    std::vector<Slot> slots_;
};
