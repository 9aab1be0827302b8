/* Holds a test group's Wine desktop open for the whole run. Without a client
 * the desktop closes a moment after each test and the next test has to start
 * explorer.exe again (slower, and racy while the old one shuts down).
 *   desktop-keeper.exe READY-FILE [--tray]
 * Writes READY-FILE once the desktop window exists (and, with --tray, the
 * taskbar's notification area too), then sleeps until the wineserver ends. */
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
    HANDLE ready;
    GetDesktopWindow(); /* starts explorer.exe and waits for it */
    if (argc > 2 && lstrcmpW(argv[2], L"--tray") == 0) {
        for (int i = 0; i < 200 && !FindWindowW(L"Shell_TrayWnd", NULL); i++) Sleep(50);
    }
    if (argc > 1) {
        ready = CreateFileW(argv[1], GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                            NULL);
        if (ready != INVALID_HANDLE_VALUE) CloseHandle(ready);
    }
    for (;;) Sleep(INFINITE);
}
