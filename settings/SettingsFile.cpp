#include "settings/SettingsFile.h"

#include "common/MessageText.h"
#include "settings/Errors.h"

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

void SettingsFile::ThrowChangedWhileSaving() const {
    throw ESettingsError("The settings file " + Quoted(path_) +
                         " was changed by another program each time pelnora tried to save it; "
                         "pelnora's change was not saved, so that the other one is not lost");
}

}  // namespace pelnora::settings
