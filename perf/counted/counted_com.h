// What the counting Direct3D 11 and 12 share: COM objects whose table is their interface's in its C
// form (CINTERFACE, whose tables name every slot), filled by StubTable with one stub that counts the
// call as unserved and fails it, so that a file then serves, by name, only the calls its driver makes.
// Include it after the interfaces' headers, with CINTERFACE defined before any Windows header.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <type_traits>
#include <vector>

namespace counted_com {

// The process's counts (one counted driver at a time): AddRef and Release of any object, and calls
// that no file serves.
inline std::int64_t referenceCalls = 0;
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

}  // namespace counted_com
