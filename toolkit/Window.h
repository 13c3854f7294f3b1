// The one window base class: `this` travels through CreateWindowExW, is kept in
// GWLP_USERDATA, and every later message goes to the object's HandleMessage.
#pragma once

#include <windows.h>

namespace tk {

class Window {
public:
    Window() = default;
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    HWND Handle() const { return hwnd_; }
    // The object of one of our windows; null for any other window.
    static Window* FromHandle(HWND window);

protected:
    // Registers the class on first use and creates the window.
    void CreateHandle(const wchar_t* className, const wchar_t* caption, DWORD style, DWORD exStyle,
                      int x, int y, int width, int height, HWND parent = nullptr);
    // Stops dispatching to this object first, then destroys the window.
    void DestroyHandle();

    virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept;

    HWND hwnd_ = nullptr;
};

}  // namespace tk
