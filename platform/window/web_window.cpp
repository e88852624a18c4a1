// The window of a program in a web page: the page's canvas (#canvas), sized to the window's pixels as
// device pixels whatever the display's scale (its CSS size divided by devicePixelRatio), and the
// page's keyboard. Key events arrive while the program yields to the browser (Present); KeyDown then
// answers from what they left.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <array>
#include <string>

#include "platform/platform_error.h"
#include "platform/window/window.h"

namespace {

constexpr const char* CANVAS = "#canvas";

class WebWindow final : public Window {
public:
    WebWindow() {
        emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &WebWindow::OnKey);
        emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &WebWindow::OnKey);
        // A key released while the page had no focus never sends its keyup.
        emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &WebWindow::OnBlur);
    }
    ~WebWindow() override {
        emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr);
        emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr);
        emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr);
    }
    WebWindow(const WebWindow&) = delete;
    WebWindow& operator=(const WebWindow&) = delete;

    bool KeyDown(int key) override {
        return key >= 0 && key < static_cast<int>(held_.size()) && held_[static_cast<std::size_t>(key)];
    }
    // The canvas' CSS selector, which the browser APIs take in place of a handle.
    void* NativeHandle() override { return const_cast<char*>(CANVAS); }
    void* NativeDisplay() override { return nullptr; }
    // A page in a hidden tab (or a minimised browser) gets no frames painted.
    bool Showing() override {
        EmscriptenVisibilityChangeEvent visibility{};
        return emscripten_get_visibility_status(&visibility) != EMSCRIPTEN_RESULT_SUCCESS || !visibility.hidden;
    }

private:
    // The DOM's keyCode is the virtual-key code the body asks about (KEY_ESCAPE is 27 in both).
    static EM_BOOL OnKey(int eventType, const EmscriptenKeyboardEvent* event, void* self) {
        auto& window = *static_cast<WebWindow*>(self);
        const unsigned long code = event->keyCode;
        if (code < window.held_.size()) window.held_[code] = eventType == EMSCRIPTEN_EVENT_KEYDOWN;
        return EM_FALSE;
    }
    static EM_BOOL OnBlur(int /*eventType*/, const EmscriptenFocusEvent* /*event*/, void* self) {
        static_cast<WebWindow*>(self)->held_.fill(false);
        return EM_FALSE;
    }

    std::array<bool, 256> held_{};
};

}  // namespace

std::unique_ptr<Window> OpenDesktopWindow(const char* title, int width, int height) {
    const double ratio = emscripten_get_device_pixel_ratio();
    if (emscripten_set_canvas_element_size(CANVAS, width, height) != EMSCRIPTEN_RESULT_SUCCESS)
        throw PlatformError("cannot open the window: the page has no canvas \"#canvas\"");
    emscripten_set_element_css_size(CANVAS, width / ratio, height / ratio);
    emscripten_set_window_title(title);
    return std::make_unique<WebWindow>();
}
