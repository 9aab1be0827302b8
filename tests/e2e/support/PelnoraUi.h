// Driving pelnora's hidden main window, tray icon and menu from a test, and
// preparing its settings file.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <string_view>

#include "support/E2e.h"

namespace pelnora::e2e {

// Handled when this returns; fails the test when pelnora does not answer,
// e.g. because a menu or a box waits for the user.
void Send(HWND main, UINT message, WPARAM wParam, LPARAM lParam);
void SendCommand(HWND main, unsigned id);
void SendTray(HWND main, UINT mouseMessage);
// For the commands that open a modal loop (the menu, the editor, an exit
// that may show a box).
void PostCommand(HWND main, unsigned id);
void PostTray(HWND main, UINT mouseMessage);

// A click of the left mouse button at a point of the screen.
void ClickAt(int x, int y);

// The open popup menu of the process, if any ("#32768" is the menu class).
HWND OpenMenu(DWORD processId);
// Whether the window's thread tracks a menu: only then does a click beside
// the menu reach it (an earlier one goes to the window under the mouse).
bool TracksMenu(HWND window);
bool MenuOpen(HWND main, DWORD processId);
// Clicks beside the menu and waits until the menu has gone.
bool CloseMenuByClickingElsewhere(DWORD processId);

// Waits until a freshly started pelnora watches: a new window of this
// process gets maximized. A window made before the hook existed never is, so
// each try makes a fresh one. The probe that was maximized, or null.
std::unique_ptr<LocalWindow> WaitUntilWatching();

// A balloon of the notification area in view, if any: the shell draws them
// as tool tips.
HWND VisibleBalloon();

// Whether the window's thread reads its messages (answers within 100 ms).
bool Answers(HWND window);

// Opens the editor through the menu command and waits until it shows; its
// window, or null.
HWND OpenEditor(HWND main, DWORD processId);
std::wstring Caption(HWND window);
// The editor's caption on the monitor with this number (モニタN).
std::wstring CaptionFor(int monitorNumber);
// A monitor's work area grown by the sizing frame on every side: where a
// maximized window lies, and the editor after Reset.
Rect WorkAreaRect(const Monitor& m);

// Writes slot 0 of the maximized-size table as a fixed slot, and the two
// remembered switches, into the settings file (made with its folders).
void WriteSlot0(const Rect& r);
void WriteSwitches(bool change, bool always);
// Replaces the settings file with this text (made with its folders).
void WriteSettingsText(std::string_view xml);

}  // namespace pelnora::e2e
