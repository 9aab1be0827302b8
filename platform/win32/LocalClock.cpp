/*
 * Takes every field, milliseconds included, from one GetLocalTime reading, so they belong
 * together.
 */
#include "platform/LocalClock.h"

#include <windows.h>

namespace pelnora::platform {

LocalTime CurrentLocalTime() {
    SYSTEMTIME t{};
    ::GetLocalTime(&t);
    return LocalTime{t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
}

}  // namespace pelnora::platform
