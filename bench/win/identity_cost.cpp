// Where a create event's time goes inside pelnora: times each step of the
// qualification of a window of another process with the real desktop
// services, and the cross-process maximize itself.
//
//   identity_cost [ROUNDS]          prints "step.median_us=..." lines
//
// It starts a second copy of itself that shows one ordinary window (with a
// control in it, as programs do) in an executable folder of the caller's
// choosing, then measures from this process, as pelnora would.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/win32/Win32Desktop.h"
#include "platform/win32/Win32System.h"
#include "watch/Elevation.h"
#include "wintools/Quorvane.h"

namespace {

using namespace pelnora;

constexpr wchar_t kWindowClass[] = L"PelbenchIdentityWindow";

double g_ticksPerUs = 0;

double NowUs() {
    LARGE_INTEGER t;
    ::QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / g_ticksPerUs;
}

// The second copy: one ordinary window and its message loop.
int ServeWindow() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_DESTROY) ::PostQuitMessage(0);
        return ::DefWindowProcW(h, m, w, l);
    };
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = kWindowClass;
    ::RegisterClassExW(&wc);
    HWND w = ::CreateWindowExW(0, kWindowClass, L"identity probe", WS_OVERLAPPEDWINDOW, 60, 60, 500,
                               320, nullptr, nullptr, wc.hInstance, nullptr);
    ::ShowWindow(w, SW_SHOWNORMAL);
    ::CreateWindowExW(0, L"BUTTON", L"OK", WS_CHILD | WS_VISIBLE, 10, 10, 80, 24, w, nullptr,
                      wc.hInstance, nullptr);
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) ::DispatchMessageW(&msg);
    return 0;
}

struct Step {
    const char* name;
    std::function<void()> run;
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
    LARGE_INTEGER f;
    ::QueryPerformanceFrequency(&f);
    g_ticksPerUs = static_cast<double>(f.QuadPart) / 1e6;
    if (argc > 1 && std::wstring(argv[1]) == L"--serve") return ServeWindow();
    const int rounds = argc > 1 ? std::max(1, _wtoi(argv[1])) : 200;

    wchar_t self[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring cmd = L"\"" + std::wstring(self) + L"\" --serve";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessW(self, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                          &pi)) {
        return 1;
    }
    HWND window = nullptr;
    HWND control = nullptr;
    for (int i = 0; i < 200 && control == nullptr; ++i) {
        ::Sleep(50);
        window = ::FindWindowW(kWindowClass, nullptr);
        if (window) control = ::FindWindowExW(window, nullptr, L"BUTTON", nullptr);
    }
    if (control == nullptr) {
        ::TerminateProcess(pi.hProcess, 1);
        return 1;
    }

    win32::Win32Desktop desktop;
    win32::Win32System system;
    platform::Screen screen(desktop);
    platform::Platform p{desktop, screen, system};
    const auto h = reinterpret_cast<platform::WindowHandle>(window);
    const auto c = reinterpret_cast<platform::WindowHandle>(control);
    std::wstring path, title, className;
    const std::wstring image = wintools::GetWindowProcessImagePath(system, h);
    std::unique_ptr<platform::Library> psapi;
    watch::Elevation kept(system);
    kept.OwnLevel();
    kept.ForWindow(h);

    // As pelnora runs them first (the library loaded and freed each time),
    // then the parts of the image path with the library kept loaded.
    const std::vector<Step> steps = {
        {"is_target_window", [&] { wintools::CheckTargetWindow(p, h, path, title, className); }},
        {"find_top_level", [&] { wintools::FindTopLevelWindow(p, c); }},
        {"target_up_to_identity",
         [&] {
             // Steps 1 to 6 of the target test: everything but the identity.
             platform::Rect r;
             wintools::IsNormalWindow(p, h, false);
             desktop.IsEnabled(h);
             wintools::GetWindowBounds(p, h, r);
             desktop.SystemMetric(platform::Metric::CySize);
             desktop.SystemMetric(platform::Metric::CxSize);
         }},
        {"identity", [&] { wintools::QueryWindowIdentity(p, h, title, className, path); }},
        {"identity.title_and_class",
         [&] {
             wintools::CleanWindowString(desktop.WindowText(h));
             wintools::CleanWindowString(desktop.ClassName(h));
         }},
        {"identity.image_path", [&] { wintools::GetWindowProcessImagePath(system, h); }},
        {"identity.image_path.load_and_free_psapi",
         [&] { system.LoadLibraryFrom(wintools::GetSystemDirectoryPath(system) + L"Psapi.dll"); }},
        {"identity.image_path.open_process",
         [&] { system.OpenProcess(system.WindowProcessId(h)); }},
        {"identity.image_path.dos_devices",
         [&] {
             const std::uint32_t drives = system.LogicalDrives();
             for (int i = 0; i < 26; ++i) {
                 if (drives & (1u << i))
                     system.DosDeviceName({static_cast<wchar_t>(L'A' + i), L':'});
             }
         }},
        {"identity.existing_file", [&] { wintools::IsExistingFile(system, image); }},
        {"identity.long_path", [&] { wintools::ExpandToLongPath(system, image); }},
        // From here on one reference stays: loading again only counts it up.
        {"(psapi kept loaded)",
         [&] {
             if (!psapi) {
                 psapi = system.LoadLibraryFrom(wintools::GetSystemDirectoryPath(system) +
                                                L"Psapi.dll");
             }
         }},
        {"identity.image_path, psapi kept loaded",
         [&] { wintools::GetWindowProcessImagePath(system, h); }},
        {"identity.image_path.image_file_name",
         [&] {
             auto process = system.OpenProcess(system.WindowProcessId(h));
             if (process && psapi) psapi->ProcessImageFileName(*process);
         }},
        {"zoomed_and_style",
         [&] {
             desktop.IsZoomed(h);
             desktop.Style(h);
         }},
        {"owner", [&] { wintools::GetApplicationOwnerWindow(p, h); }},
        {"is_window (per list entry, DropVanished)", [&] { desktop.IsWindow(h); }},
        {"monitor_index", [&] { wintools::GetMonitorIndexOfWindow(p, h); }},
        // Whether pelnora may change the window: a process opened afresh,
        // and one kept open from an earlier window.
        {"elevation.first",
         [&] {
             watch::Elevation fresh(system);
             fresh.ForWindow(h);
         }},
        {"elevation.kept", [&] { kept.ForWindow(h); }},
        {"show_maximized_and_restore (posted)",
         [&] {
             desktop.ShowWindowAsync(h, platform::kSwShowMaximized);
             desktop.ShowWindowAsync(h, SW_SHOWNORMAL);
         }},
    };
    std::printf("image_path=%ls\n", image.c_str());
    for (const Step& step : steps) {
        std::vector<double> us;
        for (int i = 0; i < rounds; ++i) {
            const double t0 = NowUs();
            step.run();
            us.push_back(NowUs() - t0);
        }
        std::sort(us.begin(), us.end());
        std::printf("%s.median_us=%.1f\n%s.p95_us=%.1f\n", step.name, us[us.size() / 2], step.name,
                    us[std::min(us.size() - 1, us.size() * 95 / 100)]);
    }
    ::PostMessageW(window, WM_CLOSE, 0, 0);
    if (::WaitForSingleObject(pi.hProcess, 5000) != WAIT_OBJECT_0)
        ::TerminateProcess(pi.hProcess, 1);
    ::CloseHandle(pi.hProcess);
    ::CloseHandle(pi.hThread);
    return 0;
}
