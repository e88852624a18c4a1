// spritebench-d3d11 as the program is, but for its device: the driver's result filter removes it at the
// first Present after pass 2's header reached the report (the program writes each line through to the
// disk), answering that Present with DXGI_ERROR_DEVICE_REMOVED and the device's reason with
// DXGI_ERROR_DEVICE_HUNG. For the fault row that checks what the program makes of a device removed
// mid-run (tests/e2e/fault_matrix.py).
#include "platform/windows/windows_include.h"
#include <dxgi.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "apps/run_program.h"
#include "platform/backend_table.h"
#include "platform/d3d11/d3d11_driver.h"
#include "platform/graphics_backend.h"

namespace {

bool Pass2Begun() {
    std::ifstream report(Backend(GraphicsDriver::Direct3D11).reportFile, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(report)), std::istreambuf_iterator<char>());
    return text.find("Test Two") != std::string::npos;
}

}  // namespace

GraphicsBackend OpenGraphicsBackend(GraphicsDriver driver, const char* title, int width, int height) {
    if (driver != GraphicsDriver::Direct3D11) ThrowBackendNotCarried(driver, GraphicsDriver::Direct3D11);
    GraphicsBackend backend;
    backend.window = OpenDesktopWindow(title, width, height);
    D3D11DriverOptions options;
    options.resultFilter = [removed = false](D3D11Call call, long result) mutable -> long {
        if (call == D3D11Call::Present && !removed) removed = Pass2Begun();
        if (!removed) return result;
        return call == D3D11Call::GetDeviceRemovedReason ? DXGI_ERROR_DEVICE_HUNG : DXGI_ERROR_DEVICE_REMOVED;
    };
    backend.driver = CreateDirect3D11Driver(*backend.window, std::move(options));
    return backend;
}

int main() {
    return RunProgram(GraphicsDriver::Direct3D11);
}
