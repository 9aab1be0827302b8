// The local wall-clock time, read where it is needed so that the logic
// that stamps lines can take another clock in tests.
#pragma once

namespace pelnora::platform {

struct LocalTime {
    int year = 1970;
    int month = 1;  // 1 to 12
    int day = 1;    // 1 to 31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

// GetLocalTime on Windows, the C library's local time elsewhere.
LocalTime CurrentLocalTime();

}  // namespace pelnora::platform
