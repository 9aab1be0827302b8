/*
 * Answers whether a window's process may refuse changes, and which program it runs, from a small
 * set of processes held open. ForWindow and ProgramPath turn a window into a process id, Open
 * finds or opens the entry for it, and the answer and path are worked out once and kept there. A
 * pointer from Open holds only until the next Open, which may grow the vector or overwrite the
 * slot.
 */
#include "watch/Elevation.h"

#include <utility>

#include "wintools/Quorvane.h"

namespace pelnora::watch {

using platform::TokenIntegrity;

std::uint32_t Elevation::OwnLevel() {
    if (!ownLevel_) ownLevel_ = system_.OwnIntegrityLevel().value_or(platform::kIntegrityMedium);
    return *ownLevel_;
}

Elevation::Kept* Elevation::Open(std::uint32_t pid, bool& refused) {
    refused = false;
    for (Kept& kept : kept_) {
        if (kept.pid == pid) return &kept;
    }
    platform::LimitedOpen open = system_.OpenProcessLimited(pid);
    if (!open.process) {
        // A failed open is not kept, so the next question about this id tries again.
        refused = open.refused;
        return nullptr;
    }
    Kept kept{pid, std::move(open.process), std::nullopt, std::nullopt};
    if (kept_.size() < kKeptProcesses) {
        kept_.push_back(std::move(kept));
        return &kept_.back();
    }
    // The oldest handle is closed; its id may then name another process.
    Kept& slot = kept_[nextSlot_];
    // Slots are replaced in turn: after slot 31 comes (31 + 1) % 32 = 0.
    nextSlot_ = (nextSlot_ + 1) % kKeptProcesses;
    slot = std::move(kept);
    return &slot;
}

const std::wstring& Elevation::PathOf(Kept& kept) {
    if (!kept.path) {
        // A path that cannot be read is kept as an empty string, so it is not asked for again.
        std::wstring path = kept.process->ImagePath().value_or(std::wstring());
        if (wintools::IsExistingFile(system_, path))
            path = wintools::ExpandToLongPath(system_, path);
        kept.path = std::move(path);
    }
    return *kept.path;
}

ChangeAnswer Elevation::ForWindow(platform::WindowHandle h) {
    const std::uint32_t pid = system_.WindowProcessId(h);
    if (pid == 0) return {};
    return ForProcess(pid);
}

ChangeAnswer Elevation::ForProcess(std::uint32_t pid) {
    bool refused = false;
    Kept* kept = Open(pid, refused);
    // Gone: nothing to refuse. Refused even this: a protected process or
    // one of the system, neither of which pelnora may change.
    if (kept == nullptr)
        return {refused ? ChangeRights::MayBeRefused : ChangeRights::CanChange, {}};
    if (!kept->answer) {
        const TokenIntegrity token = kept->process->Integrity();
        ChangeAnswer answer;
        // The level counts only when the token was read; one equal to pelnora's own leaves the
        // answer at CanChange.
        if (token.kind != TokenIntegrity::Kind::Exited &&
            (token.kind == TokenIntegrity::Kind::Refused || token.level > OwnLevel())) {
            answer = {ChangeRights::MayBeRefused, PathOf(*kept)};
        }
        kept->answer = std::move(answer);
    }
    return *kept->answer;
}

std::wstring Elevation::ProgramPath(platform::WindowHandle h) {
    const std::uint32_t pid = system_.WindowProcessId(h);
    if (pid == 0) return {};
    bool refused = false;
    Kept* kept = Open(pid, refused);
    return kept == nullptr ? std::wstring() : PathOf(*kept);
}

}  // namespace pelnora::watch
