// An owning pointer to a COM interface (IDirect3DDevice9, ID3D11Device, IDXGIFactory, ...): it holds
// one reference and releases it when it goes or is given another object. Move-only, so a reference
// is never released twice or forgotten. Needs only the interface's Release, so a header may declare
// a member of an interface it names by a forward declaration, as long as the owner's destructor is
// defined where the interface is complete.
#pragma once

#include <utility>

template <typename T>
class ComPtr {
public:
    ComPtr() = default;
    // Takes over one reference the caller holds.
    explicit ComPtr(T* object) : object_(object) {}
    ~ComPtr() { Reset(); }
    ComPtr(ComPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    ComPtr& operator=(ComPtr&& other) noexcept {
        Reset(std::exchange(other.object_, nullptr));
        return *this;
    }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;

    T* Get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }

    // Releases the reference held and takes over `object`'s (none for nullptr).
    void Reset(T* object = nullptr) {
        T* previous = std::exchange(object_, object);
        if (previous != nullptr) previous->Release();
    }
    // Hands the reference held to the caller, keeping none.
    T* Detach() { return std::exchange(object_, nullptr); }
    // Releases the reference held and hands out the slot for a call that returns a new reference:
    // device->CreateTexture(..., texture.Put(), ...).
    T** Put() {
        Reset();
        return &object_;
    }

private:
    T* object_ = nullptr;
};
