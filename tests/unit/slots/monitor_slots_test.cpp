// Slots that stay with their monitor: which stored identity is whose, the
// slot a monitor uses after the list is reordered, after a monitor is
// removed and comes back, and from a table without identities; where the
// editor stores; and what the watcher moves and logs.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/fake/FakePlatform.h"
#include "unit/support/WatchingFixture.h"
#include "slots/MonitorIdentity.h"
#include "slots/MonitorSlots.h"

namespace pelnora {
namespace {

using platform::Bounds;
using platform::MonitorInfo;
using platform::Rect;
using slots::MonitorIdentity;
using slots::MonitorSlot;
using Kind = MonitorSlot::Kind;

// Interface names as Windows gives them: the model, then the connection.
const std::wstring kDellA = L"\\\\?\\DISPLAY#DEL4107#5&2a4f3b8b&0&UID4352#{e6f07b5f}";
// The four Dell names share the model part and differ only in the UID, 4352 to 4355, so a match
// between two of them has to rest on more than the model. The laptop has another model.
const std::wstring kDellB = L"\\\\?\\DISPLAY#DEL4107#5&2a4f3b8b&0&UID4353#{e6f07b5f}";
const std::wstring kDellC = L"\\\\?\\DISPLAY#DEL4107#5&2a4f3b8b&0&UID4354#{e6f07b5f}";
const std::wstring kDellD = L"\\\\?\\DISPLAY#DEL4107#5&2a4f3b8b&0&UID4355#{e6f07b5f}";
const std::wstring kLaptop = L"\\\\?\\DISPLAY#LGD05EC#4&1d6f2a1&0&UID265988#{e6f07b5f}";

// A Rect holds left, top, right and bottom, while Bounds holds left, top, width and height. kLeft
// and kRight are both 1920 by 1080; kFar is 1280 by 1024, so a window or slot can differ by size
// as well as by place.
constexpr Rect kLeft{0, 0, 1920, 1080};
constexpr Rect kRight{1920, 0, 3840, 1080};
constexpr Rect kFar{3840, 0, 5120, 1024};

// The first field stays 0 and both rectangles are equal, so entries differ just in name and
// rectangle, the two things the matching is tested on.
MonitorInfo Present(const std::wstring& name, Rect bounds) {
    return {0, bounds, bounds, false, name};
}
// Returns an optional so that a row can mix stored identities with std::nullopt for a slot that
// has none.
std::optional<MonitorIdentity> Stored(const std::wstring& name, Rect bounds) {
    return MonitorIdentity{name, bounds};
}

// Owners has one entry per present monitor, in list order: the index of its stored identity, or
// -1. The index counts empty slots too, so {nullopt, A} gives 1 for A, not 0.
TEST(MatchIdentities, EachStoredMonitorIsFoundAgainOrNotAtAll) {
    struct Row {
        const char* name;
        std::vector<MonitorInfo> present;
        std::vector<std::optional<MonitorIdentity>> stored;
        std::vector<int> owners;
    };
    // Together the rows fix an order of evidence. An equal name wins even if the rectangle
    // changed. Otherwise the same model at exactly the same rectangle counts, as when Dell B's
    // place is now held by Dell C. Equal size alone is not enough: Dell C at kFar is 1280 by 1024
    // like the stored Dell B, yet stays at -1. A rectangle by itself counts only when both names
    // are empty.
    const Row rows[] = {
        {"unchanged",
         {Present(kDellA, kLeft), Present(kLaptop, kRight)},
         {Stored(kDellA, kLeft), Stored(kLaptop, kRight)},
         {0, 1}},
        {"listed in the other order",
         {Present(kLaptop, kRight), Present(kDellA, kLeft)},
         {Stored(kDellA, kLeft), Stored(kLaptop, kRight)},
         {1, 0}},
        {"a slot without a monitor is no one's",
         {Present(kDellA, kLeft)},
         {std::nullopt, Stored(kDellA, kLeft)},
         {1}},
        {"moved on the desktop",
         {Present(kLaptop, kLeft), Present(kDellA, kRight)},
         {Stored(kDellA, kLeft), Stored(kLaptop, kRight)},
         {1, 0}},
        {"undocked: the one left moved to the origin",
         {Present(kLaptop, kLeft)},
         {Stored(kDellA, kLeft), Stored(kLaptop, kRight)},
         {1}},
        {"at another resolution",
         {Present(kLaptop, {0, 0, 1280, 800})},
         {Stored(kLaptop, kLeft)},
         {0}},
        {"two of one model stay apart by their connection",
         {Present(kDellB, kLeft), Present(kDellA, kRight)},
         {Stored(kDellA, kLeft), Stored(kDellB, kRight)},
         {1, 0}},
        {"moved to another connection, in the same place",
         {Present(kDellA, kLeft), Present(kDellC, kRight)},
         {Stored(kDellA, kLeft), Stored(kDellB, kRight)},
         {0, 1}},
        {"to another connection and elsewhere: as a twin would be, no one's",
         {Present(kLaptop, kLeft), Present(kDellC, kFar)},
         {Stored(kLaptop, kLeft), Stored(kDellB, {0, 0, 1280, 1024})},
         {0, -1}},
        {"a twin on another connection at another place is not the one unplugged",
         {Present(kDellA, kLeft)},
         {std::nullopt, Stored(kDellB, kRight)},
         {-1}},
        {"nor at another size",
         {Present(kDellA, {0, 0, 1280, 1024})},
         {std::nullopt, Stored(kDellB, kRight)},
         {-1}},
        {"two of one model, both on other connections and places: neither",
         {Present(kDellC, {5120, 0, 7040, 1080}), Present(kDellD, {7040, 0, 8960, 1080})},
         {Stored(kDellA, kLeft), Stored(kDellB, kRight)},
         {-1, -1}},
        {"names that follow the list's order, as Wine's do: by the name, not the size",
         {Present(L"\\\\?\\DISPLAY#Default_Monitor#0000&0000#{e6f07b5f}", {0, 0, 1024, 768}),
          Present(L"\\\\?\\DISPLAY#Default_Monitor#0001&0000#{e6f07b5f}", {-1280, 0, 0, 800})},
         {std::nullopt,
          Stored(L"\\\\?\\DISPLAY#Default_Monitor#0001&0000#{e6f07b5f}", {1280, 0, 2304, 768})},
         {-1, 1}},
        {"without names: by the rectangle alone",
         {Present(L"", kRight), Present(L"", kLeft)},
         {Stored(L"", kLeft), Stored(L"", kRight)},
         {1, 0}},
        {"without names, moved: not found", {Present(L"", kFar)}, {Stored(L"", kLeft)}, {-1}},
        {"the same name, elsewhere at another size; a rectangle alone is no name's",
         {Present(L"odd", kFar)},
         {Stored(L"odd", kLeft), Stored(L"other", kFar)},
         {0}},
    };
    // The row's name goes into the trace, and EXPECT lets the later rows run after one has failed.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(slots::MatchIdentities(row.present, row.stored), row.owners);
    }
    // The model is the part between the first and second "#". A name without these marks yields an
    // empty model, which must not be taken as a model that two such monitors share.
    EXPECT_EQ(slots::ModelOf(kDellA), L"DEL4107");
    EXPECT_EQ(slots::ModelOf(L"odd"), L"");
    EXPECT_EQ(slots::ModelOf(L""), L"");
}

// Three monitors on the fake desktop and a table of three slots, each on
// the monitor listed at its position: 100 pixels in from its left edge.
class MonitorSlotsTest : public ::testing::Test {
protected:
    // The order of the AddMonitor calls is the list order the tests start from: a is index 0, b is
    // 1 and c is 2.
    MonitorSlotsTest() {
        a = f.desktop.AddMonitor(kLeft, kLeft, kDellA);
        b = f.desktop.AddMonitor(kRight, kRight, kDellB);
        c = f.desktop.AddMonitor(kFar, kFar, kLaptop);
        // The monitors start at 0, 1920 and 3840, so the slots start at 100, 2020 and 3940 and
        // each lies wholly on its own monitor. Slot 2 ends at 4440, short of the 5120 where kFar
        // ends.
        for (int i = 0; i < 3; ++i) SetSlot(i, {1920 * i + 100, 10, 500, 400});
    }
    // Leaves MIdentity alone, so the table stays one without identities until StoreIdentities is
    // called.
    void SetSlot(int i, Bounds b) {
        const auto at = static_cast<std::size_t>(i);
        // False means the slot has a rectangle of its own; true, as the editor's rows use it,
        // means it follows the work area.
        table.FInit[at] = false;
        table.MLeft[at] = b.left;
        table.MTop[at] = b.top;
        table.MWidth[at] = b.width;
        table.MHeight[at] = b.height;
    }
    // The slots stored while the monitors were listed a, b, c.
    void StoreIdentities() {
        // An identity keeps the rectangle its monitor had when the slot was stored. The slot's
        // coordinates belong to that rectangle, which is what lets them be shifted when the
        // monitor has moved since.
        table.MIdentity[0] = MonitorIdentity{kDellA, kLeft};
        table.MIdentity[1] = MonitorIdentity{kDellB, kRight};
        table.MIdentity[2] = MonitorIdentity{kLaptop, kFar};
    }
    // The kind and slot of each monitor, in list order.
    std::vector<std::pair<Kind, int>> Slots() {
        // The tests change the desktop directly, so the screen must be invalidated before its list
        // is read. Calls to SlotOfMonitor that follow Slots() in a test rely on this one.
        f.screen.Invalidate();
        std::vector<std::pair<Kind, int>> slots;
        for (int i = 0; i < f.screen.MonitorCount(); ++i) {
            const MonitorSlot s = slots::SlotOfMonitor(table, f.screen, i);
            slots.emplace_back(s.kind, s.slot);
        }
        return slots;
    }

    platform::fake::FakePlatform f;
    slots::SlotTable table;
    // These ids name monitors whatever their place in the list, which is why ReorderMonitors takes
    // them. A monitor that is removed and added again gets its id from the new AddMonitor call.
    platform::MonitorId a = 0, b = 0, c = 0;
};

TEST_F(MonitorSlotsTest, WithoutIdentitiesEveryMonitorUsesTheSlotOfItsPosition) {
    using V = std::vector<std::pair<Kind, int>>;
    EXPECT_EQ(Slots(), (V{{Kind::Position, 0}, {Kind::Position, 1}, {Kind::Position, 2}}));
    EXPECT_EQ(slots::SlotOfMonitor(table, f.screen, 0).bounds, (Bounds{100, 10, 500, 400}));
    // An empty slot and a position beyond the table have none.
    table.MWidth[1] = 0;
    // Width 0 marks the slot as empty. Index 10 is past both the table and the three monitors, and
    // still has to give None rather than fail.
    EXPECT_EQ(slots::SlotOfMonitor(table, f.screen, 1).kind, Kind::None);
    EXPECT_EQ(slots::SlotOfMonitor(table, f.screen, 10).kind, Kind::None);
    // Reordered, each slot of a position lies on another monitor: none, so
    // that no window is sent onto a monitor it was not on.
    table.MWidth[1] = 500;
    // Monitor c is now at position 0, but slot 0 starts at 100, on monitor a. Slot 1 at 2020 lies
    // on b while a is at position 1, and slot 2 at 3940 lies on c while b is at position 2. The
    // width was restored first, so None comes from the place and not from an empty slot.
    f.desktop.ReorderMonitors({c, a, b});
    EXPECT_EQ(Slots(), (V{{Kind::None, -1}, {Kind::None, -1}, {Kind::None, -1}}));
}

TEST_F(MonitorSlotsTest, StoredSlotsFollowTheirMonitorsWhenTheListIsReordered) {
    StoreIdentities();
    using V = std::vector<std::pair<Kind, int>>;
    EXPECT_EQ(Slots(), (V{{Kind::Own, 0}, {Kind::Own, 1}, {Kind::Own, 2}}));
    f.desktop.ReorderMonitors({c, a, b});
    EXPECT_EQ(Slots(), (V{{Kind::Own, 2}, {Kind::Own, 0}, {Kind::Own, 1}}));
    // Index 0 is now monitor c, whose slot 2 starts at 1920 * 2 + 100 = 3940. Its rectangle has
    // not changed, so nothing is shifted.
    EXPECT_EQ(slots::SlotOfMonitor(table, f.screen, 0).bounds, (Bounds{3940, 10, 500, 400}));
}

TEST_F(MonitorSlotsTest, ADisconnectedMonitorKeepsItsSlotUntilItReturns) {
    StoreIdentities();
    using V = std::vector<std::pair<Kind, int>>;
    // The first one goes; the others move up the list and keep theirs.
    f.desktop.RemoveMonitor(a);
    EXPECT_EQ(Slots(), (V{{Kind::Own, 1}, {Kind::Own, 2}}));
    // A monitor never set up, listed third: slot 2 is the laptop's.
    const auto fresh = f.desktop.AddMonitor(kLeft, kLeft, L"\\\\?\\DISPLAY#SAM0F9E#1#{x}");
    // Taken differs from None: the slot at this position is set but belongs to another monitor.
    // The new monitor also stands exactly where the first one was, yet its model differs, so it
    // does not inherit slot 0.
    EXPECT_EQ(Slots(), (V{{Kind::Own, 1}, {Kind::Own, 2}, {Kind::Taken, -1}}));
    // The first one comes back, listed last, to its slot as it left it.
    f.desktop.RemoveMonitor(fresh);
    a = f.desktop.AddMonitor(kLeft, kLeft, kDellA);
    EXPECT_EQ(Slots(), (V{{Kind::Own, 1}, {Kind::Own, 2}, {Kind::Own, 0}}));
    EXPECT_EQ(slots::SlotOfMonitor(table, f.screen, 2).bounds, (Bounds{100, 10, 500, 400}));
}

TEST_F(MonitorSlotsTest, AStoredSlotMovesWithItsMonitorOnTheDesktop) {
    StoreIdentities();
    // The size stays 1920 by 1080; only the origin moves, from (1920, 0) to (-1920, -200). The
    // change goes through a pointer, so the screen must be invalidated afterwards.
    f.desktop.Monitor(b)->bounds = f.desktop.Monitor(b)->workArea = {-1920, -200, 0, 880};
    f.screen.Invalidate();
    const MonitorSlot s = slots::SlotOfMonitor(table, f.screen, 1);
    EXPECT_EQ(s.kind, Kind::Own);
    // The shift is -3840 across and -200 down, which puts the slot at (-1820, -190), still 100 and
    // 10 pixels in from its monitor's corner.
    EXPECT_EQ(s.bounds, (Bounds{2020 - 3840, 10 - 200, 500, 400}));
    // Edited by hand off its monitor: not set, as a slot of a position.
    table.MLeft[1] = 100;
    // The check is against the monitor the slot was stored for: 100 lies left of kRight, which
    // begins at 1920, so the shifted slot would miss the monitor as well.
    EXPECT_EQ(slots::SlotOfMonitor(table, f.screen, 1).kind, Kind::None);
    // Moved beyond the coordinate range: not set either, never wrapped round.
    table.MLeft[1] = std::numeric_limits<std::int32_t>::min() + 100;
    // Adding -3840 to a value just 100 above the smallest 32-bit integer passes the range;
    // wrapped, it would become a huge positive position.
    EXPECT_EQ(slots::SlotOfMonitor(table, f.screen, 1).kind, Kind::None);
    // The editor still stores into it.
    EXPECT_EQ(slots::SlotToStore(table, f.screen, 1), 1);
}

TEST_F(MonitorSlotsTest, TheEditorStoresIntoTheMonitorsOwnSlotElseOneNobodyUses) {
    struct Row {
        const char* name;
        std::vector<std::optional<MonitorIdentity>> identities;  // slots 0, 1, ...
        std::vector<bool> following;                             // FInit of slots 0, 1, ...
        int index;
        int slot;
    };
    const auto aId = Stored(kDellA, kLeft);
    const auto bId = Stored(kDellB, kRight);
    // Both absent identities have the rectangle of monitor a but other models, so they match none
    // of the three present monitors.
    const auto away = Stored(L"\\\\?\\DISPLAY#SAM0F9E#5&1&0&UID1#{e6f07b5f}", kLeft);
    const auto away2 = Stored(L"\\\\?\\DISPLAY#SAM0F9F#5&1&0&UID2#{e6f07b5f}", kLeft);
    std::vector<std::optional<MonitorIdentity>> full(10, away);
    std::vector<std::optional<MonitorIdentity>> fullOfPresent(10, away);
    fullOfPresent[0] = aId;
    fullOfPresent[1] = bId;
    // The row that expects 3 shows that a free slot is not just one without an identity: slots 1
    // and 2 are skipped because they are the positions of the other two listed monitors. In the
    // row before it, slot 4 is the first that follows the work area. The last row gives -1
    // although slots 1 to 9 have no identity.
    const Row rows[] = {
        {"no identities: its position", {}, {}, 1, 1},
        {"its own, wherever it is", {std::nullopt, std::nullopt, std::nullopt, bId}, {}, 1, 3},
        {"its position, taken by no one", {aId}, {}, 1, 1},
        {"its position is an absent monitor's: the first free slot that follows the work area",
         {away, std::nullopt, std::nullopt, std::nullopt},
         {false, false, false, false, true},
         0,
         4},
        {"no free slot that follows the work area: the first free one",
         {away},
         {false, false, false, false, false, false, false, false, false, false},
         0,
         3},
        {"the table full of absent monitors: the first of them", full, {}, 0, 0},
        {"present monitors' slots are never taken", fullOfPresent, {}, 2, 2},
        {"beyond the table without a slot of its own", {away2}, {}, 10, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        slots::SlotTable t;
        for (std::size_t i = 0; i < row.identities.size(); ++i) t.MIdentity[i] = row.identities[i];
        for (std::size_t i = 0; i < 10; ++i) {
            // Slots past the end of a row's list follow the work area. All get a size of 100 by
            // 100, so no choice depends on a slot being empty.
            t.FInit[i] = i < row.following.size() ? row.following[i] : true;
            t.MWidth[i] = t.MHeight[i] = 100;
        }
        EXPECT_EQ(slots::SlotToStore(t, f.screen, row.index), row.slot);
    }
}

TEST_F(MonitorSlotsTest, StoringMakesTheSlotTheMonitorsAndDropsItsOlderCopies) {
    // Two more slots carry monitor b's identity. Left in place, they would give one monitor
    // several slots, and the lookup could return an old rectangle.
    table.MIdentity[4] = MonitorIdentity{kDellB, kRight};
    table.MIdentity[6] = MonitorIdentity{kDellB, kRight};
    slots::StoreSlot(table, f.screen, 1, 1, {2000, 20, 800, 600});
    EXPECT_FALSE(table.FInit[1]);
    EXPECT_EQ(slots::SlotOfMonitor(table, f.screen, 1).bounds, (Bounds{2000, 20, 800, 600}));
    EXPECT_EQ(table.MIdentity[1], (MonitorIdentity{kDellB, kRight}));
    EXPECT_FALSE(table.MIdentity[4].has_value());
    EXPECT_FALSE(table.MIdentity[6].has_value());
}

TEST_F(MonitorSlotsTest, TheWatcherMovesToTheMonitorsOwnSlotAndSaysWhichOne) {
    StoreIdentities();
    testing::WatchingFixture watching(f);
    // The table must be handed over with its identities already stored, and before any event is
    // fired.
    watching.slots = table;
    watching.switches.change = true;
    f.desktop.ReorderMonitors({c, a, b});
    f.screen.Invalidate();
    using platform::fake::WindowCall;
    struct Row {
        const char* name;
        Rect window;  // on the monitor listed first, second, third
        WindowCall move;
    };
    // The windows are 640 by 480 and start on the monitor named. By position the laptop, now
    // first, would get slot 0 at 100; by identity it gets slot 2 at 3940. The 0 in each expected
    // call stands in for the window, which does not exist yet.
    const Row rows[] = {
        {"the laptop, listed first",
         {4000, 100, 4640, 580},
         WindowCall::Move(0, 3940, 10, 500, 400)},
        {"monitor a, listed second", {100, 100, 740, 580}, WindowCall::Move(0, 100, 10, 500, 400)},
        {"monitor b, listed third",
         {2000, 100, 2640, 580},
         WindowCall::Move(0, 2020, 10, 500, 400)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto h = f.desktop.AddWindow({.title = L"Untitled", .rect = row.window});
        // Clearing after the window is added leaves just the calls that the create event causes.
        f.desktop.ClearCalls();
        f.desktop.Fire(platform::kEventObjectCreate, h);
        WindowCall move = row.move;
        move.window = h;
        // ASSERT is needed because the next line reads the second call, which would be out of
        // range if fewer were made.
        ASSERT_EQ(f.desktop.Calls().size(), 2u);
        EXPECT_EQ(f.desktop.Calls()[1], move);
    }
}

}  // namespace
}  // namespace pelnora
