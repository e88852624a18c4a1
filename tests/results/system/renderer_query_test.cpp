// QueryRendererInfo on the tests' X server (an Xvfb, whose OpenGL is Mesa's llvmpipe): natively over
// GLX, and in the Windows build under Wine over WGL and through Direct3D 9 (Wine's Direct3D runs on
// the same llvmpipe, under an adapter name Wine makes up).
#include <gtest/gtest.h>


#include <cstdlib>
#include <string>

#include "platform/platform_error.h"
#include "tests/support/version_text.h"
#include "results/system/renderer_query.h"

#ifdef _WIN32
#include "platform/win32/windows_include.h"
#include <d3d9.h>
#endif

namespace {

TEST(RendererQuery, OpenGLNamesTheRasteriserItDrawsWith) {
    const RendererInfo info = QueryRendererInfo(GraphicsDriver::OpenGL);
    EXPECT_EQ(info.api, "OpenGL");
    EXPECT_FALSE(info.vendor.empty());
    EXPECT_NE(info.renderer.find("llvmpipe"), std::string::npos) << info.renderer;
    EXPECT_TRUE(LooksLikeVersion(info.version, 2, false)) << info.version;
    // Ids and a driver file are Direct3D's alone.
    EXPECT_EQ(info.driver, "");
    EXPECT_EQ(info.vendorId, 0u);
    EXPECT_EQ(info.deviceId, 0u);
    // Read back from the window system: Xvfb's GLX lists neither swap-control extension.
    const std::string prefix = "swap interval ";
    ASSERT_EQ(info.presentation.rfind(prefix, 0), 0u) << info.presentation;
    const std::string value = info.presentation.substr(prefix.size());
    EXPECT_TRUE(value == "not readable" ||
                (!value.empty() && value.find_first_not_of("-0123456789") == std::string::npos))
        << info.presentation;

    // The window and context went away cleanly: a second query finds the same renderer.
    const RendererInfo again = QueryRendererInfo(GraphicsDriver::OpenGL);
    EXPECT_EQ(again.renderer, info.renderer);
    EXPECT_EQ(again.version, info.version);
}

#ifdef _WIN32
TEST(RendererQuery, Direct3D9NamesTheDefaultAdapter) {
    const RendererInfo info = QueryRendererInfo(GraphicsDriver::Direct3D9);
    EXPECT_EQ(info.api, "Direct3D 9");
    EXPECT_FALSE(info.renderer.empty());
    EXPECT_FALSE(info.driver.empty());
    EXPECT_NE(info.vendorId, 0u);
    EXPECT_EQ(info.vendor, "");

    // The same adapter asked directly, and its driver version put together from the two halves here.
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DADAPTER_IDENTIFIER9 identifier{};
    const HRESULT result = d3d->GetAdapterIdentifier(D3DADAPTER_DEFAULT, 0, &identifier);
    d3d->Release();
    ASSERT_TRUE(SUCCEEDED(result));
    EXPECT_EQ(info.vendorId, identifier.VendorId);
    EXPECT_EQ(info.deviceId, identifier.DeviceId);
    const auto high = static_cast<DWORD>(identifier.DriverVersion.HighPart);
    const auto low = identifier.DriverVersion.LowPart;
    EXPECT_TRUE(LooksLikeVersion(info.version, 4, true)) << info.version;
    EXPECT_EQ(info.version, std::to_string(HIWORD(high)) + "." + std::to_string(LOWORD(high)) + "." +
                                std::to_string(HIWORD(low)) + "." + std::to_string(LOWORD(low)));
}
#else
TEST(RendererQuery, FailuresNameWhatIsMissing) {
    try {
        QueryRendererInfo(GraphicsDriver::Direct3D9);
        ADD_FAILURE() << "Direct3D 9 answered on Linux";
    } catch (const PlatformError& error) {
        EXPECT_NE(std::string(error.what()).find("Direct3D 9"), std::string::npos) << error.what();
    }

    // A display nobody serves.
    const char* display = std::getenv("DISPLAY");
    const std::string saved = display != nullptr ? display : "";
    setenv("DISPLAY", ":4093", 1);
    try {
        QueryRendererInfo(GraphicsDriver::OpenGL);
        ADD_FAILURE() << "OpenGL answered without an X server";
    } catch (const PlatformError& error) {
        EXPECT_NE(std::string(error.what()).find(":4093"), std::string::npos) << error.what();
    }
    if (display != nullptr)
        setenv("DISPLAY", saved.c_str(), 1);
    else
        unsetenv("DISPLAY");
}
#endif

}  // namespace
