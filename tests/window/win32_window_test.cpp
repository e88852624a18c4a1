// The Win32 window under Wine: geometry, style and title, the ignored close request, Escape through the
// message queue, activation clearing keys, and the WGL context of the OpenGL window (platform/gl).
#include "platform/win32/windows_include.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"
#include "platform/gl/gl_context.h"
#include "platform/window/window.h"

namespace {

constexpr const char* TEST_WINDOW_TITLE = "Tarnwick Application";

HWND HandleOf(Window& window) {
    return static_cast<HWND>(window.NativeHandle());
}

// lParam of a first key press (repeat count 1, previous state up) and of a release (bits 30, 31 set).
constexpr LPARAM PRESS_PARAM = 1;
constexpr LPARAM REPEAT_PARAM = 1 | (LPARAM{1} << 30);
constexpr LPARAM RELEASE_PARAM = 1 | (LPARAM{1} << 30) | (LPARAM{1} << 31);

struct GeometryCase {
    int width;
    int height;
};

class WindowGeometryTest : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(WindowGeometryTest, ClientAreaHasTheSizeAskedForAndIsCentredOnTheScreen) {
    const GeometryCase size = GetParam();
    auto window = OpenDesktopWindow(TEST_WINDOW_TITLE, size.width, size.height);
    const HWND hwnd = HandleOf(*window);

    RECT client{};
    ASSERT_TRUE(GetClientRect(hwnd, &client));
    EXPECT_EQ(client.right - client.left, size.width);
    EXPECT_EQ(client.bottom - client.top, size.height);

    // The client's top-left corner: half the screen minus half the client, halves truncated.
    POINT origin{0, 0};
    ASSERT_TRUE(ClientToScreen(hwnd, &origin));
    EXPECT_EQ(origin.x, GetSystemMetrics(SM_CXSCREEN) / 2 - size.width / 2);
    EXPECT_EQ(origin.y, GetSystemMetrics(SM_CYSCREEN) / 2 - size.height / 2);
}

INSTANTIATE_TEST_SUITE_P(Sizes, WindowGeometryTest,
                         ::testing::Values(GeometryCase{800, 600}, GeometryCase{640, 480},
                                           GeometryCase{321, 203}));

TEST(Win32Window, OnAMonitorOfAnotherDpiTheClientKeepsItsSizeWhereWindowsPutsTheWindow) {
    auto window = OpenDesktopWindow(TEST_WINDOW_TITLE, 800, 600);
    const HWND hwnd = HandleOf(*window);
    // WM_DPICHANGED as Windows sends it on a move to a 150 % monitor: the new DPI in both words of
    // wParam, the suggested window rectangle in lParam (its size Windows' guess, its place the one to take).
    RECT suggested{40, 30, 40 + 1230, 30 + 960};
    SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    RECT client{};
    ASSERT_TRUE(GetClientRect(hwnd, &client));
    EXPECT_EQ(client.right, 800);
    EXPECT_EQ(client.bottom, 600);
    RECT placed{};
    ASSERT_TRUE(GetWindowRect(hwnd, &placed));
    EXPECT_EQ(placed.left, 40);
    EXPECT_EQ(placed.top, 30);
}

TEST(Win32Window, HasCaptionSystemMenuAndMinimiseButOneFixedSize) {
    auto window = OpenDesktopWindow(TEST_WINDOW_TITLE, 800, 600);
    const auto style = static_cast<DWORD>(GetWindowLongW(HandleOf(*window), GWL_STYLE));
    EXPECT_EQ(style & WS_CAPTION, static_cast<DWORD>(WS_CAPTION));
    EXPECT_NE(style & WS_SYSMENU, 0u);
    EXPECT_NE(style & WS_MINIMIZEBOX, 0u);
    EXPECT_NE(style & WS_VISIBLE, 0u);
    EXPECT_EQ(style & WS_THICKFRAME, 0u) << "resizable";
    EXPECT_EQ(style & WS_MAXIMIZEBOX, 0u) << "maximisable";
    EXPECT_EQ(style & WS_POPUP, 0u);
    EXPECT_EQ(style & WS_CHILD, 0u);
}

// Minimised, the window shows nothing; restored, it shows again, and so does its OpenGL window.
TEST(Win32Window, AMinimisedWindowShowsNothingUntilRestored) {
    auto window = OpenDesktopWindow(TEST_WINDOW_TITLE, 800, 600);
    EXPECT_TRUE(window->Showing());
    ShowWindow(HandleOf(*window), SW_MINIMIZE);
    window->KeyDown(KEY_ESCAPE);
    EXPECT_FALSE(window->Showing());
    ShowWindow(HandleOf(*window), SW_RESTORE);
    window->KeyDown(KEY_ESCAPE);
    EXPECT_TRUE(window->Showing());

    auto gl = OpenGlWindow(TEST_WINDOW_TITLE, 800, 600);
    ShowWindow(HandleOf(*gl), SW_MINIMIZE);
    EXPECT_FALSE(gl->Showing());
    EXPECT_FALSE(gl->Gl().SurfaceShowing());
    ShowWindow(HandleOf(*gl), SW_RESTORE);
    EXPECT_TRUE(gl->Gl().SurfaceShowing());
}

struct TitleCase {
    const char* utf8;
    const wchar_t* expected;
};

class WindowTitleTest : public ::testing::TestWithParam<TitleCase> {};

TEST_P(WindowTitleTest, TitleIsTheCallersUtf8Text) {
    auto window = OpenDesktopWindow(GetParam().utf8, 800, 600);
    wchar_t title[64] = {};
    GetWindowTextW(HandleOf(*window), title, 64);
    EXPECT_EQ(std::wstring(title), std::wstring(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Titles, WindowTitleTest,
                         ::testing::Values(TitleCase{TEST_WINDOW_TITLE, L"Tarnwick Application"},
                                           TitleCase{"T\xC3\xA4rnwick \xE2\x82\xAC", L"T\u00E4rnwick \u20AC"},
                                           TitleCase{"", L""}));

class Win32WindowKeys : public ::testing::Test {
protected:
    // Under Wine the X server's focus events for a new window come in a little after it is shown, and
    // each brings a WM_ACTIVATEAPP that clears the keys. Let them all arrive before the test posts any.
    void SetUp() override {
        int quietDrains = 0;
        for (int i = 0; i < 400 && quietDrains < 10; ++i) {
            // The window of the test program before may still hold the X focus for a moment.
            if (GetForegroundWindow() != hwnd_) SetForegroundWindow(hwnd_);
            window_->KeyDown(KEY_ESCAPE);
            const bool settled =
                GetForegroundWindow() == hwnd_ && GetActiveWindow() == hwnd_ && GetFocus() == hwnd_;
            quietDrains = settled && !GetQueueStatus(QS_ALLINPUT) ? quietDrains + 1 : 0;
            Sleep(5);
        }
        ASSERT_EQ(GetForegroundWindow(), hwnd_) << "the window never became the foreground window";
    }

    std::unique_ptr<Window> window_ = OpenDesktopWindow(TEST_WINDOW_TITLE, 800, 600);
    HWND hwnd_ = HandleOf(*window_);

    void Post(UINT message, WPARAM wParam, LPARAM lParam) {
        ASSERT_TRUE(PostMessageW(hwnd_, message, wParam, lParam));
    }
};

TEST_F(Win32WindowKeys, CloseRequestsAreIgnored) {
    Post(WM_CLOSE, 0, 0);
    // Alt+F4 and the close button arrive as SC_CLOSE, which DefWindowProc turns into WM_CLOSE.
    Post(WM_SYSCOMMAND, SC_CLOSE, 0);
    window_->KeyDown(KEY_ESCAPE);
    EXPECT_TRUE(IsWindow(hwnd_));
    EXPECT_TRUE(IsWindowVisible(hwnd_));
}

TEST_F(Win32WindowKeys, EscapeIsDownFromItsKeyDownUntilItsKeyUp) {
    window_->KeyDown(KEY_ESCAPE);  // drains whatever opening the window queued
    EXPECT_FALSE(window_->KeyDown(KEY_ESCAPE));
    Post(WM_KEYDOWN, VK_ESCAPE, PRESS_PARAM);
    EXPECT_TRUE(window_->KeyDown(KEY_ESCAPE));
    EXPECT_TRUE(window_->KeyDown(KEY_ESCAPE)) << "held keys stay down between polls";
    Post(WM_KEYUP, VK_ESCAPE, RELEASE_PARAM);
    EXPECT_FALSE(window_->KeyDown(KEY_ESCAPE));
}

TEST_F(Win32WindowKeys, DownAndUpInOneDrainReadAsUp) {
    Post(WM_KEYDOWN, VK_ESCAPE, PRESS_PARAM);
    Post(WM_KEYUP, VK_ESCAPE, RELEASE_PARAM);
    EXPECT_FALSE(window_->KeyDown(KEY_ESCAPE));
}

TEST_F(Win32WindowKeys, OtherKeysDoNotTouchEscape) {
    Post(WM_KEYDOWN, 'A', PRESS_PARAM);
    EXPECT_FALSE(window_->KeyDown(KEY_ESCAPE));
    EXPECT_TRUE(window_->KeyDown('A'));
    EXPECT_FALSE(window_->KeyDown(-1));
    EXPECT_FALSE(window_->KeyDown(256));
}

struct ActivationCase {
    const char* name;
    WPARAM active;
};

class Win32WindowActivation : public Win32WindowKeys, public ::testing::WithParamInterface<ActivationCase> {};

TEST_P(Win32WindowActivation, ActivationChangeClearsHeldKeysAndRepeatsDoNotBringThemBack) {
    Post(WM_KEYDOWN, VK_ESCAPE, PRESS_PARAM);
    ASSERT_TRUE(window_->KeyDown(KEY_ESCAPE));
    Post(WM_ACTIVATEAPP, GetParam().active, 0);
    EXPECT_FALSE(window_->KeyDown(KEY_ESCAPE));
    // The key is still physically held: its auto-repeats carry bit 30 and change nothing.
    Post(WM_KEYDOWN, VK_ESCAPE, REPEAT_PARAM);
    EXPECT_FALSE(window_->KeyDown(KEY_ESCAPE));
    // A fresh press counts again.
    Post(WM_KEYDOWN, VK_ESCAPE, PRESS_PARAM);
    EXPECT_TRUE(window_->KeyDown(KEY_ESCAPE));
}

INSTANTIATE_TEST_SUITE_P(BothDirections, Win32WindowActivation,
                         ::testing::Values(ActivationCase{"Deactivated", FALSE},
                                           ActivationCase{"Activated", TRUE}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(Win32WindowKeys, SystemKeyMessagesCountLikeOthers) {
    Post(WM_SYSKEYDOWN, VK_ESCAPE, PRESS_PARAM | (LPARAM{1} << 29));
    EXPECT_TRUE(window_->KeyDown(KEY_ESCAPE));
    Post(WM_SYSKEYUP, VK_ESCAPE, RELEASE_PARAM | (LPARAM{1} << 29));
    EXPECT_FALSE(window_->KeyDown(KEY_ESCAPE));
}

// The path a person's key press takes: input injected into the system, delivered to the focused window.
TEST_F(Win32WindowKeys, InjectedEscapeReachesTheFocusedWindow) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = VK_ESCAPE;
    ASSERT_EQ(SendInput(1, &input, sizeof input), 1u);
    EXPECT_TRUE(window_->KeyDown(KEY_ESCAPE));
    input.ki.dwFlags = KEYEVENTF_KEYUP;
    ASSERT_EQ(SendInput(1, &input, sizeof input), 1u);
    EXPECT_FALSE(window_->KeyDown(KEY_ESCAPE));
}

TEST(Win32Window, DestructionRemovesTheWindowAndItsClass) {
    auto window = OpenGlWindow(TEST_WINDOW_TITLE, 800, 600);
    const HWND hwnd = HandleOf(*window);
    wchar_t className[128] = {};
    ASSERT_GT(GetClassNameW(hwnd, className, 128), 0);
    window.reset();
    EXPECT_FALSE(IsWindow(hwnd));
    WNDCLASSEXW info{};
    info.cbSize = sizeof info;
    EXPECT_FALSE(GetClassInfoExW(GetModuleHandleW(nullptr), className, &info));
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
}

TEST(Win32Window, PlainWindowMakesNoGlContext) {
    auto window = OpenDesktopWindow(TEST_WINDOW_TITLE, 800, 600);
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
}

class Win32GlWindow : public ::testing::Test {
protected:
    std::unique_ptr<GlWindow> window_ = OpenGlWindow(TEST_WINDOW_TITLE, 800, 600);
};

TEST_F(Win32GlWindow, ContextIsCurrentOnTheWindowWithoutDepthOrStencil) {
    ASSERT_NE(wglGetCurrentContext(), nullptr);
    EXPECT_EQ(WindowFromDC(wglGetCurrentDC()), HandleOf(*window_));

    PIXELFORMATDESCRIPTOR format{};
    const HDC dc = wglGetCurrentDC();
    ASSERT_NE(DescribePixelFormat(dc, GetPixelFormat(dc), sizeof format, &format), 0);
    EXPECT_NE(format.dwFlags & PFD_DOUBLEBUFFER, 0u);
    EXPECT_NE(format.dwFlags & PFD_DRAW_TO_WINDOW, 0u);
    EXPECT_NE(format.dwFlags & PFD_SUPPORT_OPENGL, 0u);
    EXPECT_GE(format.cRedBits + format.cGreenBits + format.cBlueBits, 24);

    GLint depthBits = -1, stencilBits = -1, viewport[4] = {};
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(depthBits, 0);
    EXPECT_EQ(stencilBits, 0);
    EXPECT_EQ(viewport[2], 800);
    EXPECT_EQ(viewport[3], 600);
}

TEST_F(Win32GlWindow, SwapIntervalIsZeroWhenTheDriverOffersTheExtension) {
    GlContext& gl = window_->Gl();
    if (!gl.HasExtension("WGL_EXT_swap_control")) GTEST_SKIP() << "WGL_EXT_swap_control not offered";
    using GetSwapIntervalFn = int(WINAPI*)();
    void* entry = gl.GetProcAddress("wglGetSwapIntervalEXT");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(reinterpret_cast<GetSwapIntervalFn>(entry)(), 0);
}

struct ExtensionCase {
    const char* name;
    bool listed;
};

class Win32GlExtensions : public Win32GlWindow, public ::testing::WithParamInterface<ExtensionCase> {};

// Wine's WGL offers WGL_ARB_extensions_string and WGL_EXT_swap_control, and every GL it sits on has
// GL_ARB_texture_non_power_of_two or GL 2; partial and empty names never match.
TEST_P(Win32GlExtensions, ListsWholeNamesOnly) {
    EXPECT_EQ(window_->Gl().HasExtension(GetParam().name), GetParam().listed) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Names, Win32GlExtensions,
                         ::testing::Values(ExtensionCase{"WGL_ARB_extensions_string", true},
                                           ExtensionCase{"WGL_EXT_swap_control", true},
                                           ExtensionCase{"GL_ARB_texture_non_power_of_two", true},
                                           ExtensionCase{"WGL_EXT_swap", false},
                                           ExtensionCase{"EXT_swap_control", false}, ExtensionCase{"", false},
                                           ExtensionCase{"GL_NO_such_extension", false}));

TEST_F(Win32GlWindow, ProcAddressesComeFromWglOrFromOpengl32) {
    GlContext& gl = window_->Gl();
    // GL 1.1 functions are exports of opengl32.dll, which wglGetProcAddress does not hand out.
    const HMODULE opengl32 = GetModuleHandleW(L"opengl32.dll");
    ASSERT_NE(opengl32, nullptr);
    EXPECT_EQ(gl.GetProcAddress("glClear"), reinterpret_cast<void*>(::GetProcAddress(opengl32, "glClear")));
    EXPECT_NE(gl.GetProcAddress("glBindTexture"), nullptr);
    // Newer entry points come only from the context.
    EXPECT_NE(gl.GetProcAddress("glGenBuffers"), nullptr);
    EXPECT_NE(gl.GetProcAddress("glActiveTexture"), nullptr);
    EXPECT_EQ(gl.GetProcAddress("glNoSuchFunctionAnywhere"), nullptr);
}

}  // namespace
