// The least a resident tray program is: a hidden window, a notification-area
// icon with a popup menu, and a message loop. pelnora's footprint is measured
// against it. Built a second time with PELBENCH_TRAY_PLATFORM, it also makes
// the platform set-up pelnora's start-up needs (COM, Common Controls 6 from
// its manifest), to tell that part of the footprint from pelnora's own.
#include <windows.h>
#include <shellapi.h>
#ifdef PELBENCH_TRAY_PLATFORM
#include <commctrl.h>
#include <objbase.h>
#endif

namespace {

constexpr wchar_t kClass[] = L"PelbenchBaselineTray";
constexpr UINT kTrayMessage = WM_APP + 1;
constexpr UINT kIconId = 1;
constexpr UINT kCmdExit = 100;

HMENU g_menu = nullptr;
NOTIFYICONDATAW g_icon{};

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case kTrayMessage:
            if (LOWORD(lParam) == WM_RBUTTONUP) {
                POINT at;
                ::GetCursorPos(&at);
                ::SetForegroundWindow(hwnd);
                ::TrackPopupMenu(::GetSubMenu(g_menu, 0), TPM_RIGHTBUTTON, at.x, at.y, 0, hwnd,
                                 nullptr);
                ::PostMessageW(hwnd, WM_NULL, 0, 0);
            }
            return 0;
        case WM_COMMAND:
            if (LOWORD(wParam) == kCmdExit) ::DestroyWindow(hwnd);
            return 0;
        case WM_DESTROY:
            ::Shell_NotifyIconW(NIM_DELETE, &g_icon);
            ::PostQuitMessage(0);
            return 0;
        default:
            return ::DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
#ifdef PELBENCH_TRAY_PLATFORM
    const bool com = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&controls);
#endif
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.lpszClassName = kClass;
    ::RegisterClassExW(&wc);
    HWND window = ::CreateWindowExW(WS_EX_TOOLWINDOW, kClass, L"tray", WS_OVERLAPPED, 0, 0, 0, 0,
                                    nullptr, nullptr, instance, nullptr);
    if (window == nullptr) return 1;

    g_menu = ::CreateMenu();
    HMENU popup = ::CreatePopupMenu();
    ::AppendMenuW(popup, MF_STRING, 101, L"Stop");
    ::AppendMenuW(popup, MF_STRING, 102, L"Change");
    ::AppendMenuW(popup, MF_STRING, 103, L"Always");
    ::AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(popup, MF_STRING, kCmdExit, L"Exit");
    ::AppendMenuW(g_menu, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), L"tray");

    g_icon.cbSize = sizeof g_icon;
    g_icon.hWnd = window;
    g_icon.uID = kIconId;
    g_icon.uFlags = NIF_ICON | NIF_MESSAGE | NIF_TIP;
    g_icon.uCallbackMessage = kTrayMessage;
    g_icon.hIcon = ::LoadIconW(nullptr, IDI_APPLICATION);
    lstrcpynW(g_icon.szTip, L"tray", ARRAYSIZE(g_icon.szTip));
    ::Shell_NotifyIconW(NIM_ADD, &g_icon);

    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    ::DestroyMenu(g_menu);
#ifdef PELBENCH_TRAY_PLATFORM
    if (com) ::CoUninitialize();
#endif
    return 0;
}
