// The base of every window of the program: one class registration and one
// window procedure instead of a copy in each window.
#pragma once

#include <windows.h>

namespace pelnora::win32 {

// A window owned by an object. The window is linked to the object from
// WM_NCCREATE to WM_NCDESTROY, and every message in between goes to
// HandleMessage. A window can die before its object (Windows destroys an
// owned window with its owner): the object then only forgets the handle.
class WindowBase {
public:
    WindowBase(const WindowBase&) = delete;
    WindowBase& operator=(const WindowBase&) = delete;

    // The window; nullptr before it is created and once it is destroyed.
    HWND Hwnd() const { return hwnd_; }

protected:
    WindowBase() = default;
    // Destroys the window if it still exists, unlinked first: the messages
    // of its destruction must not reach an object half destroyed.
    ~WindowBase();

    // Registers the class (once per module) with the program's icon, the
    // arrow cursor and the dialog background, then creates the window with
    // this object as its creation data. Throws std::runtime_error when the
    // class cannot be registered; gives nullptr when the window cannot be
    // created.
    HWND Create(HINSTANCE instance, const wchar_t* className, DWORD exStyle, DWORD style,
                const wchar_t* title, int left, int top, int width, int height, HWND owner);

    virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;

private:
    static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam,
                                      LPARAM lParam) noexcept;

    HWND hwnd_ = nullptr;
};

}  // namespace pelnora::win32
