// spritebench-d3d12 as the program is, but for its device: the driver's result filter removes it at the
// first Present after pass 2's header reached the report (the program writes each line through to the
// disk), answering that Present with DXGI_ERROR_DEVICE_REMOVED. For the fault row that checks what the
// program makes of a device removed mid-run (tests/e2e/fault_matrix.py).
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "apps/run_program.h"
#include "platform/backend_table.h"
#include "platform/d3d12/d3d12_driver.h"
#include "platform/graphics_backend.h"

namespace {

constexpr long kDeviceRemoved = static_cast<long>(0x887A0005);  // DXGI_ERROR_DEVICE_REMOVED

bool Pass2Begun() {
    std::ifstream report(Backend(GraphicsDriver::Direct3D12).reportFile, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(report)), std::istreambuf_iterator<char>());
    return text.find("Test Two") != std::string::npos;
}

}  // namespace

GraphicsBackend OpenGraphicsBackend(GraphicsDriver driver, const char* title, int width, int height) {
    if (driver != GraphicsDriver::Direct3D12) ThrowBackendNotCarried(driver, GraphicsDriver::Direct3D12);
    GraphicsBackend backend;
    backend.window = OpenDesktopWindow(title, width, height);
    D3D12DriverOptions options;
    options.resultFilter = [removed = false](D3D12Call call, long result) mutable -> long {
        if (call == D3D12Call::Present && !removed) removed = Pass2Begun();
        return removed && call == D3D12Call::Present ? kDeviceRemoved : result;
    };
    backend.driver = CreateDirect3D12Driver(*backend.window, std::move(options));
    return backend;
}

int main() {
    return RunProgram(GraphicsDriver::Direct3D12);
}
