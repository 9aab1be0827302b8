// The per-application rules and the decision log as the main form uses
// them: read from the settings file, checked again when its stamp changes,
// and asked for each window the usual tests have accepted.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/AppendFile.h"
#include "platform/Platform.h"
#include "watch/DecisionLog.h"
#include "watch/Rules.h"

namespace pelnora::watch {

class WindowRules {
public:
    WindowRules(platform::Platform& platform, platform::AppendFiles& logFiles,
                const std::wstring& settingsFile);

    // Reads the rules again when the settings file has changed and sets the
    // log's switch from them. A broken rule or an unreadable file keeps the
    // rules read before; its message comes back once for that stamp.
    [[nodiscard]] std::optional<std::string> Refresh();
    // Writes the log's buffered lines; a write failure's message comes back
    // once.
    [[nodiscard]] std::optional<std::string> FlushLog() { return log_.Flush(); }
    // pelnora's own save of the settings file, which is then no change.
    void OwnSave(const std::function<void()>& save) { book_.OwnSave(save); }

    // Whether any rule or a default can change what happens to a window.
    bool Active() const { return book_.Rules().Active(); }
    bool Logging() const { return log_.Enabled(); }
    bool LateWindows() const { return book_.Rules().lateWindows; }
    bool Notices() const { return book_.Rules().notices; }
    // How often the rules were read from the file.
    int Loads() const { return book_.Loads(); }

    // The rules' decision for a window the usual tests accepted. The
    // executable is looked up only when a rule could still match by it;
    // `path` gives it when the caller has it already. Reads the title and
    // class into `described` unless it holds them already.
    RuleDecision Decide(platform::WindowHandle h, Decision& described,
                               const std::optional<std::wstring>& path = std::nullopt);

    // The window's title and class as the log shows them, before any test.
    Decision Describe(platform::WindowHandle h);
    void Record(const Decision& decision) { log_.Record(decision); }
    void Forget(platform::WindowHandle h) { log_.Forget(h); }
    void ForgetAll() { log_.ForgetAll(); }

private:
    platform::Platform& platform_;
    RuleBook book_;
    DecisionLog log_;
};

}  // namespace pelnora::watch
