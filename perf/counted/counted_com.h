// What the counting Direct3D 11 and 12 share: COM objects whose table is their interface's in its C
// form (CINTERFACE, whose tables name every slot), filled by StubTable with one stub that counts the
// call as unserved and fails it, so that a file then serves, by name, only the calls its driver makes;
// the DXGI factory and adapter both drivers present through; and the counted driver on its window.
// Include it with CINTERFACE defined before any Windows header.
#pragma once

#ifndef CINTERFACE
#error "the counted objects are interfaces in their C form: define CINTERFACE before any Windows header"
#endif
#include "platform/windows/windows_include.h"
#include <dxgi1_2.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "perf/counted/counted_driver.h"
#include "platform/window/window.h"

namespace counted_com {

// The process's counts (one counted driver at a time): AddRef and Release of any object, the DXGI
// objects' calls below, and calls that no file serves.
inline std::int64_t referenceCalls = 0;
inline std::int64_t dxgiCalls = 0;
inline std::int64_t unservedCalls = 0;

// Any object: its interface's table first, as COM lays an interface out.
struct Counted {
    explicit Counted(const void* itsTable = nullptr, Counted* held = nullptr) : table(itsTable), next(held) {}
    const void* table;
    ULONG references = 1;
    std::vector<std::uint8_t> bytes;  // what Map hands out
    UINT rowPitch = 0;
    std::uint64_t value = 0;  // a fence's completed value, a swap chain's presents
    Counted* next;            // held: a device's DXGI device, an adapter's factory, ...
};

template <typename Interface>
Interface* As(Counted* object) {
    return reinterpret_cast<Interface*>(object);
}
template <typename Interface>
Counted& Of(Interface* object) {
    return *reinterpret_cast<Counted*>(object);
}

template <typename Interface>
ULONG STDMETHODCALLTYPE AddRef(Interface* self) {
    ++referenceCalls;
    return ++Of(self).references;
}

template <typename Interface>
ULONG STDMETHODCALLTYPE Release(Interface* self) {
    ++referenceCalls;
    Counted* object = &Of(self);
    const ULONG left = --object->references;
    if (left == 0) {
        if (object->next != nullptr) Release(As<IUnknown>(object->next));
        delete object;
    }
    return left;
}

// Hands out `object` as the interface asked for.
inline HRESULT Give(Counted* object, void** out) {
    AddRef(As<IUnknown>(object));
    *out = object;
    return S_OK;
}

// The one unserved stub, called through slots of every signature (one convention on x64): a call the
// driver is not expected to make.
inline HRESULT STDMETHODCALLTYPE Unserved() {
    ++unservedCalls;
    return E_NOTIMPL;
}

template <typename Interface>
using TableOf = std::remove_const_t<std::remove_pointer_t<decltype(Interface::lpVtbl)>>;

// Every slot of the interface's table unserved but reference counting and QueryInterface, which
// answers no interface (as unserved) unless the caller serves it.
template <typename Interface>
TableOf<Interface> StubTable() {
    using Table = TableOf<Interface>;
    using Slot = HRESULT(STDMETHODCALLTYPE*)();
    static_assert(sizeof(Table) % sizeof(Slot) == 0);
    Slot slots[sizeof(Table) / sizeof(Slot)];
    std::fill(std::begin(slots), std::end(slots), &Unserved);
    Table table;
    std::memcpy(&table, slots, sizeof table);
    table.AddRef = AddRef;
    table.Release = Release;
    table.QueryInterface = [](Interface*, REFIID, void** out) {
        *out = nullptr;
        ++unservedCalls;
        return E_NOINTERFACE;
    };
    return table;
}

// An object whose table is Interface's stub table with nothing more served (resources, views, states).
template <typename Interface>
Interface* NewPlain(Counted* into = nullptr) {
    static const TableOf<Interface> table = StubTable<Interface>();
    if (into == nullptr) into = new Counted();
    into->table = &table;
    return As<Interface>(into);
}

// A DXGI factory whose swap chains are NewSwapChain's. It offers no IDXGIFactory5, so the driver
// presents without asking to tear, as Wine does in effect.
template <IDXGISwapChain1* (*NewSwapChain)()>
Counted* NewDxgiFactory() {
    static const IDXGIFactory2Vtbl table = [] {
        IDXGIFactory2Vtbl t = StubTable<IDXGIFactory2>();
        t.QueryInterface = [](IDXGIFactory2*, REFIID, void** out) -> HRESULT {
            ++dxgiCalls;
            *out = nullptr;
            return E_NOINTERFACE;
        };
        t.CreateSwapChainForHwnd = [](IDXGIFactory2*, IUnknown*, HWND, const DXGI_SWAP_CHAIN_DESC1*,
                                      const DXGI_SWAP_CHAIN_FULLSCREEN_DESC*, IDXGIOutput*,
                                      IDXGISwapChain1** out) -> HRESULT {
            ++dxgiCalls;
            *out = NewSwapChain();
            return S_OK;
        };
        t.MakeWindowAssociation = [](IDXGIFactory2*, HWND, UINT) -> HRESULT {
            ++dxgiCalls;
            return S_OK;
        };
        return t;
    }();
    return new Counted(&table);
}

// A hardware adapter (a description, no software flag) whose parent is a NewDxgiFactory.
template <IDXGISwapChain1* (*NewSwapChain)()>
Counted* NewDxgiAdapter() {
    static const IDXGIAdapter1Vtbl table = [] {
        IDXGIAdapter1Vtbl t = StubTable<IDXGIAdapter1>();
        t.QueryInterface = [](IDXGIAdapter1* self, REFIID riid, void** out) -> HRESULT {
            ++dxgiCalls;
            *out = nullptr;
            return riid == IID_IDXGIAdapter1 ? Give(&Of(self), out) : E_NOINTERFACE;
        };
        t.GetParent = [](IDXGIAdapter1* self, REFIID riid, void** out) -> HRESULT {
            ++dxgiCalls;
            *out = nullptr;
            return riid == IID_IDXGIFactory2 ? Give(Of(self).next, out) : E_NOINTERFACE;
        };
        t.GetDesc1 = [](IDXGIAdapter1*, DXGI_ADAPTER_DESC1* description) -> HRESULT {
            ++dxgiCalls;
            *description = DXGI_ADAPTER_DESC1{};
            std::wcscpy(description->Description, L"counted calls, nothing drawn");
            return S_OK;
        };
        return t;
    }();
    return new Counted(&table, NewDxgiFactory<NewSwapChain>());
}

// A real driver made by `create` on a window of its own over the counted objects in `options`, of
// which the caller hands over one reference each: `drop` releases them once the driver holds its own.
// `totalCalls` counts the API's calls so far.
template <typename Options>
class CountedComDriver final : public CountedDriver {
public:
    using Create = std::unique_ptr<RenderDriver> (*)(Window& window, Options options);
    using Drop = void (*)(const Options& options);

    // The driver needs a window with a client area; the swap chain never presents on it.
    CountedComDriver(const char* title, std::int64_t (*totalCalls)(), Create create, const Options& options,
                     Drop drop)
        : totalCalls_(totalCalls), start_(totalCalls()), window_(OpenDesktopWindow(title, 800, 600)) {
        try {
            driver_ = create(*window_, options);
        } catch (...) {
            drop(options);
            throw;
        }
        drop(options);
    }
    RenderDriver& Driver() override { return *driver_; }
    std::int64_t ApiCalls() const override { return totalCalls_() - start_; }
    std::int64_t UnservedCalls() const override { return unservedCalls - unservedStart_; }

private:
    std::int64_t (*totalCalls_)();
    std::int64_t start_;
    std::int64_t unservedStart_ = unservedCalls;
    std::unique_ptr<Window> window_;
    // After the window, so it goes first.
    std::unique_ptr<RenderDriver> driver_;
};

}  // namespace counted_com
