#include "ui/win32/WindowBase.h"

#include <stdexcept>
#include <utility>

namespace pelnora::win32 {

namespace {

// The program's icon in the executable's resources.
constexpr WORD kIconResource = 1;

void RegisterOnce(HINSTANCE instance, const wchar_t* className, WNDPROC procedure) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = procedure;
    wc.hInstance = instance;
    // Shared icons: the system frees them with the module.
    wc.hIcon = ::LoadIconW(instance, MAKEINTRESOURCEW(kIconResource));
    wc.hIconSm = static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(kIconResource),
                                                 IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
                                                 ::GetSystemMetrics(SM_CYSMICON), LR_SHARED));
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    wc.lpszClassName = className;
    if (::RegisterClassExW(&wc) == 0 && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        throw std::runtime_error("A window class cannot be registered.");
    }
}

}  // namespace

WindowBase::~WindowBase() {
    if (hwnd_ == nullptr) return;
    const HWND hwnd = std::exchange(hwnd_, nullptr);
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    ::DestroyWindow(hwnd);
}

HWND WindowBase::Create(HINSTANCE instance, const wchar_t* className, DWORD exStyle, DWORD style,
                        const wchar_t* title, int left, int top, int width, int height,
                        HWND owner) {
    RegisterOnce(instance, className, &Procedure);
    // WM_NCCREATE links the window and fills hwnd_; a window destroyed
    // during its creation has been unlinked again by WM_NCDESTROY.
    ::CreateWindowExW(exStyle, className, title, style, left, top, width, height, owner, nullptr,
                      instance, this);
    return hwnd_;
}

LRESULT CALLBACK WindowBase::Procedure(HWND hwnd, UINT message, WPARAM wParam,
                                       LPARAM lParam) noexcept {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<WindowBase*>(
            reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->hwnd_ = hwnd;
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    // Messages before WM_NCCREATE (WM_GETMINMAXINFO) and after the unlink
    // have no object.
    auto* self = reinterpret_cast<WindowBase*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self == nullptr) return ::DefWindowProcW(hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        self->hwnd_ = nullptr;
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    }
    // Nothing may leave a window procedure into Windows. The handlers of the
    // menu and the forms show their errors in the standard error box
    // themselves; anything else is dropped with its message.
    try {
        return self->HandleMessage(message, wParam, lParam);
    } catch (...) {
        return 0;
    }
}

}  // namespace pelnora::win32
