// The user-interface elements that the forms' logic drives: the tray icon,
// the timer, the standard error box and the editor window. ui/win32 implements them over real Win32
// objects; tests use plain fakes.
#pragma once

#include <string>

#include "platform/Desktop.h"

namespace pelnora::platform {

class TrayIcon {
public:
    virtual ~TrayIcon() = default;
    virtual std::wstring Hint() const = 0;
    virtual void SetHint(const std::wstring& hint) = 0;
    // While disabled every mouse action on the icon is ignored.
    virtual bool Enabled() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
    // A notification balloon from the icon, without sound: for what the
    // user should know but need not answer.
    virtual void ShowNotice(const std::wstring& text) = 0;
};

class Timer {
public:
    virtual ~Timer() = default;
    virtual bool Enabled() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
};

// The standard error box: the error's message, caption "pelnora", error
// icon, OK button; the program goes on afterwards.
class ErrorBox {
public:
    virtual ~ErrorBox() = default;
    virtual void Show(const std::wstring& message) = 0;
};

// Outer bounds of a window in desktop pixels, as the form's Left, Top,
// Width and Height.
struct Bounds {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const Bounds&, const Bounds&) = default;
};

// The maximized-size editor's own window.
class EditorWindow {
public:
    virtual ~EditorWindow() = default;
    virtual WindowHandle Handle() const = 0;
    virtual Bounds GetBounds() const = 0;
    // Each setter moves one edge or size, as the form properties do.
    virtual void SetLeft(int left) = 0;
    virtual void SetTop(int top) = 0;
    virtual void SetWidth(int width) = 0;
    virtual void SetHeight(int height) = 0;
    virtual void SetCaption(const std::wstring& caption) = 0;
    // The face name of the system's menu font is applied at creation.
    virtual void UseMenuFontFace() = 0;
    // Shows the window modally and returns when it has been closed.
    virtual void ShowModal() = 0;
    // Ends the modal showing; the window is hidden and keeps its bounds.
    virtual void Close() = 0;
};

}  // namespace pelnora::platform

namespace pelnora::platform {

// The hidden main form's own window. Closing it asks the close query and,
// when that agrees, ends the message loop.
class MainWindow {
public:
    virtual ~MainWindow() = default;
    virtual void Close() = 0;
};

}  // namespace pelnora::platform
