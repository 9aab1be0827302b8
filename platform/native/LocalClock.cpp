/*
 * Reads the system clock once and splits that single reading into local calendar fields and
 * milliseconds, so the parts cannot come from different moments.
 */
#include "platform/LocalClock.h"

#include <chrono>
#include <ctime>

namespace pelnora::platform {

LocalTime CurrentLocalTime() {
    using namespace std::chrono;
    const auto since = system_clock::now().time_since_epoch();
    const auto wholeSeconds = duration_cast<seconds>(since);
    const std::time_t now = static_cast<std::time_t>(wholeSeconds.count());
    std::tm local{};
    ::localtime_r(&now, &local);
    // What remains after the whole seconds: 12.345 s since the epoch gives 345.
    const int millisecond =
        static_cast<int>(duration_cast<milliseconds>(since - wholeSeconds).count());
    return LocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                     local.tm_min,         local.tm_sec,     millisecond};
}

}  // namespace pelnora::platform
