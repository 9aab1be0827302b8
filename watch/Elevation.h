// Whether pelnora can change the windows of a process, and the path of its
// program. Windows refuses the changes a program posts to the windows of a
// program with a higher integrity level (one run as administrator, while
// pelnora is not). Both are read through one open with the limited right,
// which a program may have for nearly every other, so the path is read
// also for a program that runs as administrator.
//
// The handles of the last kKeptProcesses processes stay open: while pelnora
// holds a handle, Windows gives no other process its id, so a kept process
// is found again by its id alone and a kept answer costs no open, no
// creation time and no close.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Desktop.h"
#include "platform/System.h"

namespace pelnora::watch {

enum class ChangeRights {
    CanChange,     // the same or a lower level, or the process is gone
    MayBeRefused,  // a higher level, or a token pelnora may not read
};

struct ChangeAnswer {
    ChangeRights rights = ChangeRights::CanChange;
    // Only with MayBeRefused: the program's full path, for telling the user
    // which program it is; empty when it cannot be read either.
    std::wstring program;
};

class Elevation {
public:
    // At most this many processes are kept; the oldest goes first.
    static constexpr std::size_t kKeptProcesses = 32;

    explicit Elevation(platform::System& system) : system_(system) {}

    ChangeAnswer ForProcess(std::uint32_t pid);
    // The window's process (GetWindowThreadProcessId); a window that is
    // gone can be changed, there being nothing to refuse.
    ChangeAnswer ForWindow(platform::WindowHandle h);
    // The whole path of the window's program (QueryFullProcessImageNameW,
    // in long form when the file exists on a ready drive); empty when it
    // cannot be read.
    std::wstring ProgramPath(platform::WindowHandle h);

    // Pelnora's own level, read at the first question: medium when it
    // cannot be read, as pelnora asks for no more (asInvoker).
    std::uint32_t OwnLevel();

private:
    struct Kept {
        std::uint32_t pid = 0;
        std::unique_ptr<platform::LimitedProcess> process;
        std::optional<ChangeAnswer> answer;
        std::optional<std::wstring> path;
    };
    // The kept process of the id, opened and kept now if need be; null
    // when it cannot be opened (refused says whether it was refused).
    Kept* Open(std::uint32_t pid, bool& refused);
    const std::wstring& PathOf(Kept& kept);

    platform::System& system_;
    std::optional<std::uint32_t> ownLevel_;
    std::vector<Kept> kept_;
    std::size_t nextSlot_ = 0;  // the one replaced when kept_ is full
};

}  // namespace pelnora::watch
