// The Win32 window, for code that needs more than the Window interface (a surface on its HWND).
#pragma once

#include "platform/win32/windows_include.h"

#include <string>

#include "platform/window/window.h"

class Win32Window final : public Window {
public:
    // Throws PlatformError naming the failed call.
    Win32Window(const char* title, int width, int height);
    ~Win32Window() override;
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    bool KeyDown(int key) override;
    void* NativeHandle() override { return hwnd_; }
    void* NativeDisplay() override { return nullptr; }
    bool Showing() override { return IsIconic(hwnd_) == 0; }
    HWND Hwnd() const { return hwnd_; }

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void Release();

    HINSTANCE instance_ = GetModuleHandleW(nullptr);
    std::wstring className_;
    bool classRegistered_ = false;
    HWND hwnd_ = nullptr;
    int width_ = 0;  // the client area's size, kept at any DPI
    int height_ = 0;
    bool keys_[256] = {};
};
