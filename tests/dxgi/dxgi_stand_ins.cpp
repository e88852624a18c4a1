// Stand-in DXGI objects for the adapter-order tests: their interfaces in C form, each slot served by
// name, any other call a test failure.
#define CINTERFACE
#include "platform/win32/windows_include.h"
#include <dxgi1_6.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

#include "tests/dxgi/dxgi_stand_ins.h"

namespace {

// Builds COM objects by hand: each begins with a pointer to a function table, so calls through the
// C++ interfaces land in the lambdas below. AllUnserved first fills a table with a slot that fails
// the test, then the two constant tables replace the slots they serve. A factory reaches the
// orders and the preference log through its pointer to StandInDxgi, while an adapter carries its
// own facts and a pointer to the factory. The table pointer has to stay the first member of both
// structs, since an interface pointer is the struct's own address.
struct StandInAdapter {
    const IDXGIAdapter1Vtbl* table;
    StandInAdapterFacts facts;
    void* parent;
};

struct StandInFactory {
    const IDXGIFactory6Vtbl* table;
    StandInDxgi* state;
};

// Only for factory pointers: an adapter has its facts where the factory has its state.
StandInDxgi& StateOf(void* self) {
    return *static_cast<StandInFactory*>(self)->state;
}

// One function fills slots of many signatures, so it reads no arguments. The caller gets E_NOTIMPL
// besides the recorded failure.
HRESULT STDMETHODCALLTYPE Unserved() {
    ADD_FAILURE() << "a DXGI call the adapter choice does not make";
    return E_NOTIMPL;
}

template <typename Table>
Table AllUnserved() {
    using Slot = HRESULT(STDMETHODCALLTYPE*)();
    // A table is nothing but function pointers, so its size gives the slot count:
    // IDXGIAdapter1Vtbl has 11, which is 88 / 8 in a 64-bit build.
    Slot slots[sizeof(Table) / sizeof(Slot)];
    std::fill(std::begin(slots), std::end(slots), &Unserved);
    Table table;
    std::memcpy(&table, slots, sizeof table);
    // Lifetimes are the test's: the stand-ins live on its stack.
    table.AddRef = [](auto*) -> ULONG { return 1; };
    table.Release = [](auto*) -> ULONG { return 1; };
    return table;
}

// Translates a position in an order into an adapter. With the order {0, 2, 1}, index 1 gives
// adapters[2], and index 3 gives null with DXGI_ERROR_NOT_FOUND, which is how an enumeration ends.
HRESULT Give(StandInDxgi& state, const std::vector<int>& order, UINT index, void** out) {
    *out = index < order.size() ? state.adapters[static_cast<std::size_t>(order[index])] : nullptr;
    return *out != nullptr ? S_OK : DXGI_ERROR_NOT_FOUND;
}

const IDXGIAdapter1Vtbl ADAPTER_TABLE = [] {
    auto t = AllUnserved<IDXGIAdapter1Vtbl>();
    t.QueryInterface = [](IDXGIAdapter1* self, REFIID, void** out) -> HRESULT {
        *out = self;
        return S_OK;
    };
    // Leads from any adapter back to the one factory, whichever interface is asked for.
    t.GetParent = [](IDXGIAdapter1* self, REFIID, void** out) -> HRESULT {
        *out = reinterpret_cast<StandInAdapter*>(self)->parent;
        return S_OK;
    };
    t.GetDesc1 = [](IDXGIAdapter1* self, DXGI_ADAPTER_DESC1* description) -> HRESULT {
        const StandInAdapterFacts& facts = reinterpret_cast<StandInAdapter*>(self)->facts;
        *description = DXGI_ADAPTER_DESC1{};
        std::wcscpy(description->Description, facts.name);
        // The same for every adapter, so tests have to tell them apart by name, software flag or
        // LUID.
        description->VendorId = 0x10DE;
        description->Flags = facts.software ? UINT{DXGI_ADAPTER_FLAG_SOFTWARE} : UINT{0};
        description->AdapterLuid.LowPart = facts.luidLow;
        description->AdapterLuid.HighPart = facts.luidHigh;
        return S_OK;
    };
    return t;
}();

const IDXGIFactory6Vtbl FACTORY_TABLE = [] {
    auto t = AllUnserved<IDXGIFactory6Vtbl>();
    t.QueryInterface = [](IDXGIFactory6* self, REFIID riid, void** out) -> HRESULT {
        *out = nullptr;
        if (IsEqualGUID(riid, IID_IDXGIFactory6) && !StateOf(self).offersFactory6) return E_NOINTERFACE;
        // Refused in every case. IDXGIFactory7 has methods past the end of this table, so handing
        // out self for it would let a caller jump beyond the last slot.
        if (IsEqualGUID(riid, IID_IDXGIFactory5) || IsEqualGUID(riid, IID_IDXGIFactory7))
            return E_NOINTERFACE;
        *out = self;
        return S_OK;
    };
    t.EnumAdapters1 = [](IDXGIFactory6* self, UINT index, IDXGIAdapter1** out) -> HRESULT {
        return Give(StateOf(self), StateOf(self).displayOrder, index, reinterpret_cast<void**>(out));
    };
    t.EnumAdapterByGpuPreference = [](IDXGIFactory6* self, UINT index, DXGI_GPU_PREFERENCE preference, REFIID,
                                      void** out) -> HRESULT {
        // Logged before the lookup, so the question that runs off the end of the list counts too.
        StateOf(self).preferencesAsked.push_back(static_cast<int>(preference));
        return Give(StateOf(self), StateOf(self).performanceOrder, index, out);
    };
    return t;
}();

}  // namespace

StandInDxgi::StandInDxgi(bool factory6, const std::vector<StandInAdapterFacts>& facts,
                         std::vector<int> display, std::vector<int> performance)
    : offersFactory6(factory6), displayOrder(std::move(display)), performanceOrder(std::move(performance)) {
    // The factory keeps this address, so the object must not move; the deleted copy operations see
    // to that. It is made first because each adapter stores it as parent.
    factory = new StandInFactory{&FACTORY_TABLE, this};
    for (const StandInAdapterFacts& f : facts)
        adapters.push_back(new StandInAdapter{&ADAPTER_TABLE, f, factory});
}

StandInDxgi::~StandInDxgi() {
    // Cast back to the real type, as deleting through a void pointer is undefined.
    for (void* adapter : adapters) delete static_cast<StandInAdapter*>(adapter);
    delete static_cast<StandInFactory*>(factory);
}
