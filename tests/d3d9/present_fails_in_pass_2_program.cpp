// spritebench-d3d9 as the program is, but for its device: the driver's result filter answers the first
// Present after pass 2's header reached the report (the program writes each line through to the disk)
// with D3DERR_DRIVERINTERNALERROR, a failure no Reset mends. For the fault row that checks what the
// program makes of it (tests/e2e/fault_matrix.py).
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "apps/run_program.h"
#include "platform/backend_table.h"
#include "platform/d3d9/d3d9_driver.h"
#include "platform/graphics_backend.h"

namespace {

constexpr long DRIVER_INTERNAL_ERROR = static_cast<long>(0x88760827);  // D3DERR_DRIVERINTERNALERROR

bool Pass2Begun() {
    std::ifstream report(Backend(GraphicsDriver::Direct3D9).reportFile, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(report)), std::istreambuf_iterator<char>());
    return text.find("Test Two") != std::string::npos;
}

}  // namespace

GraphicsBackend OpenGraphicsBackend(GraphicsDriver driver, const char* title, int width, int height) {
    if (driver != GraphicsDriver::Direct3D9) ThrowBackendNotCarried(driver, GraphicsDriver::Direct3D9);
    GraphicsBackend backend;
    backend.window = OpenDesktopWindow(title, width, height);
    DriverTestHooks hooks;
    hooks.resultFilter = [failed = false](DriverCall call, long result) mutable -> long {
        if (call == DriverCall::Present && !failed) failed = Pass2Begun();
        return failed && call == DriverCall::Present ? DRIVER_INTERNAL_ERROR : result;
    };
    backend.driver = CreateDirect3D9Driver(*backend.window, std::move(hooks));
    return backend;
}

int main() {
    return RunProgram(GraphicsDriver::Direct3D9);
}
