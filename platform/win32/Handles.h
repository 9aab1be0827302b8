// One RAII owner per Win32 handle kind, so that no early return leaks.
#pragma once

#include <windows.h>

#include <cstdint>
#include <utility>

namespace pelnora::win32 {

// Owns a handle of type Handle and gives it to Close once; InvalidValue is
// the kind's "no handle" (0, or -1 for the find handles).
template <typename Handle, auto Close, std::intptr_t InvalidValue = 0>
class Unique {
public:
    Unique() = default;
    explicit Unique(Handle value) : value_(value) {}
    Unique(const Unique&) = delete;
    Unique& operator=(const Unique&) = delete;
    Unique(Unique&& other) noexcept : value_(std::exchange(other.value_, Invalid())) {}
    Unique& operator=(Unique&& other) noexcept {
        if (this != &other) reset(std::exchange(other.value_, Invalid()));
        return *this;
    }
    ~Unique() { reset(); }

    Handle get() const { return value_; }
    explicit operator bool() const { return value_ != Invalid(); }
    Handle release() { return std::exchange(value_, Invalid()); }
    void reset(Handle value = Invalid()) {
        if (value_ != Invalid()) Close(value_);
        value_ = value;
    }

private:
    static Handle Invalid() { return reinterpret_cast<Handle>(InvalidValue); }

    Handle value_ = Invalid();
};

using UniqueHandle = Unique<HANDLE, ::CloseHandle>;
using UniqueFindHandle = Unique<HANDLE, ::FindClose, -1>;  // INVALID_HANDLE_VALUE
using UniqueModule = Unique<HMODULE, ::FreeLibrary>;
using UniqueMenu = Unique<HMENU, ::DestroyMenu>;
using UniqueIcon = Unique<HICON, ::DestroyIcon>;
using UniqueFont = Unique<HFONT, ::DeleteObject>;
using UniqueWindow = Unique<HWND, ::DestroyWindow>;
using UniqueRegKey = Unique<HKEY, ::RegCloseKey>;
// Memory the system gave with LocalAlloc (ConvertSidToStringSidW,
// CommandLineToArgvW).
template <typename Pointer>
using UniqueLocal = Unique<Pointer, ::LocalFree>;

inline HWND ToHwnd(std::uintptr_t h) { return reinterpret_cast<HWND>(h); }
inline std::uintptr_t FromHwnd(HWND h) { return reinterpret_cast<std::uintptr_t>(h); }

}  // namespace pelnora::win32
