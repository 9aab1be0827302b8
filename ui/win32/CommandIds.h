// Command ids of the main form's popup menu. WM_COMMAND with one of these,
// sent to the hidden main window (class "TmainForm"), acts exactly as the
// menu choice does.
#pragma once

namespace pelnora::win32 {

// Item i of the menu's table has the id kFirstMenuCommand + i.
inline constexpr unsigned kFirstMenuCommand = 101;
inline constexpr unsigned kCmdStop = 101;
inline constexpr unsigned kCmdChange = 103;
inline constexpr unsigned kCmdAlways = 104;
inline constexpr unsigned kCmdConfig = 105;
inline constexpr unsigned kCmdClose = 107;

inline constexpr wchar_t kMainWindowClass[] = L"TmainForm";
inline constexpr wchar_t kEditorWindowClass[] = L"TMaxConfigForm";

}  // namespace pelnora::win32
