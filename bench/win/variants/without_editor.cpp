// pelnora without the maximized-size editor, which pelnora.exe makes hidden
// at start: shows what that piece of required work costs.
#include <windows.h>

#include "app/Startup.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    return pelnora::RunPelnora(instance, {.editor = false});
}
