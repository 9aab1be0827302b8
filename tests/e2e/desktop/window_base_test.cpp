// The window base links a window to its object from WM_NCCREATE to
// WM_NCDESTROY, whichever of the two ends first: an object destroyed first
// unlinks its window before destroying it, and a window destroyed with its
// owner leaves its object without a handle to touch.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

#include "ui/win32/SilentErrorBox.h"
#include "ui/win32/Win32EditorWindow.h"
#include "ui/win32/WindowBase.h"

namespace pelnora::win32 {
namespace {

// Records every message its object is handed.
class RecordingWindow final : public WindowBase {
public:
    explicit RecordingWindow(std::vector<UINT>& seen, HWND owner = nullptr) : seen_(seen) {
        if (Create(::GetModuleHandleW(nullptr), L"PelnoraWindowBaseTest", 0, WS_OVERLAPPEDWINDOW,
                   L"window base", 0, 0, 200, 100, owner) == nullptr) {
            throw std::runtime_error("the test window could not be created");
        }
    }

private:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        seen_.push_back(message);
        return ::DefWindowProcW(Hwnd(), message, wParam, lParam);
    }

    std::vector<UINT>& seen_;
};

bool Seen(const std::vector<UINT>& seen, UINT message) {
    return std::find(seen.begin(), seen.end(), message) != seen.end();
}

TEST(WindowBase, TheObjectGetsItsWindowsMessagesFromNcCreateOn) {
    std::vector<UINT> seen;
    RecordingWindow window(seen);
    ASSERT_NE(window.Hwnd(), nullptr);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), static_cast<UINT>(WM_NCCREATE));
    EXPECT_TRUE(Seen(seen, WM_CREATE));
    ::SendMessageW(window.Hwnd(), WM_APP + 7, 0, 0);
    EXPECT_EQ(seen.back(), static_cast<UINT>(WM_APP + 7));
}

TEST(WindowBase, AnObjectDestroyedFirstDestroysItsWindowWithoutHearingOfIt) {
    std::vector<UINT> seen;
    HWND hwnd = nullptr;
    {
        RecordingWindow window(seen);
        hwnd = window.Hwnd();
        seen.clear();
    }
    EXPECT_FALSE(::IsWindow(hwnd));
    EXPECT_TRUE(seen.empty());
}

TEST(WindowBase, AWindowDestroyedWithItsOwnerLeavesItsObjectWithoutAHandle) {
    std::vector<UINT> ownerSeen, ownedSeen;
    auto owner = std::make_unique<RecordingWindow>(ownerSeen);
    auto owned = std::make_unique<RecordingWindow>(ownedSeen, owner->Hwnd());
    const HWND ownedHwnd = owned->Hwnd();

    ASSERT_TRUE(::DestroyWindow(owner->Hwnd()));
    EXPECT_FALSE(::IsWindow(ownedHwnd));
    EXPECT_TRUE(Seen(ownedSeen, WM_DESTROY));
    EXPECT_EQ(owned->Hwnd(), nullptr);
    EXPECT_EQ(owner->Hwnd(), nullptr);

    // Their destructors find nothing left to unlink or destroy.
    ownedSeen.clear();
    owned.reset();
    owner.reset();
    EXPECT_TRUE(ownedSeen.empty());
}

TEST(WindowBase, TheEditorDestroyedWithItsOwnerLetsGoOfItsWindow) {
    std::vector<UINT> ownerSeen;
    RecordingWindow owner(ownerSeen);
    SilentErrorBox errorBox;
    auto editor =
        std::make_unique<Win32EditorWindow>(::GetModuleHandleW(nullptr), errorBox, owner.Hwnd());
    const HWND editorHwnd = editor->Hwnd();
    ASSERT_NE(editorHwnd, nullptr);
    EXPECT_EQ(::GetWindow(editorHwnd, GW_OWNER), owner.Hwnd());

    ASSERT_TRUE(::DestroyWindow(owner.Hwnd()));
    EXPECT_FALSE(::IsWindow(editorHwnd));
    EXPECT_EQ(editor->Handle(), platform::WindowHandle{0});
    EXPECT_EQ(editor->GetBounds(), platform::Bounds{});
    editor.reset();
}

}  // namespace
}  // namespace pelnora::win32
