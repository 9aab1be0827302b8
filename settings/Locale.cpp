/*
 * Hands every caller one shared, lazily read format object.
 */
#include "settings/Locale.h"

namespace pelnora::settings {

const TFormatSettings& UserFormatSettings() {
    // Concurrent first calls wait for a single read.
    static const TFormatSettings settings = ReadUserFormatSettings();
    return settings;
}

}  // namespace pelnora::settings
