// pelnora.xml: its one owner. Start-up makes it and hands it to both forms
// and the rules. It knows the file's path and pelnora's own last save, so
// that the rules can tell a change by someone else (read again) from a save
// of pelnora's (nothing to read).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/AtomicFile.h"
#include "platform/System.h"
#include "settings/XMLIniFiles.h"

namespace pelnora::settings {

// The settings file's name in its folder, and the decision log's beside it.
inline constexpr wchar_t kSettingsFileName[] = L"pelnora.xml";
inline constexpr wchar_t kLogFileName[] = L"pelnora.log";

// The file of that name in a folder (which ends in a backslash), and the
// decision log beside a settings file.
inline std::wstring SettingsFileIn(const std::wstring& folder) {
    return folder + kSettingsFileName;
}
inline std::wstring LogFileBeside(const std::wstring& settingsFile) {
    const std::size_t slash = settingsFile.find_last_of(L"\\/");
    return (slash == std::wstring::npos ? std::wstring() : settingsFile.substr(0, slash + 1)) +
           kLogFileName;
}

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

    // The document on the file, read by read(ini), whose result comes back;
    // nothing is saved (opening alone may make a new, empty file).
    template <typename Reader>
    auto Read(Reader&& read) const {
        TXMLIniFile ini(path_);
        return read(ini);
    }
    // As Read, for a file that is there: none while there is no file, which
    // opening would make.
    template <typename Reader>
    auto ReadExisting(Reader&& read) const
        -> std::optional<decltype(read(std::declval<TXMLIniFile&>()))> {
        if (path_.empty() || !platform::FileExists(path_)) return std::nullopt;
        TXMLIniFile ini(path_);
        return read(ini);
    }
    // The document on the file, changed by change(ini) and saved as
    // pelnora's own save; a change that returns false saves nothing. When
    // another program saved the file after it was loaded, its save would be
    // lost: the file is loaded and changed again, at most kEditAttempts
    // times, then ESettingsError says so and nothing is saved.
    template <typename Change>
    void Edit(Change&& change) {
        for (int attempt = 1;; ++attempt) {
            const Stamp loaded = CurrentStamp();
            TXMLIniFile ini(path_);
            if constexpr (std::is_same_v<decltype(change(ini)), bool>) {
                if (!change(ini)) return;
            } else {
                change(ini);
            }
            if (CurrentStamp() == loaded) return Save(ini);
            if (attempt == kEditAttempts) ThrowChangedWhileSaving();
        }
    }
    static constexpr int kEditAttempts = 3;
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
    [[noreturn]] void ThrowChangedWhileSaving() const;

    struct OwnSaves {
        Stamp from;
        Stamp to;
    };

    platform::System& system_;
    std::wstring path_;
    std::optional<OwnSaves> ownSaves_;
};

}  // namespace pelnora::settings
