// The application manifest every program carries (platform/win32/spritebench.manifest), as Windows'
// own API reports it to a process that carries it. Wine 8 makes every process per-monitor aware
// (GetThreadDpiAwarenessContext answers per-monitor with a manifest or without), so the manifest's
// settings are read back from the process's activation context, where Windows takes them from when
// it starts the program; the awareness and the window are checked beside them.
#include "platform/win32/windows_include.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/window/window.h"

namespace {

// QueryActCtxSettingsW on the process's default activation context; empty when it has no such
// setting (ERROR_SXS_KEY_NOT_FOUND, as for a program without a manifest).
std::wstring ManifestSetting(const wchar_t* settingsNamespace, const wchar_t* name) {
    wchar_t value[128] = {};
    SIZE_T written = 0;
    if (!QueryActCtxSettingsW(0, nullptr, settingsNamespace, name, value, std::size(value), &written))
        return {};
    return value;
}

TEST(ProgramManifest, AsksWindowsForPerMonitorV2DpiAwareness) {
    EXPECT_EQ(ManifestSetting(L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"dpiAwareness"),
              L"PerMonitorV2, PerMonitor");
    EXPECT_EQ(ManifestSetting(L"http://schemas.microsoft.com/SMI/2005/WindowsSettings", L"dpiAware"),
              L"true/pm");
    // GetAwarenessFromDpiAwarenessContext: DPI_AWARENESS_PER_MONITOR_AWARE is 2 (Microsoft Learn).
    EXPECT_EQ(static_cast<int>(GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext())), 2);
}

TEST(ProgramManifest, TheBenchmarkWindowIsPerMonitorAwareAndKeepsItsClientSize) {
    const std::unique_ptr<Window> window = OpenDesktopWindow("dpi", 800, 600);
    const auto hwnd = static_cast<HWND>(window->NativeHandle());
    EXPECT_EQ(static_cast<int>(GetAwarenessFromDpiAwarenessContext(GetWindowDpiAwarenessContext(hwnd))), 2);
    RECT client{};
    ASSERT_TRUE(GetClientRect(hwnd, &client));
    EXPECT_EQ(client.right, 800);
    EXPECT_EQ(client.bottom, 600);
}

}  // namespace
