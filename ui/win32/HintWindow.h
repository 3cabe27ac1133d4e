// The toolkit's hint window: a small topmost popup that shows one hint text.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

namespace kagiroku {

// What the hint window draws with.
struct THintCanvas {
    HFONT Font = nullptr;
    COLORREF FontColor = 0;
    HDC Handle = nullptr;  // valid while painting
};

// Derived classes override the construction (canvas), Paint and ActivateHint.
class THintWindow {
public:
    THintWindow();
    virtual ~THintWindow();
    THintWindow(const THintWindow&) = delete;
    THintWindow& operator=(const THintWindow&) = delete;

    // Takes the text, takes the rectangle (screen coordinates) as its bounds,
    // moves it back within the screen where it sticks out, and shows it
    // topmost without taking the focus.
    virtual void ActivateHint(RECT rect, const std::string& text);
    // The window rectangle that the text needs, at (0, 0).
    virtual RECT CalcHintRect(int maxWidth, const std::string& text);
    // The resolution of the control whose hint comes next (dots per inch).
    virtual void SetDpi(int /*dpi*/) {}
    void ReleaseHandle();
    bool Showing() const;
    HWND Handle() const { return handle_; }
    const std::string& Caption() const { return caption_; }
    COLORREF Color;

protected:
    virtual void Paint();
    RECT ClientRect() const;
    THintCanvas Canvas;
    // The window class name; derived classes register their own name.
    void CreateHandle(const char* className);

private:
    static LRESULT CALLBACK Proc(HWND handle, UINT msg, WPARAM wParam, LPARAM lParam);
    HWND handle_ = nullptr;
    std::string caption_;
};

// The application's hint window class: a factory for the hint window.
using THintWindowClass = std::unique_ptr<THintWindow> (*)();

template <class T>
std::unique_ptr<THintWindow> MakeHintWindow() {
    return std::make_unique<T>();
}

}  // namespace kagiroku
