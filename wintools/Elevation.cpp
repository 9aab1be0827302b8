#include "wintools/Elevation.h"

namespace pelnora::wintools {

using platform::TokenIntegrity;

std::uint32_t Elevation::OwnLevel() {
    if (!ownLevel_) ownLevel_ = system_.OwnIntegrityLevel().value_or(platform::kIntegrityMedium);
    return *ownLevel_;
}

ChangeRights Elevation::ForWindow(platform::WindowHandle h) {
    const std::uint32_t pid = system_.WindowProcessId(h);
    if (pid == 0) return ChangeRights::CanChange;
    return ForProcess(pid);
}

ChangeRights Elevation::ForProcess(std::uint32_t pid) {
    const platform::LimitedOpen open = system_.OpenProcessLimited(pid);
    // Gone: nothing to refuse. Refused even this: a protected process or
    // one of the system, neither of which pelnora may change. Neither is
    // kept, having no creation time to key it.
    if (!open.process) return open.refused ? ChangeRights::MayBeRefused : ChangeRights::CanChange;

    const std::uint64_t created = open.process->CreationTime();
    for (const Kept& kept : kept_) {
        if (kept.pid == pid && kept.creationTime == created && created != 0) return kept.rights;
    }

    const TokenIntegrity token = open.process->Integrity();
    if (token.kind == TokenIntegrity::Kind::Exited) return ChangeRights::CanChange;
    const bool higher = token.kind == TokenIntegrity::Kind::Refused || token.level > OwnLevel();
    const ChangeRights rights = higher ? ChangeRights::MayBeRefused : ChangeRights::CanChange;
    if (created != 0) Keep({pid, created, rights});
    return rights;
}

void Elevation::Keep(const Kept& kept) {
    // A process id used again replaces the ended process's answer.
    for (Kept& old : kept_) {
        if (old.pid == kept.pid) {
            old = kept;
            return;
        }
    }
    if (kept_.size() < kKeptProcesses) {
        kept_.push_back(kept);
        return;
    }
    kept_[nextSlot_] = kept;
    nextSlot_ = (nextSlot_ + 1) % kKeptProcesses;
}

}  // namespace pelnora::wintools
