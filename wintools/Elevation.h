// Whether pelnora can change the windows of a process: Windows refuses the
// changes a program posts to the windows of a program with a higher
// integrity level (one run as administrator, while pelnora is not). The
// level is read once per process and kept, keyed by process id and
// creation time, since ids are used again.
//
// The watcher asks only for windows it is about to maximize: a miss costs
// an open process, its creation time and its token; a hit the open and the
// creation time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Desktop.h"
#include "platform/System.h"

namespace pelnora::wintools {

enum class ChangeRights {
    CanChange,     // the same or a lower level, or the process is gone
    MayBeRefused,  // a higher level, or a token pelnora may not read
};

struct ChangeAnswer {
    ChangeRights rights = ChangeRights::CanChange;
    // Only with MayBeRefused: the program's full path, for telling the user
    // which program it is (the identity's path is empty for such a
    // program); empty when it cannot be read either.
    std::wstring program;
};

class Elevation {
public:
    // At most this many processes are kept; the oldest answer goes first.
    static constexpr std::size_t kKeptProcesses = 32;

    explicit Elevation(platform::System& system) : system_(system) {}

    ChangeAnswer ForProcess(std::uint32_t pid);
    // The window's process (GetWindowThreadProcessId); a window that is
    // gone can be changed, there being nothing to refuse.
    ChangeAnswer ForWindow(platform::WindowHandle h);

    // Pelnora's own level, read at the first question: medium when it
    // cannot be read, as pelnora asks for no more (asInvoker).
    std::uint32_t OwnLevel();

private:
    struct Kept {
        std::uint32_t pid = 0;
        std::uint64_t creationTime = 0;
        ChangeAnswer answer;
    };
    void Keep(Kept kept);

    platform::System& system_;
    std::optional<std::uint32_t> ownLevel_;
    std::vector<Kept> kept_;
    std::size_t nextSlot_ = 0;  // the one replaced when kept_ is full
};

}  // namespace pelnora::wintools
