// spritebench-d3d11 or spritebench-d3d12 (SPRITEBENCH_REMOVED_API 11 or 12) as the program is, but for
// its device: the driver's result filter removes it at the first Present after pass 2's header reached
// the report (the program writes each line through to the disk), answering that Present with
// DXGI_ERROR_DEVICE_REMOVED. Direct3D 11 answers every call after it so too and gives the device's
// reason as DXGI_ERROR_DEVICE_HUNG. For the fault row that checks what the program makes of a device
// removed mid-run (tests/e2e/fault_matrix.py).
#include "platform/win32/windows_include.h"
#include <dxgi.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

#include "apps/run_program.h"
#include "platform/backend_table.h"
#include "platform/graphics_backend.h"

#if SPRITEBENCH_REMOVED_API == 11
#include "platform/d3d11/d3d11_driver.h"
#elif SPRITEBENCH_REMOVED_API == 12
#include "platform/d3d12/d3d12_driver.h"
#else
#error "SPRITEBENCH_REMOVED_API is 11 or 12"
#endif

namespace {

#if SPRITEBENCH_REMOVED_API == 11
constexpr GraphicsDriver REMOVED_DRIVER = GraphicsDriver::Direct3D11;
long AfterRemoval(DriverCall call, long /*result*/) {
    return call == DriverCall::GetDeviceRemovedReason ? DXGI_ERROR_DEVICE_HUNG : DXGI_ERROR_DEVICE_REMOVED;
}
std::unique_ptr<RenderDriver> CreateDriver(Window& window, DriverTestHooks hooks) {
    return CreateDirect3D11Driver(window, std::move(hooks));
}
#else
constexpr GraphicsDriver REMOVED_DRIVER = GraphicsDriver::Direct3D12;
long AfterRemoval(DriverCall call, long result) {
    return call == DriverCall::Present ? static_cast<long>(DXGI_ERROR_DEVICE_REMOVED) : result;
}
std::unique_ptr<RenderDriver> CreateDriver(Window& window, DriverTestHooks hooks) {
    return CreateDirect3D12Driver(window, std::move(hooks));
}
#endif

bool Pass2Begun() {
    std::ifstream report(Backend(REMOVED_DRIVER).reportFile, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(report)), std::istreambuf_iterator<char>());
    return text.find("Test Two") != std::string::npos;
}

}  // namespace

GraphicsBackend OpenGraphicsBackend(GraphicsDriver driver, const char* title, int width, int height) {
    if (driver != REMOVED_DRIVER) ThrowBackendNotCarried(driver, REMOVED_DRIVER);
    GraphicsBackend backend;
    backend.window = OpenDesktopWindow(title, width, height);
    DriverTestHooks hooks;
    hooks.resultFilter = [removed = false](DriverCall call, long result) mutable -> long {
        if (call == DriverCall::Present && !removed) removed = Pass2Begun();
        return removed ? AfterRemoval(call, result) : result;
    };
    backend.driver = CreateDriver(*backend.window, std::move(hooks));
    return backend;
}

int main() {
    return RunProgram(REMOVED_DRIVER);
}
