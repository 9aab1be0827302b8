#include "settings/SettingsFile.h"

namespace pelnora::settings {

void SettingsFile::Save(TXMLIniFile& ini) {
    const Stamp before = CurrentStamp();
    ini.UpdateFile();
    const Stamp after = CurrentStamp();
    // Saves in a row (the editor's, then the switches' at Exit) make one
    // run from the stamp before the first to the stamp after the last.
    if (ownSaves_ && ownSaves_->to == before) {
        ownSaves_->to = after;
    } else {
        ownSaves_ = OwnSaves{before, after};
    }
}

}  // namespace pelnora::settings
