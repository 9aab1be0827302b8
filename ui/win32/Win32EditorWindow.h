// The maximized-size editor's real window: a sizeable captioned window
// without system menu, with a tool bar of text buttons, shown modally over
// the program's other windows.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "platform/Ui.h"
#include "platform/win32/Handles.h"
#include "ui/MaxConfig.h"
#include "ui/win32/WindowBase.h"

namespace pelnora::win32 {

// Tool-bar button ids. WM_COMMAND with one of these, sent to the editor
// window (class kEditorWindowClass), acts exactly as the button's click.
inline constexpr unsigned kCmdEditorReset = 201;
inline constexpr unsigned kCmdEditorHeightM50 = 202;
inline constexpr unsigned kCmdEditorHeightP50 = 203;
inline constexpr unsigned kCmdEditorWidthM50 = 204;
inline constexpr unsigned kCmdEditorWidthP50 = 205;
inline constexpr unsigned kCmdEditorOK = 206;
inline constexpr unsigned kCmdEditorCancel = 207;
// Control id of the tool bar inside the editor window.
inline constexpr unsigned kEditorToolBarId = 200;

// Sizes at 96 DPI.
inline constexpr int kEditorClientWidth = 535;
inline constexpr int kEditorClientHeight = 250;
inline constexpr int kEditorToolBarHeight = 29;
inline constexpr int kEditorButtonWidth = 64;
inline constexpr int kEditorButtonHeight = 24;
inline constexpr int kEditorSeparatorWidth = 8;
inline constexpr int kEditorFontHeight = -13;

class Win32EditorWindow final : public WindowBase, public platform::EditorWindow {
public:
    // Creates the hidden window at (0, 0) with its client area scaled to
    // the DPI of the monitor there. An owner (the hidden main window) keeps
    // it off the taskbar, and Windows destroys the editor with it. Throws
    // std::runtime_error when the window cannot be created.
    Win32EditorWindow(HINSTANCE instance, platform::ErrorBox& errorBox, HWND owner = nullptr);
    ~Win32EditorWindow() override;
    Win32EditorWindow(const Win32EditorWindow&) = delete;
    Win32EditorWindow& operator=(const Win32EditorWindow&) = delete;

    // The form whose handlers the window's commands and messages run.
    void AttachForm(ui::TMaxConfigForm* form) { form_ = form; }

    platform::WindowHandle Handle() const override;
    platform::Bounds GetBounds() const override;
    void SetLeft(int left) override;
    void SetTop(int top) override;
    void SetWidth(int width) override;
    void SetHeight(int height) override;
    void SetCaption(const std::wstring& caption) override;
    void UseMenuFontFace() override;
    void ShowModal() override;
    void Close() override;

private:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void RunCommand(unsigned id);
    void OnDpiChanged(UINT dpi, const RECT& suggested);

    int Scale(int size96) const;
    void CreateToolBar(HINSTANCE instance);
    void LayoutToolBar();
    void ApplyFont();
    void SetWindowBounds(int left, int top, int width, int height, UINT flags);
    void DisableOtherWindows();
    void EnableOtherWindows();

    platform::ErrorBox& errorBox_;
    ui::TMaxConfigForm* form_ = nullptr;
    HWND toolBar_ = nullptr;  // a child: destroyed with the window
    UniqueFont font_;
    std::wstring faceName_ = L"Tahoma";
    UINT dpi_ = USER_DEFAULT_SCREEN_DPI;
    // Set while the program moves or sizes the window itself: a DPI change
    // then rescales the content but does not take the system's rectangle,
    // which would undo the bounds just asked for.
    bool settingBounds_ = false;
    bool modal_ = false;
    bool closed_ = false;
    std::vector<HWND> disabled_;
};

}  // namespace pelnora::win32
