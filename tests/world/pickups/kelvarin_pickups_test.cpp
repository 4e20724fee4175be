/*
 * Exercises the pickups of a level: placing and taking them, their messages and sounds, the gear
 * timers and the items thrown out of crates and enemies. Pickups are records of a fixed pool
 * inside the game image, kept in an active and a free list, and much of the state checked here is
 * read back from that image. load comes first, since it builds the lists and puts in the entries
 * due at level start. After that, each tick takes what lies at the player, ages the message queue
 * and moves or settles the rest.
 */
#include "world/pickups/kelvarin_pickups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "fixtures/error_of.h"
#include "fixtures/level_builder.h"
#include "fixtures/pickup_yard.h"
#include "original/enemies/enemy_record.h"
#include "original/image/image_layout.h"
#include "original/level/level_grid.h"
#include "original/level/object_record.h"
#include "original/pickups/pickup_record.h"
#include "original/player/carried_loot.h"
#include "original/runtime/random_state.h"
#include "original/runtime/task_record.h"
#include "world/level/level_objects.h"

namespace morvath {
namespace {

using fixtures::LevelBuilder;
using fixtures::PickupYard;
using original::CarriedLoot;
using original::CarriedLootLayout;
using original::PickupPoolLayout;
using original::PickupRecordView;
using testing::errorOf;
namespace k = original::pickup_kind;
namespace layout = original::layout;
using Lines = PickupMessageLineLayout;

// A level in an image with the component loaded on it and its sounds recorded. The player stands
// on cell (3, 3) unless a test moves it.
class PickupComponentTest : public ::testing::Test {
protected:
    // load runs before the hook is set, and a later load has to leave the hook alone: the lamp and
    // goggles test loads again and still expects sounds.
    explicit PickupComponentTest(const LevelBuilder& level = LevelBuilder().size(8, 8)) : yard(level) {
        pickups.load(yard.mem);
        pickups.soundHook = [this](std::uint32_t sound) { sounds.push_back(sound); };
    }

    // Members are built in this order, and mem and then loot take their value from the one above,
    // so yard has to stay first.
    PickupYard yard;
    original::PlayerControlMemory mem = yard.mem;
    CarriedLoot loot{mem};
    KelvarinPickups pickups;
    std::vector<std::uint32_t> sounds;

    std::uint32_t placeAt(std::uint8_t kind, int column = 3, int row = 3, std::uint8_t a = 0) {
        return yard.place({.kind = kind, .amountA = a, .column = column, .row = row});
    }
    std::wstring tickAt(int column = 3, int row = 3) {
        return pickups.tick(yard.centreX(column), 0, yard.centreZ(row));
    }
    // Ticks with the player in a far corner, where nothing is taken.
    std::wstring tickAway() { return pickups.tick(yard.centreX(7) + 200, 0, yard.centreZ(7) + 200); }
    // Reads a field of a message line straight from the image, so that the mirrored copy is tested
    // and not only the messages vector.
    std::uint16_t lineWord(std::uint32_t line, std::uint32_t field) const {
        return mem.read16(Lines::kLines + Lines::kLineSize * line + field);
    }
    std::uint32_t lineTextId(std::uint32_t line) const {
        return mem.read32(Lines::kLines + Lines::kLineSize * line + Lines::kTextId);
    }
};

// A message's hold is the length of its text, and it leaves when its age reaches hold + 40.
// "Medikit" has 7 characters, so it shows at ages 1 to 46 and is gone at 47.
TEST_F(PickupComponentTest, MedikitMessageShowsFor46TicksAndTheNextWaitsItsTurn) {
    const std::uint32_t medikit = placeAt(k::kMedikit, 3, 3, 10);
    EXPECT_EQ(tickAt(), L"Medikit");
    EXPECT_EQ(pickups.takenCount, 1);
    EXPECT_EQ(pickups.lastTakenKind, k::kMedikit);
    // The pickup has been taken by now, but its record still holds the x that the taken position
    // is compared with.
    EXPECT_EQ(pickups.lastTakenX, PickupRecordView(mem, medikit).x());
    EXPECT_EQ(pickups.lastTakenZ, yard.centreZ(3));
    EXPECT_EQ(loot.health(), 10);

    for (int age = 2; age <= 10; ++age) ASSERT_EQ(tickAway(), L"Medikit") << age;
    placeAt(k::kBattery, 3, 3);
    EXPECT_EQ(tickAt(), L"Medikit") << "age 11; the battery's message queues behind";
    ASSERT_EQ(pickups.messages.size(), 2u);
    // Only the front message ages; the battery waits at age 0 until the Medikit leaves.
    EXPECT_EQ(pickups.messages[1], (PickupMessage{L"Battery", 7, 0}));

    EXPECT_EQ(lineWord(0, Lines::kHold), 7);
    EXPECT_EQ(lineWord(0, Lines::kAge), 11);
    EXPECT_EQ(lineWord(1, Lines::kHold), 7);
    EXPECT_EQ(lineWord(1, Lines::kAge), 0);
    EXPECT_EQ(lineTextId(1), Lines::kFirstTextId + 4);
    EXPECT_EQ(lineTextId(2), 0u);
    EXPECT_EQ(lineWord(3, Lines::kX), Lines::kLineX);
    EXPECT_EQ(lineWord(3, Lines::kY), Lines::kLineY);
    EXPECT_EQ(mem.read32(Lines::kFirstLine), Lines::kLines);
    EXPECT_EQ(mem.read16(Lines::kLineCount), 2);

    for (int age = 12; age <= 46; ++age) ASSERT_EQ(tickAway(), L"Medikit") << age;
    // One call both drops the front message and gives the next its first tick, so there is no
    // blank tick between them.
    EXPECT_EQ(tickAway(), L"Battery") << "the Medikit goes at age 47; the Battery starts at age 1";
    EXPECT_EQ(pickups.messages.front().age, 1u);
    for (int age = 2; age <= 46; ++age) ASSERT_EQ(tickAway(), L"Battery") << age;
    EXPECT_EQ(tickAway(), L"");
    EXPECT_TRUE(pickups.messages.empty());
    EXPECT_EQ(mem.read32(Lines::kFirstLine), 0u);
    EXPECT_EQ(mem.read16(Lines::kLineCount), 0);
    EXPECT_EQ(lineWord(0, Lines::kHold), 0);
}

TEST_F(PickupComponentTest, AFifthMessageIsDroppedButTheTakeCounts) {
    // All five lie on the player's cell and are taken in one tick, one more than the queue holds.
    for (int i = 0; i < 5; ++i) placeAt(k::kBattery);
    EXPECT_EQ(tickAt(), L"Battery");
    EXPECT_EQ(pickups.takenCount, 5);
    EXPECT_EQ(pickups.messages.size(), KelvarinPickups::kMaxMessages);
    EXPECT_EQ(loot.word(CarriedLootLayout::kBatteries), 5);
}

TEST_F(PickupComponentTest, LampAndGogglesRunOutAfter900TicksWithOneSound) {
    struct Case {
        const char* name;
        std::uint8_t kind;
        std::uint32_t timer;
        std::uint16_t flag;
    } cases[] = {
        {"goggles", k::kNightVisionGoggles, CarriedLootLayout::kNightVisionTimer, CarriedLootLayout::kNightVisionOn},
        {"lamp", k::kShoulderLamp, CarriedLootLayout::kShoulderLampTimer, CarriedLootLayout::kShoulderLampOn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pickups.load(mem);
        sounds.clear();
        // A flag that has nothing to do with the gear, there to show that switching on and off
        // touches the gear's own bit only.
        loot.setFlags(CarriedLootLayout::kOwnsPistol);
        placeAt(c.kind);
        tickAt();
        EXPECT_EQ(loot.word(c.timer), 900);
        EXPECT_EQ(loot.flags(), CarriedLootLayout::kOwnsPistol | c.flag);
        sounds.clear();
        // The taking tick leaves the timer at the full 900, so 899 more bring it to 1 and the next
        // one switches the gear off.
        for (int i = 0; i < 899; ++i) tickAway();
        EXPECT_EQ(loot.word(c.timer), 1);
        EXPECT_TRUE(loot.flags() & c.flag);
        EXPECT_TRUE(sounds.empty());
        tickAway();
        EXPECT_EQ(loot.flags(), CarriedLootLayout::kOwnsPistol);
        // A timer at 0 must stay idle; otherwise the sound would come again or the word would wrap
        // to 65535.
        for (int i = 0; i < 50; ++i) tickAway();
        EXPECT_EQ(sounds, (std::vector<std::uint32_t>{KelvarinPickups::kGearOffSound}));
        EXPECT_EQ(loot.word(c.timer), 0);
    }
}

TEST_F(PickupComponentTest, HypoAndBootsTimersCountDownToZero) {
    // Uneven starts let one timer reach zero first; it then has to stay there while the other goes
    // on, and neither plays a sound.
    loot.setWord(CarriedLootLayout::kHypoTimer, 2);
    loot.setWord(CarriedLootLayout::kBootsTimer, 1);
    tickAway();
    EXPECT_EQ(loot.word(CarriedLootLayout::kHypoTimer), 1);
    EXPECT_EQ(loot.word(CarriedLootLayout::kBootsTimer), 0);
    tickAway();
    tickAway();
    EXPECT_EQ(loot.word(CarriedLootLayout::kHypoTimer), 0);
    EXPECT_EQ(loot.word(CarriedLootLayout::kBootsTimer), 0);
    EXPECT_TRUE(sounds.empty());
}

TEST_F(PickupComponentTest, TickSettlesRestingPickupsSpinsThemAndMovesLaunchedOnes) {
    const std::uint32_t resting = placeAt(k::kGrenades, 1, 1);
    PickupRecordView(mem, resting).setY(999);
    const std::uint32_t flying = yard.place({.kind = k::kGrenades, .column = 5, .row = 1, .vx = 20, .vy = 64});
    const std::int16_t flyingX = PickupRecordView(mem, flying).x();
    mem.write8(layout::kRenderGate, 1);

    tickAway();
    EXPECT_EQ(PickupRecordView(mem, resting).y(), PickupYard::kKindHeight) << "floor 0 + the kind's height";
    EXPECT_EQ(PickupRecordView(mem, resting).angle(1), 16);
    EXPECT_EQ(PickupRecordView(mem, flying).x(), flyingX + 20) << "moved once, not again by the update";
    EXPECT_EQ(PickupRecordView(mem, flying).angle(1), 16);
    EXPECT_EQ(mem.read8(layout::kRenderGate), 1) << "the gate is put back";
    EXPECT_EQ(mem.read16(layout::kPlayerPosition), static_cast<std::uint16_t>(yard.centreX(7) + 200));
    EXPECT_EQ(pickups.takenCount, 0);

    // 0xFF8 is 4088; 16 more make 4104, and 4096 off leaves 8.
    PickupRecordView(mem, resting).setAngle(1, 0xFF8);
    tickAway();
    EXPECT_EQ(PickupRecordView(mem, resting).angle(1), 8) << "12-bit angle wraps";
}

TEST_F(PickupComponentTest, TakingSoundsGoToTheSoundHook) {
    placeAt(k::kBattery);
    placeAt(k::kShotgun);  // the head: the walk takes it first, and its sound carries over
    tickAt();
    EXPECT_EQ(sounds, (std::vector<std::uint32_t>{15, 15}));
    EXPECT_EQ(pickups.takenCount, 2);
    // Placing puts a record at the head, so the battery, placed first, is met last and names the
    // last taken kind.
    EXPECT_EQ(pickups.lastTakenKind, k::kBattery);
    EXPECT_EQ(pickups.messages.size(), 2u);
    EXPECT_EQ(pickups.messages[0].text, L"Shotgun");
}

TEST_F(PickupComponentTest, ActivePickupsRejectsABrokenList) {
    const std::uint32_t a = placeAt(k::kBattery, 1, 1);
    const std::uint32_t b = placeAt(k::kBattery, 2, 1);
    EXPECT_EQ(pickups.activePickups(), (std::vector<std::uint32_t>{b, a}));

    struct Case {
        const char* name;
        std::uint32_t head, nextOfA;
    } cases[] = {
        {"a repeated address", b, b},
        {"below the pool", b, PickupPoolLayout::kPool - 48},
        {"past the pool", b, PickupPoolLayout::kPool + 48 * 128},
        {"misaligned", b, PickupPoolLayout::kPool + 47},
        {"a head outside the pool", 0x341800, 0},
    };
    // Records are 48 bytes and the pool has 128, so kPool + 48 * 128 is the first address past the
    // end, while kPool + 47 lies inside but starts no record. tick must refuse such a list too
    // rather than walk it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The head and a's link are both written anew per case, as the case before leaves the list
        // broken.
        mem.write32(PickupPoolLayout::kActiveHead, c.head);
        PickupRecordView(mem, a).setNext(c.nextOfA);
        EXPECT_EQ(errorOf([&] { pickups.activePickups(); }), "Invalid active pickup list");
        EXPECT_EQ(errorOf([&] { tickAway(); }), "Invalid active pickup list");
    }
}

TEST_F(PickupComponentTest, RestoreMessagesChecksEveryMessageFirst) {
    const std::vector<PickupMessage> queued = {{L"Medikit", 7, 3}};
    pickups.restoreMessages(queued);
    const std::wstring long128(128, L'x');
    struct Case {
        const char* name;
        std::vector<PickupMessage> list;
        std::string error;
    } cases[] = {
        {"hold 6 for Battery", {{L"Battery", 6, 0}}, "Invalid co-op pickup message age"},
        {"age one past hold + 40", {{L"Battery", 7, 48}}, "Invalid co-op pickup message age"},
        {"a bad second message", {{L"Grenades", 8, 0}, {L"Boots", 5, 46}}, "Invalid co-op pickup message age"},
        {"a text of 129 characters", {{std::wstring(129, L'x'), 129, 0}}, "Invalid co-op pickup message age"},
        {"five messages", std::vector<PickupMessage>(5, {L"Boots", 5, 0}), "Invalid co-op pickup messages"},
        {"age exactly hold + 40", {{L"Battery", 7, 47}}, "(no error)"},
        {"a text of 128 characters and an empty one", {{long128, 128, 168}, {L"", 0, 0}}, "(no error)"},
        {"four messages", std::vector<PickupMessage>(4, {L"Boots", 5, 1}), "(no error)"},
        {"none", {}, "(no error)"},
    };
    // Limits come from the text: hold must equal its length, at most 128, and age may be no more
    // than hold + 40, so "Boots" allows 45 and 46 is refused. The bad second message follows a
    // good one to show that nothing is taken over before the whole list has been checked.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the good queue back, because an accepted list of the case before has replaced it.
        pickups.restoreMessages(queued);
        EXPECT_EQ(errorOf([&] { pickups.restoreMessages(c.list); }), c.error);
        const bool accepted = c.error == "(no error)";
        EXPECT_EQ(pickups.messages, accepted ? c.list : queued);
        EXPECT_EQ(mem.read16(Lines::kLineCount), accepted ? c.list.size() : 1u);
        EXPECT_EQ(lineWord(0, Lines::kAge), accepted ? (c.list.empty() ? 0u : c.list[0].age) : 3u);
    }
}

TEST_F(PickupComponentTest, ResetEmptiesThePoolAndTheQueueButKeepsTheCounts) {
    placeAt(k::kBattery);
    tickAt();
    // One pickup is left lying while the battery's message still waits, so reset has something to
    // clear in both places.
    placeAt(k::kGrenades, 1, 1);
    pickups.reset();
    EXPECT_TRUE(pickups.activePickups().empty());
    EXPECT_TRUE(pickups.messages.empty());
    EXPECT_EQ(mem.read16(Lines::kLineCount), 0);
    const auto free = fixtures::freePickupAddresses(mem);
    ASSERT_EQ(free.size(), 128u);
    // The free list starts with the last record, 127, and runs over the whole pool again.
    EXPECT_EQ(free.front(), fixtures::pickupRecordAddress(127));
    EXPECT_EQ(pickups.takenCount, 1);
    EXPECT_EQ(pickups.lastTakenKind, k::kBattery);
}

TEST_F(PickupComponentTest, PlaceItemOnAGridCell) {
    mem.write32(PickupPoolLayout::kGraphicWords + 4 * 24, 0xABCD);
    pickups.placeItem(24, 300, 7, 6, 2);  // amounts keep their low bytes
    const auto placed = fixtures::activePickups(mem);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].kind, 24) << "kind 24 stays 24 here";
    // 300 - 256 leaves 44. Unlike advancePlacement, which turns kind 24 into 21, this path places
    // the kind it is given.
    EXPECT_EQ(placed[0].amountA, 300 & 0xFF);
    EXPECT_EQ(placed[0].amountB, 7);
    EXPECT_EQ(placed[0].x, yard.centreX(6));
    EXPECT_EQ(placed[0].z, yard.centreZ(2));
    EXPECT_EQ(placed[0].y, PickupYard::kKindHeight);
    EXPECT_EQ(placed[0].cell, yard.cell(6, 2));
    EXPECT_EQ(placed[0].graphic, 0xABCDu);
    EXPECT_EQ(placed[0].vy, 0);

    struct Case {
        const char* name;
        std::uint32_t kind, column, row;
    } refused[] = {{"kind 28", 28, 1, 1}, {"column past the grid", 1, 8, 1}, {"row past the grid", 1, 1, 8}};
    // The grid is 8 by 8, so 7 is the last column and row; each refusal is silent and leaves the
    // one item placed above.
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        pickups.placeItem(c.kind, 1, 1, c.column, c.row);
        EXPECT_EQ(pickups.activePickups().size(), 1u);
    }
    while (fixtures::freePickupAddresses(mem).size() > 0) pickups.placeItem(7, 0, 0, 1, 1);
    pickups.placeItem(7, 0, 0, 1, 1);
    EXPECT_EQ(pickups.activePickups().size(), 128u) << "a full pool places nothing";
}

TEST(KelvarinPickups, ItemNames) {
    EXPECT_EQ(pickupItemName(0), L"Pistol");
    EXPECT_EQ(pickupItemName(5), L"");
    EXPECT_EQ(pickupItemName(8), L"Night vision goggles");
    EXPECT_EQ(pickupItemName(24), L"DermPatch");
    EXPECT_EQ(pickupItemName(27), L"9mm ammunition clip");
    // 28 gets the general name, whereas kind 5 has an empty one.
    EXPECT_EQ(pickupItemName(28), L"Item");
}

TEST(KelvarinPickups, SwapExchangesEveryMember) {
    // One object gets a hook, a count and a message and the other only a kind, so a member left
    // behind by the swap would show on one side.
    KelvarinPickups a;
    KelvarinPickups b;
    std::vector<std::uint32_t> heard;
    a.soundHook = [&heard](std::uint32_t s) { heard.push_back(s); };
    a.takenCount = 3;
    a.messages = {{L"Boots", 5, 2}};
    b.lastTakenKind = 7;
    std::swap(a, b);
    EXPECT_EQ(a.takenCount, 0);
    EXPECT_EQ(a.lastTakenKind, 7);
    EXPECT_TRUE(a.messages.empty());
    EXPECT_FALSE(a.soundHook);
    EXPECT_EQ(b.takenCount, 3);
    EXPECT_EQ(b.messages.size(), 1u);
    ASSERT_TRUE(b.soundHook);
    b.soundHook(9);
    EXPECT_EQ(heard, (std::vector<std::uint32_t>{9}));
    a.syncMessageLines();  // nothing before a load: no image to write to
}

}  // namespace
}  // namespace morvath

namespace morvath {
namespace {

// Placement entries: two waiting for their counters, one placed at level start (the tests of
// placements take it away after the load).
LevelBuilder placementLevel() {
    // Entries are numbered in the order they are added: 0 is kind 24 with limit 3, 1 is kind 12
    // with limit 0, 2 is kind 17 with limit 1. A limit of 0 is met before any count, so entry 1 is
    // the one placed at level start; the object's contents name it as well. The two raised floors,
    // 4 and 2 steps of 32, make heights depend on the cell.
    LevelBuilder level;
    level.size(8, 8)
        .editCell(2, 1, [](fixtures::CellSpec& c) { c.floor = 4; })
        .editCell(5, 5, [](fixtures::CellSpec& c) { c.floor = 2; })
        .pickup({.column = 2, .row = 1, .kind = 24, .amountA = 5, .amountB = 6, .limit = 3})
        .pickup({.column = 6, .row = 6, .kind = 12, .amountA = 4, .limit = 0})
        .pickup({.column = 1, .row = 6, .kind = 17, .limit = 1})
        .object({.column = 5, .row = 4, .type = 20, .contents = 1, .direction = 4});
    return level;
}

// Adds the level above to the pickup fixture and starts each test with no active pickup, though
// with the counters as load left them.
class PlacementTest : public PickupComponentTest {
protected:
    PlacementTest() : PickupComponentTest(placementLevel()) {
        for (std::uint32_t r : pickups.activePickups()) yard.remove(r);  // the level-start placement
    }
    original::PickupPlacementView entry(std::uint32_t n) const {
        return original::PickupPlacementView::entry(mem, mem.read32(PickupPoolLayout::kPlacementTable), n);
    }
    std::size_t active() const { return pickups.activePickups().size(); }

    // Places an object record at cell (5, 5) facing `direction`, as the level objects leave it.
    std::uint32_t object(std::uint16_t direction) const {
        // Record 3 is used so that the crate in record 0, needed by the crate test, stays as the
        // level made it. The y of 64 is the floor of cell (5, 5), 2 * 32.
        const original::ObjectRecordView o(mem, layout::kObjectTable + 40 * 3);
        o.setX(static_cast<std::int16_t>(yard.centreX(5)));
        o.setY(64);
        o.setZ(static_cast<std::int16_t>(yard.centreZ(5)));
        o.setCell(yard.cell(5, 5));
        o.setDirection(direction);
        return o.address();
    }
    // A copy of the state bytes lets a test replay the draws or show that none were made.
    std::array<std::uint8_t, 24> randomState() const {
        std::array<std::uint8_t, 24> state{};
        mem.readBytes(layout::kRandomState, state);
        return state;
    }
};

TEST(KelvarinPickups, LoadStartsTheLevelsPickupsAfresh) {
    LevelBuilder level = placementLevel();
    level.pickup({.column = 3, .row = 2, .kind = 24, .amountA = 9, .limit = 0});
    PickupYard yard(level);
    const original::PlayerControlMemory mem = yard.mem;
    mem.fill(PickupPoolLayout::kPool, 48 * 128, 0xEE);  // the last level's records
    mem.write32(KelvarinPickups::kTask + original::TaskRecordLayout::kNext, 0x12345678);
    KelvarinPickups pickups;
    // Leftovers of a level before: the count, the kind and the messages must be reset, while x is
    // expected to survive.
    pickups.takenCount = 5;
    pickups.lastTakenKind = 3;
    pickups.lastTakenX = 77;
    pickups.messages = {{L"Boots", 5, 2}};

    pickups.load(mem);
    EXPECT_EQ(pickups.takenCount, 0);
    EXPECT_EQ(pickups.lastTakenKind, 255);
    EXPECT_EQ(pickups.lastTakenX, 77) << "kept";
    EXPECT_TRUE(pickups.messages.empty());
    EXPECT_EQ(mem.read16(Lines::kLines + Lines::kX), Lines::kLineX);
    EXPECT_EQ(mem.read32(KelvarinPickups::kTask + original::TaskRecordLayout::kNext), 0u);
    EXPECT_EQ(mem.read32(PickupPoolLayout::kPoolBase), PickupPoolLayout::kPool);

    const auto placed = fixtures::activePickups(mem);
    ASSERT_EQ(placed.size(), 2u) << "the two level-start entries, the later one at the head";
    EXPECT_EQ(placed[0].kind, k::kDermPatch);
    EXPECT_EQ(placed[0].amountA, 9);
    EXPECT_EQ(placed[0].x, yard.centreX(3));
    EXPECT_EQ(placed[1].kind, 12);
    EXPECT_EQ(placed[1].bounce, 0) << "records start cleared";
    EXPECT_EQ(fixtures::freePickupAddresses(mem).size(), 126u);
    EXPECT_EQ(mem.read16(PickupPoolLayout::kPlacementCount), 4);

    pickups.advancePlacement(1, 2);
    EXPECT_EQ(pickups.activePickups().size(), 3u) << "the waiting entries count from 0";
}

TEST_F(PlacementTest, AdvancePlacementPlacesWhenTheCounterReachesTheLimit) {
    // The counter goes from 0 to 2, short of 3; the next 2 would make 4 and is cut to 3, which
    // places the item.
    pickups.advancePlacement(2, 0);
    EXPECT_EQ(active(), 0u);
    EXPECT_EQ(entry(0).counter(), 2);
    pickups.advancePlacement(2, 0);
    ASSERT_EQ(active(), 1u) << "placed on the 2nd call";
    EXPECT_EQ(entry(0).counter(), 3) << "held at the limit";
    pickups.advancePlacement(2, 0);
    EXPECT_EQ(active(), 2u) << "and again at every call at the limit";

    const auto placed = fixtures::activePickups(mem).front();
    EXPECT_EQ(placed.kind, k::kDermPatch) << "kind 24 is placed as 21";
    EXPECT_EQ(placed.amountA, 5);
    EXPECT_EQ(placed.amountB, 6);
    EXPECT_EQ(placed.x, yard.centreX(2));
    EXPECT_EQ(placed.z, yard.centreZ(1));
    EXPECT_EQ(placed.y, 4 * 32 + PickupYard::kKindHeight);
    EXPECT_EQ(placed.cell, yard.cell(2, 1));
    EXPECT_EQ(placed.vx, 0);
    EXPECT_EQ(placed.bounce, 0);

    for (int call = 1; call <= 3; ++call) {
        // Entry 1's counter is cut back to its limit of 0 after each step, so the condition is met
        // every time.
        pickups.advancePlacement(1, 1);
        EXPECT_EQ(active(), 2u + call) << "limit 0 places at every call";
        EXPECT_EQ(entry(1).counter(), 0);
    }
}

TEST_F(PlacementTest, AdvancePlacementEdges) {
    pickups.advancePlacement(300, 0);  // 300 taken as 8 bits is 44, held at the limit 3
    EXPECT_EQ(active(), 1u);
    // The level has entries 0 to 2, so 3 is the first number refused; the largest value shows that
    // the bound check does not wrap.
    pickups.advancePlacement(1, 3);  // no such entry
    pickups.advancePlacement(1, 0xFFFFFFFF);
    EXPECT_EQ(active(), 1u);

    while (!fixtures::freePickupAddresses(mem).empty()) yard.place({.kind = 7});
    pickups.advancePlacement(1, 2);
    EXPECT_EQ(entry(2).counter(), 1) << "a full pool still counts";
    EXPECT_EQ(active(), 128u);
    yard.remove(pickups.activePickups().front());
    // A step of 0 is enough, as the counter already stands at the limit and only a free record was
    // missing.
    pickups.advancePlacement(0, 2);
    EXPECT_EQ(PickupRecordView(mem, pickups.activePickups().front()).kind(), k::kHypoPack)
        << "placed at the next advance that finds a free record";
}

TEST_F(PlacementTest, SpawnAtObjectThrowsTheContentsTheWayTheObjectFaces) {
    struct Case {
        std::uint16_t direction;
        int sx, sz;  // the base speed's sign on x and z
    } cases[] = {{0, 0, -1}, {1, 1, -1}, {2, 1, 0}, {3, 1, 1}, {4, 0, 1}, {5, -1, 1}, {6, -1, 0}, {7, -1, -1}, {8, 0, 0}};
    // Even directions point along an axis and odd ones along a diagonal; 8 matches none of them
    // and leaves only the jitter. Entry 1 has limit 0, so each pass throws an item.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        const auto state = randomState();
        pickups.spawnAtObject(object(c.direction), 1);
        const auto thrown = fixtures::activePickups(mem).front();

        // The same draws again, in the order: base magnitudes (x first), x jitter, z jitter.
        mem.writeBytes(layout::kRandomState, state);
        // Gives 16 to 31 with the sign asked for. A sign of 0 must not draw, or the jitter drawn
        // later would come from the wrong numbers.
        auto magnitude = [&](int sign) { return sign == 0 ? 0 : sign * static_cast<int>(16 + (original::nextRandom(mem) & 15)); };
        const int bx = magnitude(c.sx);
        // Separate statements fix the order of the draws, which one expression with both calls
        // could leave open.
        const int bz = magnitude(c.sz);
        const int jx = static_cast<int>(original::nextRandom(mem) & 15) - 8;
        const int jz = static_cast<int>(original::nextRandom(mem) & 15) - 8;
        EXPECT_EQ(thrown.vx, bx + jx);
        EXPECT_EQ(thrown.vz, bz + jz);
        EXPECT_EQ(thrown.vy, 64);
        EXPECT_EQ(thrown.bounce, 32);
        EXPECT_EQ(thrown.x, yard.centreX(5));
        EXPECT_EQ(thrown.z, yard.centreZ(5));
        EXPECT_EQ(thrown.cell, yard.cell(5, 5));
        EXPECT_EQ(thrown.y, 2 * 32 + PickupYard::kKindHeight);
        EXPECT_EQ(thrown.kind, 12);
    }
}

TEST_F(PlacementTest, EveryPickupRestsAtItsOwnKindsHeight) {
    // Distinct heights, so that a height read for another kind shows (kind 24 is placed as 21).
    const auto setHeight = [&](std::uint8_t kind, std::int16_t height) {
        mem.write16(PickupPoolLayout::kKindHeights + 2 * kind, static_cast<std::uint16_t>(height));
    };
    setHeight(k::kDermPatch, 40);
    setHeight(k::kPlacedDermPatch, 90);
    setHeight(k::kGrenades, 12);
    setHeight(k::kMedikit, 7);

    // Three steps at once reach the limit. The height has to be the 40 of kind 21, not the 90 set
    // for kind 24.
    pickups.advancePlacement(3, 0);
    EXPECT_EQ(fixtures::activePickups(mem).front().y, 4 * 32 + 40) << "a placement of kind 24 rests as a DermPatch";

    pickups.spawnAtObject(object(2), 1);
    const std::uint32_t thrown = pickups.activePickups().front();
    EXPECT_EQ(PickupRecordView(mem, thrown).y(), 2 * 32 + 12) << "grenades out of an object";
    PickupRecordView(mem, thrown).setVelocityX(0);  // straight up and down, onto the same cell
    PickupRecordView(mem, thrown).setVelocityZ(0);

    const std::uint32_t resting = placeAt(k::kMedikit, 1, 1);
    PickupRecordView(mem, resting).setY(500);
    mem.write8(layout::kRenderGate, 1);
    // The flight ends with a vertical speed of 0; 200 ticks bound the loop, so a pickup that keeps
    // moving fails the checks below instead of hanging the test.
    for (int t = 0; t < 200 && PickupRecordView(mem, thrown).velocityY() != 0; ++t) tickAway();
    EXPECT_EQ(PickupRecordView(mem, resting).y(), 7) << "a resting Medikit settles on its floor";
    EXPECT_EQ(PickupRecordView(mem, thrown).velocityY(), 0);
    EXPECT_EQ(PickupRecordView(mem, thrown).y(), 2 * 32 + 12) << "the thrown grenades land at their own height";
}

TEST_F(PlacementTest, SpawnAtObjectInDirection2StaysInItsRanges) {
    // Facing +x, vx is 16 to 31 plus -8 to 7, hence 8 to 38, and vz is jitter alone. Repeating it
    // 64 times gives the draws room to stray.
    for (int i = 0; i < 64; ++i) {
        pickups.spawnAtObject(object(2), 1);
        const auto thrown = fixtures::activePickups(mem).front();
        ASSERT_GE(thrown.vx, 8);
        ASSERT_LE(thrown.vx, 38);
        ASSERT_GE(thrown.vz, -8);
        ASSERT_LE(thrown.vz, 7);
        yard.remove(thrown.address);
    }
}

TEST_F(PlacementTest, SpawnAtObjectThatPlacesNothingDrawsNothing) {
    const auto state = randomState();
    pickups.spawnAtObject(object(2), 0);  // counted, below its limit
    EXPECT_EQ(entry(0).counter(), 1);
    pickups.spawnAtObject(object(2), 3);  // no such entry
    EXPECT_EQ(active(), 0u);
    // Drawing for an item that never appears would shift the random results that come after it.
    EXPECT_EQ(randomState(), state);

    while (!fixtures::freePickupAddresses(mem).empty()) yard.place({.kind = 7});
    // advancePlacement still counts with a full pool, but a throw gives up earlier and leaves the
    // counter at 0.
    pickups.spawnAtObject(object(2), 2);
    EXPECT_EQ(entry(2).counter(), 0) << "a full pool stops it before the count";
}

TEST_F(PlacementTest, BrokenCrateThrowsItsContents) {
    LevelObjects objects;
    objects.load(mem, false);
    // Joins the two components: the level objects report the object's address and its contents
    // entry, and the pickups do the throwing.
    objects.pickupHook = [this](std::uint32_t o, std::uint32_t e) { pickups.spawnAtObject(o, e); };
    const original::ObjectRecordView crate(mem, layout::kObjectTable);
    crate.setFlags(crate.flags() | original::kObjectFlagDestroyed);
    // The countdown ends within the single tick below, which is when the contents come out.
    crate.setCountdown(1);
    objects.tick();

    const auto thrown = fixtures::activePickups(mem);
    ASSERT_EQ(thrown.size(), 1u);
    EXPECT_EQ(thrown[0].kind, 12);
    EXPECT_EQ(thrown[0].x, crate.x());
    EXPECT_EQ(thrown[0].cell, yard.cell(5, 4));
    EXPECT_GE(thrown[0].vz, 16 - 8) << "thrown along +z";
    EXPECT_EQ(thrown[0].vy, 64);
}

TEST_F(PlacementTest, DropEnemyItemThrowsTheEnemysEntryWhenItCanBePlaced) {
    const original::EnemyRecord enemy(mem, layout::kEnemyPool);
    enemy.setX(yard.centreX(2));
    enemy.setZ(yard.centreZ(5));
    // A drop counts as one step, so this limit is met at once.
    enemy.setDropEntry(2);  // limit 1
    pickups.dropEnemyItem(enemy.address());
    const auto thrown = fixtures::activePickups(mem);
    ASSERT_EQ(thrown.size(), 1u);
    EXPECT_EQ(thrown[0].kind, k::kHypoPack);
    EXPECT_EQ(thrown[0].x, yard.centreX(2));
    EXPECT_EQ(thrown[0].vy, 64);

    enemy.setDropEntry(0xFF);  // carries nothing: no entry of that number
    pickups.dropEnemyItem(enemy.address());
    EXPECT_EQ(active(), 1u);

    while (!fixtures::freePickupAddresses(mem).empty()) yard.place({.kind = 7});
    // Entry 0 exists, unlike 0xFF, so only the full pool can stop the drop before the count.
    enemy.setDropEntry(0);
    EXPECT_EQ(errorOf([&] { pickups.dropEnemyItem(enemy.address()); }), "(no error)") << "a full pool drops nothing";
    EXPECT_EQ(entry(0).counter(), 0) << "and counts nothing";
}

}  // namespace
}  // namespace morvath
