#include "wintools/Elevation.h"

#include <utility>

namespace pelnora::wintools {

using platform::TokenIntegrity;

std::uint32_t Elevation::OwnLevel() {
    if (!ownLevel_) ownLevel_ = system_.OwnIntegrityLevel().value_or(platform::kIntegrityMedium);
    return *ownLevel_;
}

ChangeAnswer Elevation::ForWindow(platform::WindowHandle h) {
    const std::uint32_t pid = system_.WindowProcessId(h);
    if (pid == 0) return {};
    return ForProcess(pid);
}

ChangeAnswer Elevation::ForProcess(std::uint32_t pid) {
    const platform::LimitedOpen open = system_.OpenProcessLimited(pid);
    // Gone: nothing to refuse. Refused even this: a protected process or
    // one of the system, neither of which pelnora may change. Neither is
    // kept, having no creation time to key it.
    if (!open.process) {
        return {open.refused ? ChangeRights::MayBeRefused : ChangeRights::CanChange, {}};
    }

    const std::uint64_t created = open.process->CreationTime();
    for (const Kept& kept : kept_) {
        if (kept.pid == pid && kept.creationTime == created && created != 0) return kept.answer;
    }

    const TokenIntegrity token = open.process->Integrity();
    if (token.kind == TokenIntegrity::Kind::Exited) return {};
    ChangeAnswer answer;
    if (token.kind == TokenIntegrity::Kind::Refused || token.level > OwnLevel()) {
        answer = {ChangeRights::MayBeRefused, open.process->ImagePath().value_or(L"")};
    }
    if (created != 0) Keep({pid, created, answer});
    return answer;
}

void Elevation::Keep(Kept kept) {
    // A process id used again replaces the ended process's answer.
    for (Kept& old : kept_) {
        if (old.pid == kept.pid) {
            old = std::move(kept);
            return;
        }
    }
    if (kept_.size() < kKeptProcesses) {
        kept_.push_back(std::move(kept));
        return;
    }
    kept_[nextSlot_] = std::move(kept);
    nextSlot_ = (nextSlot_ + 1) % kKeptProcesses;
}

}  // namespace pelnora::wintools
