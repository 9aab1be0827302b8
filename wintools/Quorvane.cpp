#include "wintools/Quorvane.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>
#include <memory>
#include <optional>

#include "common/Ascii.h"
#include "common/ScopeExit.h"

namespace pelnora::wintools {

using platform::Metric;
using platform::Point;

namespace {

constexpr std::int32_t kParkedPosition = -32000;
constexpr std::int64_t kPositionLimit = 9999;

// Cuts a walk over parent links short should the chain ever loop while
// windows of other processes are re-parented under our feet.
constexpr int kMaxParentSteps = 4096;

struct ExclusionRow {
    const wchar_t* title;
    const wchar_t* className;
    const wchar_t* exeName;  // nullptr: any executable
};

// Shell pop-ups that look like ordinary windows but must never be maximized.
// U+30FC is the long-vowel mark; blanks are U+0020.
constexpr std::array<ExclusionRow, 6> kExclusions{{
    // 表示スライダー コントロール
    {L"\u8868\u793A\u30B9\u30E9\u30A4\u30C0\u30FC \u30B3\u30F3\u30C8\u30ED\u30FC\u30EB",
     L"ViewControlClass", nullptr},
    {L"Drag", L"SysDragImage", nullptr},
    // スタート
    {L"\u30B9\u30BF\u30FC\u30C8", L"Button", L"EXPLORER.EXE"},
    // スタート メニュー
    {L"\u30B9\u30BF\u30FC\u30C8 \u30E1\u30CB\u30E5\u30FC", L"DV2ControlHost", nullptr},
    {L"View Available Networks (Tooltip)", L"VANUITooltip", nullptr},
    // ジャンプ リスト
    {L"\u30B8\u30E3\u30F3\u30D7 \u30EA\u30B9\u30C8", L"DV2ControlHost", nullptr},
}};

constexpr std::array<int, 6> kSpecialFolders{0x05, 0x1A, 0x1C, 0x23, 0x27, 0x2E};
constexpr int kAppDataIndex = 1;

// The file name of a path: the text after its last backslash or colon.
std::wstring FileNamePart(const std::wstring& path) {
    const auto pos = path.find_last_of(L"\\:");
    return pos == std::wstring::npos ? path : path.substr(pos + 1);
}

bool StartsWith(const std::wstring& text, const std::wstring& prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// A point beyond the coordinate range lies on no monitor.
bool OnMonitor(Platform& p, std::int64_t x, std::int64_t y) {
    constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    if (x < kMin || x > kMax || y < kMin || y > kMax) return false;
    return p.screen.MonitorFromPoint(
               Point{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)}) != nullptr;
}

// What GetParent answers, read off the style where it can be: it names a
// pop-up's owner and a child's parent, and no window for any other
// ("GetParent function" on Microsoft Learn). Asked of another program's
// window, GetParent reads the style again first (one request more under
// Wine); the owner and the parent alone are one question each.
WindowHandle ParentByStyle(Platform& p, WindowHandle h, std::uint32_t style) {
    switch (style & (platform::kWsPopup | platform::kWsChild)) {
        case 0:
            return 0;
        case platform::kWsPopup:
            return p.desktop.Owner(h);
        case platform::kWsChild:
            return p.desktop.ParentOfChild(h);
        default:
            // Both bits: GetParent's own order decides.
            return p.desktop.Parent(h);
    }
}

}  // namespace

WindowHandle FindTopLevelWindow(Platform& p, WindowHandle h) {
    constexpr std::uint32_t kVisibleWithCaption = platform::kWsVisible | platform::kWsCaption;
    for (int step = 0; step < kMaxParentSteps; ++step) {
        // Either test ends the climb, so the style, which the create step
        // reads anyway, goes first: a shown window needs no parent question.
        const std::uint32_t style = p.desktop.Style(h);
        if ((style & kVisibleWithCaption) == kVisibleWithCaption) return h;
        const WindowHandle parent = ParentByStyle(p, h, style);
        if (parent == 0) return h;
        h = parent;
    }
    return h;
}

bool GetWindowBounds(Platform& p, WindowHandle h, Rect& out) {
    if (!p.desktop.WindowRect(h, out)) return false;
    return !(out.left == kParkedPosition && out.top == kParkedPosition);
}

namespace {

// Wide arithmetic, so that no corner of an extreme rectangle wraps around.
bool IsOffScreenWide(Platform& p, std::int64_t l, std::int64_t t, std::int64_t w, std::int64_t h) {
    // Corners first, then the centre; C++ division truncates toward zero.
    const std::array<std::array<std::int64_t, 2>, 5> points{{
        {l, t},
        {l + w, t + h},
        {l + w, t},
        {l, t + h},
        {l + w / 2, t + h / 2},
    }};
    for (const auto& pt : points) {
        if (OnMonitor(p, pt[0], pt[1])) return false;
    }
    return true;
}

}  // namespace

bool IsOffScreen(Platform& p, std::int32_t left, std::int32_t top, std::int32_t width,
                 std::int32_t height) {
    return IsOffScreenWide(p, left, top, width, height);
}

NormalCheck CheckNormalWindow(Platform& p, WindowHandle h, bool onScreen) {
    if (h == 0) return NormalCheck::Null;
    if (p.desktop.WindowText(h) == L"Program Manager") return NormalCheck::ProgramManager;
    if (!p.desktop.IsVisible(h)) return NormalCheck::Hidden;
    if (p.desktop.WindowTextLength(h) <= 0) return NormalCheck::Untitled;
    if (p.desktop.IsIconic(h)) return NormalCheck::Minimized;
    // A maximized window is where the desktop put it; its position says nothing.
    if (onScreen && !p.desktop.IsZoomed(h)) {
        Rect r;
        if (!GetWindowBounds(p, h, r)) return NormalCheck::NoBounds;
        if (IsOffScreenWide(p, r.left, r.top, std::int64_t{r.right} - r.left,
                            std::int64_t{r.bottom} - r.top)) {
            return NormalCheck::OffScreen;
        }
    }
    return NormalCheck::Normal;
}

bool IsNormalWindow(Platform& p, WindowHandle h, bool onScreen) {
    return CheckNormalWindow(p, h, onScreen) == NormalCheck::Normal;
}

bool IsWithinPositionLimits(const Rect& r) {
    return r.left <= kPositionLimit && r.top <= kPositionLimit && r.left >= -kPositionLimit &&
           r.top >= -kPositionLimit;
}

bool IsAtLeastCaptionButton(Platform& p, const Rect& r) {
    const std::int64_t width = std::int64_t{r.right} - r.left;
    const std::int64_t height = std::int64_t{r.bottom} - r.top;
    return height >= p.desktop.SystemMetric(Metric::CySize) &&
           width >= p.desktop.SystemMetric(Metric::CxSize);
}

namespace {

// The tests of IsTargetWindow before the identity step.
TargetCheck CheckTargetWindowShape(Platform& p, WindowHandle h) {
    if (!IsNormalWindow(p, h, false)) return TargetCheck::NotNormal;
    if (!p.desktop.IsEnabled(h)) return TargetCheck::Disabled;
    Rect r;
    if (!GetWindowBounds(p, h, r)) return TargetCheck::NoBounds;
    if (!IsWithinPositionLimits(r)) return TargetCheck::OutOfRange;
    const std::int64_t width = std::int64_t{r.right} - r.left;
    const std::int64_t height = std::int64_t{r.bottom} - r.top;
    if (height < p.desktop.SystemMetric(Metric::CySize)) return TargetCheck::TooLow;
    if (width < p.desktop.SystemMetric(Metric::CxSize)) return TargetCheck::TooNarrow;
    return TargetCheck::Target;
}

// Whether a row that names an executable has this title and class.
bool ExclusionNeedsPath(const std::wstring& title, const std::wstring& className) {
    return std::ranges::any_of(kExclusions, [&](const auto& row) {
        return row.exeName != nullptr && title == row.title && className == row.className;
    });
}

}  // namespace

std::wstring WindowExecutablePath(Platform& p, WindowHandle h) {
    std::wstring path = GetWindowProcessImagePath(p.system, h);
    if (IsExistingFile(p.system, path)) path = ExpandToLongPath(p.system, path);
    return path;
}

TargetCheck CheckTargetWindow(Platform& p, WindowHandle h, std::wstring& path, std::wstring& title,
                              std::wstring& className) {
    if (const TargetCheck shape = CheckTargetWindowShape(p, h); shape != TargetCheck::Target) {
        return shape;
    }
    // The dear part: opens the process, loads a library, probes drives.
    QueryWindowIdentity(p, h, title, className, path);
    if (FindExclusionRow(title, className, path) != 0) return TargetCheck::Excluded;
    return TargetCheck::Target;
}

int ExclusionRowOfWindow(Platform& p, WindowHandle h, const std::wstring* knownClass) {
    if (knownClass != nullptr && !ClassMayBeExcluded(*knownClass)) return 0;
    // The identity step as QueryWindowIdentity takes it: empty texts for a
    // window that is hidden or untitled, and these match no row.
    if (!p.desktop.IsVisible(h) || p.desktop.WindowTextLength(h) <= 0) return 0;
    const std::wstring title = CleanWindowString(p.desktop.WindowText(h));
    // Every row names a title, and the title has been read on the way (the
    // class costs two server requests under Wine).
    if (std::ranges::none_of(kExclusions,
                             [&](const ExclusionRow& row) { return title == row.title; }))
        return 0;
    const std::wstring className =
        knownClass != nullptr ? *knownClass : CleanWindowString(p.desktop.ClassName(h));
    const std::wstring path =
        ExclusionNeedsPath(title, className) ? WindowExecutablePath(p, h) : std::wstring{};
    return FindExclusionRow(title, className, path);
}

bool IsTargetWindow(Platform& p, WindowHandle h) {
    return CheckTargetWindowShape(p, h) == TargetCheck::Target && ExclusionRowOfWindow(p, h) == 0;
}

bool ClassMayBeExcluded(const std::wstring& className) {
    return std::ranges::any_of(kExclusions,
                               [&](const ExclusionRow& row) { return className == row.className; });
}

int FindExclusionRow(const std::wstring& title, const std::wstring& className,
                     const std::wstring& path) {
    for (std::size_t i = 0; i < kExclusions.size(); ++i) {
        const auto& row = kExclusions[i];
        if (title != row.title || className != row.className) continue;
        if (row.exeName != nullptr && AsciiUpper(FileNamePart(path)) != row.exeName) continue;
        return static_cast<int>(i) + 1;
    }
    return 0;
}

void QueryWindowIdentity(Platform& p, WindowHandle h, std::wstring& title, std::wstring& className,
                         std::wstring& path) {
    title.clear();
    className.clear();
    std::wstring found;
    if (h != 0 && p.desktop.IsVisible(h) && p.desktop.WindowTextLength(h) > 0) {
        title = CleanWindowString(p.desktop.WindowText(h));
        className = CleanWindowString(p.desktop.ClassName(h));
        found = WindowExecutablePath(p, h);
    }
    path = std::move(found);
}

std::wstring WholeTitle(const std::wstring& text) { return text.substr(0, text.find(L'\0')); }

std::wstring CleanWindowString(const std::wstring& text) {
    std::wstring result = text.substr(0, text.find(L'\0'));
    while (!result.empty() && static_cast<std::uint32_t>(result.back()) <= 32) result.pop_back();
    return result;
}

std::wstring GetWindowProcessImagePath(System& s, WindowHandle h) {
    const std::unique_ptr<platform::Process> process = s.OpenProcess(s.WindowProcessId(h));
    // Without a handle there is nothing to ask the library about.
    if (!process) return {};
    const std::wstring folder = GetSystemDirectoryPath(s);
    // Only ever the system's own copy: a bare name would search the current
    // folder and the PATH.
    if (folder.empty()) return {};
    const std::unique_ptr<platform::Library> psapi = s.LoadLibraryFrom(folder + L"Psapi.dll");
    if (!psapi || !psapi->HasProcessImageFileName()) return {};

    std::wstring result = psapi->ProcessImageFileName(*process).value_or(std::wstring{});
    if (result.empty()) return result;

    // Device form to drive-letter form: the first drive in letter order
    // whose device name is the path's prefix.
    const std::uint32_t drives = s.LogicalDrives();
    for (int i = 0; i < 26; ++i) {
        if ((drives & (std::uint32_t{1} << i)) == 0) continue;
        const std::wstring driveName{static_cast<wchar_t>(L'A' + i), L':'};
        const std::optional<std::wstring> device = s.DosDeviceName(driveName);
        if (!device || device->empty()) continue;
        if (StartsWith(result, *device + L"\\")) {
            result = driveName + result.substr(device->size());
            break;
        }
    }
    return result;
}

std::wstring GetSystemDirectoryPath(System& s) {
    const std::uint32_t size = s.SystemDirectoryLength();
    if (size == 0) return {};
    const std::optional<std::wstring> folder = s.SystemDirectory(size);
    if (!folder) return {};
    return *folder + L"\\";
}

bool IsDriveReady(System& s, const std::wstring& path) {
    if (path.empty()) return false;
    wchar_t c = path[0];
    c = AsciiUpper(c);
    if (c >= L'A' && c <= L'Z') {
        // No "insert a disk" box for an empty drive; the mode is put back on
        // every way out.
        const std::uint32_t previous = s.SetErrorMode(platform::kSemFailCriticalErrors);
        const ScopeExit restore([&] { s.SetErrorMode(previous); });
        return s.DiskFreeSpace(std::wstring{c, L':', L'\\'});
    }
    return c == L'\\';
}

bool IsExistingFile(System& s, const std::wstring& path) {
    return IsDriveReady(s, path) && s.FileExists(path);
}

std::wstring ExpandToLongPath(System& s, const std::wstring& path) {
    std::wstring remaining = s.FullPathName(path);
    std::wstring tail;
    // The head (drive and colon, or the server of a UNC path) stays as written.
    for (auto slash = remaining.rfind(L'\\'); slash != std::wstring::npos && slash >= 2;
         slash = remaining.rfind(L'\\')) {
        if (const auto stored = s.FindFirstFileName(remaining)) {
            tail = L"\\" + *stored + tail;
        } else {
            tail = L"\\" + FileNamePart(remaining) + tail;
        }
        remaining.erase(slash);
    }
    return remaining + tail;
}

WindowHandle GetApplicationOwnerWindow(Platform& p, WindowHandle h) {
    const WindowHandle owner = p.desktop.Owner(h);
    if (owner == 0) return 0;
    return p.desktop.ClassName(owner) == L"TApplication" ? owner : 0;
}

int GetMonitorIndexOfWindow(Platform& p, WindowHandle h) {
    const platform::MonitorInfo* monitor = p.screen.MonitorFromWindow(h);
    int result = 0;
    const int count = p.screen.MonitorCount();
    for (int i = 0; i < count; ++i) {
        if (&p.screen.Monitor(i) == monitor) result = i;
    }
    return result;
}

std::wstring GetSpecialFolderPath(System& s, int index) {
    if (index < 0 || index >= static_cast<int>(kSpecialFolders.size())) return {};
    const std::wstring folder = s.ShellFolderPath(kSpecialFolders[static_cast<std::size_t>(index)]);
    return folder.substr(0, folder.find(L'\0'));
}

std::optional<std::wstring> PrepareSettingsFolder(System& s, const std::wstring& appName) {
    const std::wstring base = GetSpecialFolderPath(s, kAppDataIndex);
    // An empty base would make the folders relative to the current folder.
    if (base.empty()) return std::nullopt;
    std::wstring dir = base + L"\\Quorvane";
    if (!s.DirectoryExists(dir)) s.MakeDirectory(dir);
    dir += L"\\" + appName;
    if (!s.DirectoryExists(dir)) s.MakeDirectory(dir);
    std::wstring userSettingsDir = dir + L"\\";
    if (!s.DirectoryExists(userSettingsDir)) return std::nullopt;
    return userSettingsDir;
}

}  // namespace pelnora::wintools
