// pelnora.xml: its one owner. Start-up makes it and hands it to both forms
// and the rules. It knows the file's path and pelnora's own last save, so
// that the rules can tell a change by someone else (read again) from a save
// of pelnora's (nothing to read).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/System.h"
#include "settings/XMLIniFiles.h"

namespace pelnora::settings {

class SettingsFile {
public:
    using Stamp = std::optional<std::uint64_t>;

    SettingsFile(platform::System& system, std::wstring path)
        : system_(system), path_(std::move(path)) {}
    SettingsFile(const SettingsFile&) = delete;
    SettingsFile& operator=(const SettingsFile&) = delete;

    const std::wstring& Path() const { return path_; }
    // The file's stamp now (one file query); none while there is no file.
    Stamp CurrentStamp() const { return system_.FileStamp(path_); }

    // Writes the document opened on this file and records the save as
    // pelnora's own. A failed save raises what UpdateFile raises and
    // records nothing.
    void Save(TXMLIniFile& ini);
    // Whether the file went from stamp `from` to stamp `to` only by
    // pelnora's own saves, one or several in a row.
    bool OnlyOwnSavesBetween(const Stamp& from, const Stamp& to) const {
        return ownSaves_ && ownSaves_->from == from && ownSaves_->to == to;
    }

private:
    struct OwnSaves {
        Stamp from;
        Stamp to;
    };

    platform::System& system_;
    std::wstring path_;
    std::optional<OwnSaves> ownSaves_;
};

}  // namespace pelnora::settings
