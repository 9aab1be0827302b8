// Runs a piece of code on every way out of a scope: a return, the end of the
// block or an exception. The one guard for putting back a flag, a mode or a
// state that a scope changed for its duration.
//
//   icon.SetEnabled(false);
//   const ScopeExit enableAgain([&] { icon.SetEnabled(true); });
#pragma once

#include <type_traits>
#include <utility>

namespace pelnora {

template <typename Action>
class [[nodiscard]] ScopeExit {
    static_assert(std::is_invocable_v<Action&>);

public:
    explicit ScopeExit(Action action) noexcept(std::is_nothrow_move_constructible_v<Action>)
        : action_(std::move(action)) {}
    // Reached also while an exception is in flight, so the action must not
    // throw; if it does, the destructor's noexcept ends the program.
    ~ScopeExit() { action_(); }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    Action action_;
};

}  // namespace pelnora
