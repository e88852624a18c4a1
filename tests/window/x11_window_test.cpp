// The X11 window as the X server and a second client see it: size, title, position, fixed-size
// hints, the delete protocol, and Escape pressed through the server (XTest) with auto-repeat and
// focus changes; failures to open and the loss of the connection.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/window/x11_include.h"

// XTest.h names X's Window type as well; see x11_include.h.
#define Window X11WindowId
#include <X11/extensions/XTest.h>
#undef Window

#include "platform/gl/gl_api.h"
#include "platform/platform.h"
#include "platform/platform_error.h"
#include "platform/gl/gl_context.h"
#include "platform/gl/gl_driver.h"
#include "platform/window/window.h"

namespace {

constexpr const char* TEST_WINDOW_TITLE = "spritebench window tests";
constexpr int WIDTH = 800;
constexpr int HEIGHT = 600;

// Waits for something another client causes; false when it has not happened within five seconds.
bool WaitUntil(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return condition();
}

int observerLastError = Success;
int RecordObserverError(Display*, XErrorEvent* event) {
    observerLastError = event->error_code;
    return 0;
}

class X11WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        observer_ = XOpenDisplay(nullptr);
        ASSERT_NE(observer_, nullptr) << "these tests need an X display (DISPLAY)";
        int event = 0, error = 0, major = 0, minor = 0;
        ASSERT_TRUE(XTestQueryExtension(observer_, &event, &error, &major, &minor))
            << "the X server has no XTest";
        window_ = OpenGlWindow(TEST_WINDOW_TITLE, WIDTH, HEIGHT);
        id_ = static_cast<X11WindowId>(reinterpret_cast<std::uintptr_t>(window_->NativeHandle()));
        escape_ = XKeysymToKeycode(observer_, XK_Escape);
    }

    void TearDown() override {
        if (observer_ != nullptr) {
            // Leave no key held for the next test.
            XTestFakeKeyEvent(observer_, escape_, False, CurrentTime);
            XTestFakeKeyEvent(observer_, XKeysymToKeycode(observer_, XK_a), False, CurrentTime);
            XSync(observer_, False);
        }
        window_.reset();
        if (other_ != 0) XDestroyWindow(observer_, other_);
        if (observer_ != nullptr) XCloseDisplay(observer_);
    }

    void Focus(X11WindowId window) {
        XSetInputFocus(observer_, window, RevertToParent, CurrentTime);
        XSync(observer_, False);
    }

    void Key(unsigned keycode, bool down) {
        XTestFakeKeyEvent(observer_, keycode, down ? True : False, CurrentTime);
        XSync(observer_, False);
    }

    bool EscapeDown() { return window_->KeyDown(KEY_ESCAPE); }

    // Another top-level window of another client, mapped and ready to take the focus.
    X11WindowId OpenOtherWindow() {
        other_ = XCreateSimpleWindow(observer_, DefaultRootWindow(observer_), 0, 0, 50, 50, 0, 0, 0);
        XMapWindow(observer_, other_);
        XSync(observer_, False);
        EXPECT_TRUE(WaitUntil([&] {
            XWindowAttributes attributes;
            return XGetWindowAttributes(observer_, other_, &attributes) && attributes.map_state == IsViewable;
        }));
        return other_;
    }

    std::string StringProperty(const char* name, const char* type) {
        const Atom property = XInternAtom(observer_, name, False);
        const Atom wanted = XInternAtom(observer_, type, False);
        Atom actualType = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::string value;
        if (XGetWindowProperty(observer_, id_, property, 0, 1024, False, wanted, &actualType, &format, &count,
                               &after, &data) == Success &&
            actualType == wanted && format == 8 && data != nullptr) {
            value.assign(reinterpret_cast<const char*>(data), count);
        }
        if (data != nullptr) XFree(data);
        return value;
    }

    Display* observer_ = nullptr;
    std::unique_ptr<GlWindow> window_;
    X11WindowId id_ = 0;
    X11WindowId other_ = 0;
    unsigned escape_ = 0;
};

TEST_F(X11WindowTest, ClientAreaIsTheRequestedSize) {
    X11WindowId root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    ASSERT_TRUE(XGetGeometry(observer_, id_, &root, &x, &y, &width, &height, &border, &depth));
    EXPECT_EQ(width, 800u);
    EXPECT_EQ(height, 600u);
    EXPECT_EQ(border, 0u);
}

// A surface on the window (Vulkan's) needs the connection the window listens on: the one that selected
// the window's key events, which another client's connection has not.
TEST_F(X11WindowTest, NativeDisplayIsTheConnectionTheWindowListensOn) {
    auto* display = static_cast<Display*>(window_->NativeDisplay());
    ASSERT_NE(display, nullptr);
    XWindowAttributes own{};
    ASSERT_TRUE(XGetWindowAttributes(display, id_, &own));
    EXPECT_EQ(own.width, WIDTH);
    EXPECT_NE(own.your_event_mask & KeyPressMask, 0);
    XWindowAttributes observed{};
    ASSERT_TRUE(XGetWindowAttributes(observer_, id_, &observed));
    EXPECT_EQ(observed.your_event_mask, 0);
}

TEST_F(X11WindowTest, TitleIsInWmNameAndNetWmName) {
    char* name = nullptr;
    ASSERT_TRUE(XFetchName(observer_, id_, &name));
    EXPECT_STREQ(name, TEST_WINDOW_TITLE);
    XFree(name);
    EXPECT_EQ(StringProperty("_NET_WM_NAME", "UTF8_STRING"), TEST_WINDOW_TITLE);
}

TEST_F(X11WindowTest, ClientAreaIsCentredOnTheScreen) {
    const int screenWidth = DisplayWidth(observer_, DefaultScreen(observer_));
    const int screenHeight = DisplayHeight(observer_, DefaultScreen(observer_));
    int left = 0, top = 0;
    X11WindowId child = 0;
    ASSERT_TRUE(
        XTranslateCoordinates(observer_, id_, DefaultRootWindow(observer_), 0, 0, &left, &top, &child));
    // left = screen width / 2 - 400, top = screen height / 2 - 300, halves truncated: on the
    // 1024 x 768 test screen (112, 84).
    EXPECT_EQ(left, screenWidth / 2 - 400);
    EXPECT_EQ(top, screenHeight / 2 - 300);
    if (screenWidth == 1024 && screenHeight == 768) {
        EXPECT_EQ(left, 112);
        EXPECT_EQ(top, 84);
    }
}

TEST_F(X11WindowTest, SizeHintsFixTheSizeAndNameThePosition) {
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(observer_, id_, &hints, &supplied));
    EXPECT_TRUE(hints.flags & PMinSize);
    EXPECT_TRUE(hints.flags & PMaxSize);
    EXPECT_TRUE(hints.flags & USPosition);
    EXPECT_TRUE(hints.flags & PPosition);
    EXPECT_EQ(hints.min_width, 800);
    EXPECT_EQ(hints.max_width, 800);
    EXPECT_EQ(hints.min_height, 600);
    EXPECT_EQ(hints.max_height, 600);
}

TEST_F(X11WindowTest, MotifHintsOfferCloseAndMinimiseButNotMaximiseOrResize) {
    const Atom motif = XInternAtom(observer_, "_MOTIF_WM_HINTS", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    ASSERT_EQ(
        XGetWindowProperty(observer_, id_, motif, 0, 5, False, motif, &type, &format, &count, &after, &data),
        Success);
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(format, 32);
    ASSERT_EQ(count, 5u);
    const long* hints = reinterpret_cast<const long*>(data);
    // Motif bits: functions 2 resize, 4 move, 8 minimise, 16 maximise, 32 close; decorations
    // 2 border, 4 resize handles, 8 title, 16 menu, 32 minimise, 64 maximise.
    const long flags = hints[0], functions = hints[1], decorations = hints[2];
    XFree(data);
    EXPECT_EQ(flags & 3, 3);
    EXPECT_EQ(functions & (8 | 32), 8 | 32);
    EXPECT_EQ(functions & (1 | 2 | 16), 0);
    EXPECT_EQ(decorations & (8 | 16 | 32), 8 | 16 | 32);
    EXPECT_EQ(decorations & (1 | 4 | 64), 0);
}

TEST_F(X11WindowTest, DeleteRequestIsAcceptedAndChangesNothing) {
    const Atom deleteWindow = XInternAtom(observer_, "WM_DELETE_WINDOW", False);
    Atom* protocols = nullptr;
    int count = 0;
    ASSERT_TRUE(XGetWMProtocols(observer_, id_, &protocols, &count));
    bool listed = false;
    for (int i = 0; i < count; ++i) listed = listed || protocols[i] == deleteWindow;
    XFree(protocols);
    EXPECT_TRUE(listed);

    // What a window manager sends for the close button or Alt+F4.
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = id_;
    message.xclient.message_type = XInternAtom(observer_, "WM_PROTOCOLS", False);
    message.xclient.format = 32;
    message.xclient.data.l[0] = static_cast<long>(deleteWindow);
    message.xclient.data.l[1] = CurrentTime;
    XSendEvent(observer_, id_, False, NoEventMask, &message);
    XSync(observer_, False);
    // A key sent after it arrives after it: once the key reads as down, the message has been handled.
    Focus(id_);
    Key(escape_, true);
    ASSERT_TRUE(WaitUntil([&] { return EscapeDown(); }));

    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(observer_, id_, &attributes));
    EXPECT_EQ(attributes.map_state, IsViewable);
    Key(escape_, false);
    EXPECT_TRUE(WaitUntil([&] { return !EscapeDown(); }));
}

TEST_F(X11WindowTest, EscapeIsDownFromItsPressToItsRelease) {
    Focus(id_);
    EXPECT_FALSE(EscapeDown());
    Key(escape_, true);
    ASSERT_TRUE(WaitUntil([&] { return EscapeDown(); }));
    // Still down on later polls while held.
    for (int poll = 0; poll < 5; ++poll) EXPECT_TRUE(EscapeDown());
    Key(escape_, false);
    EXPECT_TRUE(WaitUntil([&] { return !EscapeDown(); }));
    EXPECT_FALSE(window_->KeyDown(KEY_ESCAPE + 1));
    EXPECT_FALSE(window_->KeyDown(-1));
    EXPECT_FALSE(window_->KeyDown(100000));
}

TEST_F(X11WindowTest, RepeatedPressesWithoutReleaseKeepEscapeDown) {
    Focus(id_);
    Key(escape_, true);
    ASSERT_TRUE(WaitUntil([&] { return EscapeDown(); }));
    // Auto-repeat: more presses, no release in between.
    for (int repeat = 0; repeat < 3; ++repeat) {
        Key(escape_, true);
        EXPECT_TRUE(EscapeDown());
    }
    // A later key proves the repeats have all been read.
    const unsigned a = XKeysymToKeycode(observer_, XK_a);
    Key(a, true);
    ASSERT_TRUE(WaitUntil([&] { return window_->KeyDown('A'); }));
    EXPECT_TRUE(EscapeDown());
    Key(a, false);
    Key(escape_, false);
    EXPECT_TRUE(WaitUntil([&] { return !EscapeDown(); }));
}

TEST_F(X11WindowTest, FocusMovingToAnotherWindowClearsHeldKeys) {
    Focus(id_);
    Key(escape_, true);
    ASSERT_TRUE(WaitUntil([&] { return EscapeDown(); }));
    // The key stays physically held while another program's window takes the focus.
    Focus(OpenOtherWindow());
    EXPECT_TRUE(WaitUntil([&] { return !EscapeDown(); }));
    // Coming back with the key still held does not bring it back either.
    Focus(id_);
    const unsigned a = XKeysymToKeycode(observer_, XK_a);
    Key(a, true);
    ASSERT_TRUE(WaitUntil([&] { return window_->KeyDown('A'); }));
    EXPECT_FALSE(EscapeDown());
}

TEST_F(X11WindowTest, AKeyboardGrabIsNotALossOfFocus) {
    Focus(id_);
    Key(escape_, true);
    ASSERT_TRUE(WaitUntil([&] { return EscapeDown(); }));
    // A grab by another client (a window manager's switcher, a menu) sends focus events with the
    // grab modes; they leave the held key alone.
    const X11WindowId other = OpenOtherWindow();
    ASSERT_EQ(XGrabKeyboard(observer_, other, False, GrabModeAsync, GrabModeAsync, CurrentTime), GrabSuccess);
    XSync(observer_, False);
    XUngrabKeyboard(observer_, CurrentTime);
    XSync(observer_, False);
    const unsigned a = XKeysymToKeycode(observer_, XK_a);
    Key(a, true);
    ASSERT_TRUE(WaitUntil([&] { return window_->KeyDown('A'); }));
    EXPECT_TRUE(EscapeDown());
}

TEST_F(X11WindowTest, GlContextAnswersForEntryPointsAndExtensions) {
    GlContext* gl = &window_->Gl();
    EXPECT_NE(gl->GetProcAddress("glClear"), nullptr);
    // The first word of GL's own extension list, read here without the code under test.
    const char* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    ASSERT_NE(list, nullptr);
    const std::string first(list, std::strcspn(list, " "));
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(gl->HasExtension(first.c_str()));
    EXPECT_FALSE(gl->HasExtension(first.substr(0, first.size() - 1).c_str()));
    EXPECT_FALSE(gl->HasExtension("GL_SPRITEBENCH_no_such_extension"));
    gl->SwapBuffers();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Unmapped by another client, as a window manager minimises it: from the next drain on the window says
// it shows nothing, and so does the OpenGL driver of the frame presented then, until it is mapped again.
TEST_F(X11WindowTest, AnUnmappedWindowShowsNothingUntilItIsMappedAgain) {
    const std::unique_ptr<RenderDriver> driver = CreateOpenGLDriver(window_->Gl());
    auto presented = [&] {
        window_->KeyDown(KEY_ESCAPE);
        driver->Clear();
        driver->Present();
        return driver->LastPresentShown();
    };
    EXPECT_TRUE(window_->Showing());
    EXPECT_TRUE(presented());
    XUnmapWindow(observer_, id_);
    XSync(observer_, False);
    EXPECT_TRUE(WaitUntil([&] { return !presented(); }));
    EXPECT_FALSE(window_->Showing());
    EXPECT_FALSE(window_->Gl().SurfaceShowing());
    XMapWindow(observer_, id_);
    XSync(observer_, False);
    EXPECT_TRUE(WaitUntil([&] { return presented(); }));
    EXPECT_TRUE(window_->Showing());
}

TEST_F(X11WindowTest, DestroyingTheWindowRemovesItFromTheServer) {
    window_.reset();
    XSync(observer_, False);
    observerLastError = Success;
    const XErrorHandler previous = XSetErrorHandler(RecordObserverError);
    XWindowAttributes attributes;
    XGetWindowAttributes(observer_, id_, &attributes);
    XSync(observer_, False);
    XSetErrorHandler(previous);
    EXPECT_EQ(observerLastError, BadWindow);
}

// Runs with DISPLAY set to value (or unset for nullptr) and puts it back afterwards.
class DisplayVariable {
public:
    explicit DisplayVariable(const char* value) {
        const char* old = std::getenv("DISPLAY");
        hadOld_ = old != nullptr;
        if (hadOld_) old_ = old;
        if (value != nullptr) {
            setenv("DISPLAY", value, 1);
        } else {
            unsetenv("DISPLAY");
        }
    }
    ~DisplayVariable() {
        if (hadOld_) {
            setenv("DISPLAY", old_.c_str(), 1);
        } else {
            unsetenv("DISPLAY");
        }
    }

private:
    bool hadOld_ = false;
    std::string old_;
};

std::string OpenFailure(const char* display) {
    DisplayVariable variable(display);
    try {
        OpenDesktopWindow(TEST_WINDOW_TITLE, WIDTH, HEIGHT);
    } catch (const PlatformError& error) {
        return error.what();
    }
    return "(opened)";
}

TEST(X11WindowOpen, FailuresNameTheReason) {
    EXPECT_EQ(OpenFailure(":4711"),
              "cannot open the X display \":4711\": no X server accepts the connection");
    EXPECT_EQ(OpenFailure(nullptr), "cannot open the X display \"\": DISPLAY is not set");
}

// Run in a child process: opens the window, has the server drop its connection, then polls.
[[noreturn]] void LoseTheConnection() {
    auto window = OpenGlWindow(TEST_WINDOW_TITLE, WIDTH, HEIGHT);
    Display* other = XOpenDisplay(nullptr);
    XKillClient(other, static_cast<XID>(reinterpret_cast<std::uintptr_t>(window->NativeHandle())));
    XSync(other, False);
    for (;;) window->KeyDown(KEY_ESCAPE);
}

TEST(X11WindowDeathTest, LosingTheServerEndsTheProgramWithOneLine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(LoseTheConnection(), ::testing::ExitedWithCode(1),
                "^window_tests: lost the connection to the X display\n$");
}

}  // namespace
