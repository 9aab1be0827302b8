/*
 * Takes one reading of the real-time clock, turning its seconds into local calendar fields and its
 * nanoseconds into milliseconds, cut off: 999999999 gives 999.
 */
#include "platform/LocalClock.h"

#include <ctime>

namespace pelnora::platform {

LocalTime CurrentLocalTime() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    ::localtime_r(&now.tv_sec, &local);
    return LocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                     local.tm_min,         local.tm_sec,     static_cast<int>(now.tv_nsec / 1000000)};
}

}  // namespace pelnora::platform
