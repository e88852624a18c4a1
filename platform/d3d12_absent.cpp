// Direct3D 12 outside Windows: the opener exists so that a program offering every back end links on
// any system, and says why there is none.
#include "platform/graphics_backend.h"
#include "platform/platform_error.h"

GraphicsBackend OpenDirect3D12Backend(const char* /*title*/, int /*width*/, int /*height*/) {
    throw PlatformError("Direct3D 12 exists only on Windows");
}
