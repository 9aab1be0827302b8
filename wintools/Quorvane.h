// Window tests, window identity and executable path, and the per-user
// settings folder.
//
// Nothing here raises or reports: every failure is a negative answer, a null
// window or an empty text. The window tests take the platform as their first
// argument; the path helpers need only the process and file-system calls.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/Platform.h"

namespace pelnora::wintools {

using platform::Platform;
using platform::Rect;
using platform::System;
using platform::WindowHandle;

// The window itself, or the ancestor or owner that stands for it on the
// desktop: the first window from it upward that has a parent and is visible
// with a full caption, or the top of its chain.
WindowHandle FindTopLevelWindow(Platform& p, WindowHandle h);

// GetWindowRect; false when it fails or the window sits at (-32000, -32000),
// where the desktop parks a minimized window.
bool GetWindowBounds(Platform& p, WindowHandle h, Rect& out);

// True when none of the corners and the centre lies on a monitor.
bool IsOffScreen(Platform& p, std::int32_t left, std::int32_t top, std::int32_t width,
                 std::int32_t height);

// Why a window is or is not normal; the first failed step in test order.
enum class NormalCheck {
    Normal,
    Null,
    ProgramManager,
    Hidden,
    Untitled,
    Minimized,
    NoBounds,
    OffScreen,
};
NormalCheck CheckNormalWindow(Platform& p, WindowHandle h, bool onScreen);
bool IsNormalWindow(Platform& p, WindowHandle h, bool onScreen);

// Why a window is or is not a target; the first failed step in test order.
enum class TargetCheck {
    Target,
    NotNormal,
    Disabled,
    NoBounds,
    OutOfRange,  // left or top beyond +-9999
    TooLow,      // shorter than a caption button
    TooNarrow,   // narrower than a caption button
    Excluded,    // a row of the window exclusion table
};
// IsTargetWindow's steps in their order, naming the first that fails. The
// out-texts are written only when the identity step is reached (every
// cheaper test passed); otherwise they keep what the caller left in them.
TargetCheck CheckTargetWindow(Platform& p, WindowHandle h, std::wstring& path, std::wstring& title,
                              std::wstring& className);
// The executable path of the window's process as the identity step takes
// it: in long form when the file exists on a ready drive.
std::wstring WindowExecutablePath(Platform& p, WindowHandle h);

// Whether the window qualifies, for callers that use none of the texts: the
// executable path, the dear part, is looked up only when a row of the
// exclusion table that names an executable matches the title and class.
bool IsTargetWindow(Platform& p, WindowHandle h);

// Single steps of IsTargetWindow, for callers that order them by cost.
// Left and top within 9999 pixels of the desktop origin.
bool IsWithinPositionLimits(const Rect& r);
// At least as high and as wide as a caption button.
bool IsAtLeastCaptionButton(Platform& p, const Rect& r);
// The identity step: the row of the exclusion table the window matches, or
// 0; the path is looked up only when a row naming an executable could match.
// knownClass: the window's cleaned class, when the caller knows it already
// (it cannot change while the window lives): a class no row names needs no
// other question.
int ExclusionRowOfWindow(Platform& p, WindowHandle h, const std::wstring* knownClass = nullptr);

// Whether a row of the exclusion table names this cleaned class: only then
// can the window's title (or program) exclude it.
bool ClassMayBeExcluded(const std::wstring& className);

// The row (1 to 6) of the window exclusion table that a window with this
// cleaned title, cleaned class name and executable path matches, or 0.
int FindExclusionRow(const std::wstring& title, const std::wstring& className,
                     const std::wstring& path);

// Cleaned title and class name, and the executable path in long form when
// the file exists on a ready drive. All empty for a hidden or untitled window.
void QueryWindowIdentity(Platform& p, WindowHandle h, std::wstring& title, std::wstring& className,
                         std::wstring& path);

// The text up to its first NUL, without trailing characters of code 32 or
// below.
std::wstring CleanWindowString(const std::wstring& text);
// A title as the rules match it and the log shows it: the text up to its
// first NUL, its trailing blanks kept ("Tail " is not "Tail", and a title
// of blanks is not empty).
std::wstring WholeTitle(const std::wstring& text);

// The image path of the window's process in drive-letter form when a present
// drive maps its volume, else in device form; empty when it cannot be read.
std::wstring GetWindowProcessImagePath(System& s, WindowHandle h);

// The system folder with a trailing backslash, or empty.
std::wstring GetSystemDirectoryPath(System& s);

// Whether the drive of the path's first character can be read; a path that
// begins with a backslash counts as ready without a probe.
bool IsDriveReady(System& s, const std::wstring& path);

// An existing file (not a folder) on a ready drive.
bool IsExistingFile(System& s, const std::wstring& path);

// The absolute path with every component after the head spelled as stored
// in its folder (short 8.3 names become long names).
std::wstring ExpandToLongPath(System& s, const std::wstring& path);

// The window's owner when the owner's class is exactly "TApplication", else 0.
WindowHandle GetApplicationOwnerWindow(Platform& p, WindowHandle h);

// The 0-based position of the window's monitor in the screen's list; 0 when
// that monitor is not found.
int GetMonitorIndexOfWindow(Platform& p, WindowHandle h);

// The shell folder of entry index (0 to 5) of the special-folder table,
// without a trailing backslash; empty when the index is outside the table
// or the shell gives no folder.
std::wstring GetSpecialFolderPath(System& s, int index);

// Makes sure the folder Quorvane\appName exists below the per-user
// application-data folder and gives it with a trailing backslash (the
// settings folder) when it exists now, else none. When the shell gives no
// application-data folder nothing is created.
std::optional<std::wstring> PrepareSettingsFolder(System& s, const std::wstring& appName);

}  // namespace pelnora::wintools
