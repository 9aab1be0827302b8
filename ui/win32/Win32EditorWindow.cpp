#include "ui/win32/Win32EditorWindow.h"

#include <commctrl.h>

#include <array>
#include <stdexcept>
#include <utility>

#include "common/ScopeExit.h"
#include "ui/Application.h"
#include "ui/win32/CommandIds.h"

namespace pelnora::win32 {

namespace {

// No system menu, so no window icon and no caption buttons; the tool bar's
// OK and Cancel close it.
constexpr DWORD kStyle = WS_CAPTION | WS_THICKFRAME | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = 0;

struct ButtonSpec {
    unsigned id;  // 0 for a separator
    const wchar_t* caption;
};

constexpr std::array<ButtonSpec, 9> kButtons{{
    {kCmdEditorReset, L"リセット"},
    {0, nullptr},
    {kCmdEditorHeightM50, L"縦-50"},
    {kCmdEditorHeightP50, L"縦+50"},
    {kCmdEditorWidthM50, L"横-50"},
    {kCmdEditorWidthP50, L"横+50"},
    {0, nullptr},
    {kCmdEditorOK, L"OK"},
    {kCmdEditorCancel, L"キャンセル"},
}};

using Handler = void (ui::TMaxConfigForm::*)();

Handler HandlerFor(unsigned id) {
    switch (id) {
        case kCmdEditorReset:
            return &ui::TMaxConfigForm::TBResetClick;
        case kCmdEditorHeightM50:
            return &ui::TMaxConfigForm::TBHeightM50Click;
        case kCmdEditorHeightP50:
            return &ui::TMaxConfigForm::TBHeightP50Click;
        case kCmdEditorWidthM50:
            return &ui::TMaxConfigForm::TBWidthM50Click;
        case kCmdEditorWidthP50:
            return &ui::TMaxConfigForm::TBWidthP50Click;
        case kCmdEditorOK:
            return &ui::TMaxConfigForm::TBOKClick;
        case kCmdEditorCancel:
            return &ui::TMaxConfigForm::TBCancelClick;
        default:
            return nullptr;
    }
}

// GetProcAddress through void*, so the cast to the real signature is not
// flagged as an incompatible function cast.
template <typename Function>
Function ProcAddress(HMODULE module, const char* name) {
    if (module == nullptr) return nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

// The DPI the window is shown at. The newer functions are looked up at run
// time so that the program still starts where they do not exist (Vista, 7,
// older Wine): GetDpiForWindow (10 1607), then the monitor's effective DPI
// (8.1), then the system DPI.
UINT DpiOfWindow(HWND hwnd) {
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    static const auto getDpiForWindow =
        ProcAddress<GetDpiForWindowFn>(::GetModuleHandleW(L"user32.dll"), "GetDpiForWindow");
    if (getDpiForWindow != nullptr) {
        if (const UINT dpi = getDpiForWindow(hwnd); dpi != 0) return dpi;
    }

    using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    static const UniqueModule shcore(
        ::LoadLibraryExW(L"shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
    static const auto getDpiForMonitor =
        ProcAddress<GetDpiForMonitorFn>(shcore.get(), "GetDpiForMonitor");
    if (getDpiForMonitor != nullptr) {
        UINT x = 0, y = 0;
        constexpr int kEffectiveDpi = 0;  // MDT_EFFECTIVE_DPI
        const HMONITOR monitor = ::MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST);
        if (SUCCEEDED(getDpiForMonitor(monitor, kEffectiveDpi, &x, &y)) && y != 0) return y;
    }

    UINT dpi = USER_DEFAULT_SCREEN_DPI;
    if (const HDC dc = ::GetDC(nullptr)) {
        dpi = static_cast<UINT>(::GetDeviceCaps(dc, LOGPIXELSY));
        ::ReleaseDC(nullptr, dc);
    }
    return dpi != 0 ? dpi : USER_DEFAULT_SCREEN_DPI;
}

}  // namespace

Win32EditorWindow::Win32EditorWindow(HINSTANCE instance, platform::ErrorBox& errorBox, HWND owner)
    : errorBox_(errorBox) {
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&controls);

    // Created at (0, 0) with a provisional size; the client area is sized
    // below once the DPI of the monitor there is known.
    const HWND hwnd = Create(instance, kEditorWindowClass, kExStyle, kStyle, L"", 0, 0,
                             kEditorClientWidth, kEditorClientHeight, owner);
    if (hwnd == nullptr) throw std::runtime_error("The editor window could not be created");
    dpi_ = DpiOfWindow(hwnd);
    CreateToolBar(instance);
    // The base destroys the window on the way out.
    if (toolBar_ == nullptr) throw std::runtime_error("The editor's tool bar could not be created");
    ApplyFont();

    RECT outer{}, client{};
    ::GetWindowRect(hwnd, &outer);
    ::GetClientRect(hwnd, &client);
    const int frameWidth = (outer.right - outer.left) - client.right;
    const int frameHeight = (outer.bottom - outer.top) - client.bottom;
    SetWindowBounds(0, 0, Scale(kEditorClientWidth) + frameWidth,
                    Scale(kEditorClientHeight) + frameHeight, SWP_NOMOVE);
    LayoutToolBar();
}

Win32EditorWindow::~Win32EditorWindow() { EnableOtherWindows(); }

platform::WindowHandle Win32EditorWindow::Handle() const { return FromHwnd(Hwnd()); }

platform::Bounds Win32EditorWindow::GetBounds() const {
    RECT r{};
    if (!::GetWindowRect(Hwnd(), &r)) return {};
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

void Win32EditorWindow::SetWindowBounds(int left, int top, int width, int height, UINT flags) {
    const bool wasSetting = std::exchange(settingBounds_, true);
    const ScopeExit restore([&] { settingBounds_ = wasSetting; });
    ::SetWindowPos(Hwnd(), nullptr, left, top, width, height,
                   flags | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32EditorWindow::SetLeft(int left) {
    const auto b = GetBounds();
    SetWindowBounds(left, b.top, 0, 0, SWP_NOSIZE);
}

void Win32EditorWindow::SetTop(int top) {
    const auto b = GetBounds();
    SetWindowBounds(b.left, top, 0, 0, SWP_NOSIZE);
}

void Win32EditorWindow::SetWidth(int width) {
    const auto b = GetBounds();
    SetWindowBounds(0, 0, width, b.height, SWP_NOMOVE);
}

void Win32EditorWindow::SetHeight(int height) {
    const auto b = GetBounds();
    SetWindowBounds(0, 0, b.width, height, SWP_NOMOVE);
}

void Win32EditorWindow::SetCaption(const std::wstring& caption) {
    ::SetWindowTextW(Hwnd(), caption.c_str());
}

void Win32EditorWindow::UseMenuFontFace() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    if (!::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) return;
    if (metrics.lfMenuFont.lfFaceName[0] == L'\0') return;
    faceName_ = metrics.lfMenuFont.lfFaceName;
    ApplyFont();
}

int Win32EditorWindow::Scale(int size96) const {
    return ::MulDiv(size96, static_cast<int>(dpi_), USER_DEFAULT_SCREEN_DPI);
}

void Win32EditorWindow::ApplyFont() {
    LOGFONTW font{};
    font.lfHeight = Scale(kEditorFontHeight);
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = DEFAULT_QUALITY;
    faceName_.copy(font.lfFaceName, LF_FACESIZE - 1);
    UniqueFont created(::CreateFontIndirectW(&font));
    if (!created) return;
    // The old font stays alive until the tool bar has let go of it.
    if (toolBar_ != nullptr) {
        ::SendMessageW(toolBar_, WM_SETFONT, reinterpret_cast<WPARAM>(created.get()), TRUE);
    }
    font_ = std::move(created);
    LayoutToolBar();
}

void Win32EditorWindow::CreateToolBar(HINSTANCE instance) {
    toolBar_ = ::CreateWindowExW(
        0, TOOLBARCLASSNAMEW, nullptr,
        WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER, 0,
        0, Scale(kEditorClientWidth), Scale(kEditorToolBarHeight), Hwnd(),
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditorToolBarId)), instance, nullptr);
    if (toolBar_ == nullptr) return;
    ::SendMessageW(toolBar_, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    // Text only: no image space in front of the captions.
    ::SendMessageW(toolBar_, TB_SETBITMAPSIZE, 0, MAKELPARAM(0, 0));
    ::SendMessageW(toolBar_, TB_SETINDENT, 0, 0);
    // Captions centred and never cut to an ellipsis: "キャンセル" in a
    // full-width face needs the whole 64 pixels.
    ::SendMessageW(toolBar_, TB_SETPADDING, 0, MAKELPARAM(0, 0));
    ::SendMessageW(toolBar_, TB_SETDRAWTEXTFLAGS, DT_END_ELLIPSIS | DT_LEFT | DT_CENTER, DT_CENTER);

    std::array<TBBUTTON, kButtons.size()> buttons{};
    for (std::size_t i = 0; i < kButtons.size(); ++i) {
        auto& b = buttons[i];
        if (kButtons[i].id == 0) {
            b.iBitmap = Scale(kEditorSeparatorWidth);
            b.fsStyle = BTNS_SEP;
        } else {
            b.iBitmap = I_IMAGENONE;
            b.idCommand = static_cast<int>(kButtons[i].id);
            b.fsState = TBSTATE_ENABLED;
            b.fsStyle = BTNS_BUTTON;
            b.iString = reinterpret_cast<INT_PTR>(kButtons[i].caption);
        }
    }
    ::SendMessageW(toolBar_, TB_ADDBUTTONSW, buttons.size(),
                   reinterpret_cast<LPARAM>(buttons.data()));
}

void Win32EditorWindow::LayoutToolBar() {
    if (toolBar_ == nullptr || Hwnd() == nullptr) return;
    const int buttonWidth = Scale(kEditorButtonWidth);
    const int buttonHeight = Scale(kEditorButtonHeight);
    ::SendMessageW(toolBar_, TB_SETBUTTONSIZE, 0, MAKELPARAM(buttonWidth, buttonHeight));
    ::SendMessageW(toolBar_, TB_SETBUTTONWIDTH, 0, MAKELPARAM(buttonWidth, buttonWidth));
    // Fixed widths, so every button and separator starts at its own place
    // whatever the caption's text width.
    for (std::size_t i = 0; i < kButtons.size(); ++i) {
        TBBUTTONINFOW info{};
        info.cbSize = sizeof(info);
        info.dwMask = TBIF_BYINDEX;
        if (kButtons[i].id == 0) {
            info.dwMask |= TBIF_IMAGE;
            info.iImage = Scale(kEditorSeparatorWidth);
        } else {
            info.dwMask |= TBIF_SIZE;
            info.cx = static_cast<WORD>(buttonWidth);
        }
        ::SendMessageW(toolBar_, TB_SETBUTTONINFOW, i, reinterpret_cast<LPARAM>(&info));
    }
    RECT client{};
    ::GetClientRect(Hwnd(), &client);
    ::MoveWindow(toolBar_, 0, 0, client.right, Scale(kEditorToolBarHeight), TRUE);
}

void Win32EditorWindow::DisableOtherWindows() {
    struct Collect {
        HWND self;
        std::vector<HWND>* windows;
    } collect{Hwnd(), &disabled_};
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND hwnd, LPARAM data) -> BOOL {
            auto& c = *reinterpret_cast<Collect*>(data);
            if (hwnd != c.self && ::IsWindowVisible(hwnd) && ::IsWindowEnabled(hwnd)) {
                c.windows->push_back(hwnd);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&collect));
    for (const HWND hwnd : disabled_) ::EnableWindow(hwnd, FALSE);
}

void Win32EditorWindow::EnableOtherWindows() {
    for (const HWND hwnd : disabled_) {
        if (::IsWindow(hwnd)) ::EnableWindow(hwnd, TRUE);
    }
    disabled_.clear();
}

void Win32EditorWindow::ShowModal() {
    if (modal_ || Hwnd() == nullptr) return;
    modal_ = true;
    const ScopeExit endModal([this] { modal_ = false; });
    closed_ = false;
    DisableOtherWindows();
    ::ShowWindow(Hwnd(), SW_SHOW);
    ::SetForegroundWindow(Hwnd());

    // The loop dispatches everything of the thread, so the hook's events and
    // the main window's timer go on while the editor is open.
    bool quit = false;
    WPARAM quitCode = 0;
    MSG msg{};
    while (!closed_) {
        const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            quit = true;
            quitCode = msg.wParam;
            break;
        }
        if (got == -1) break;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    EnableOtherWindows();
    if (::IsWindowVisible(Hwnd())) ::ShowWindow(Hwnd(), SW_HIDE);
    // The program's own loop must still see the quit request.
    if (quit) ::PostQuitMessage(static_cast<int>(quitCode));
}

void Win32EditorWindow::Close() {
    closed_ = true;
    // Enabled before the hide, so activation goes back to them.
    EnableOtherWindows();
    ::ShowWindow(Hwnd(), SW_HIDE);
    // Wakes the modal loop in case nothing else is queued.
    ::PostMessageW(Hwnd(), WM_NULL, 0, 0);
}

void Win32EditorWindow::RunCommand(unsigned id) {
    const Handler handler = HandlerFor(id);
    if (handler == nullptr || form_ == nullptr) return;
    ui::RunHandler(errorBox_, [&] { (form_->*handler)(); });
}

void Win32EditorWindow::OnDpiChanged(UINT dpi, const RECT& suggested) {
    dpi_ = dpi != 0 ? dpi : USER_DEFAULT_SCREEN_DPI;
    // Only a move by the user takes the system's rectangle; bounds the
    // program sets stay exactly as asked.
    if (!settingBounds_) {
        settingBounds_ = true;
        const ScopeExit restore([this] { settingBounds_ = false; });
        ::SetWindowPos(Hwnd(), nullptr, suggested.left, suggested.top,
                       suggested.right - suggested.left, suggested.bottom - suggested.top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ApplyFont();
}

LRESULT Win32EditorWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND hwnd = Hwnd();
    switch (message) {
        case WM_COMMAND:
            // Tool-bar clicks, or the same command sent from outside.
            if (HIWORD(wParam) == BN_CLICKED) {
                RunCommand(LOWORD(wParam));
                return 0;
            }
            break;
        case WM_EXITSIZEMOVE: {
            const LRESULT result = ::DefWindowProcW(hwnd, message, wParam, lParam);
            if (form_ != nullptr) ui::RunHandler(errorBox_, [&] { form_->WMEXITSIZEMOVE(); });
            return result;
        }
        case WM_DPICHANGED:
            OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
            return 0;
        case WM_SIZE:
            // The tool bar spans the client area's width.
            if (toolBar_ != nullptr) {
                ::MoveWindow(toolBar_, 0, 0, LOWORD(lParam), Scale(kEditorToolBarHeight), TRUE);
            }
            return 0;
        case WM_DESTROY:
            // With the owner, at the program's end: the tool bar goes with it.
            toolBar_ = nullptr;
            break;
        case WM_CLOSE:
            // Alt+F4: the same as Cancel. The window is hidden, never
            // destroyed, until the program ends.
            if (form_ != nullptr) {
                ui::RunHandler(errorBox_, [&] { form_->Close(); });
            } else {
                Close();
            }
            return 0;
        default:
            break;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace pelnora::win32
