/*
 * Drives the co-op runtime through a CoopLevel fixture and checks that two players can take turns
 * in a single scene and memory image. The active player's values are the live ones, while the
 * other's wait in the runtime and in coopPlayers until activatePlayer stashes the outgoing player
 * and loads the incoming one. The tests therefore change live state under one player, switch, and
 * compare the image or scene values with copies taken earlier. They also cover the separate pickup
 * world of each player, the tags that link pickups between those worlds, and what a level start
 * resets.
 */
#include "coop/runtime/kelvarin_coop_runtime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "coop_level.h"
#include "enemies/weapons/weapon_table.h"
#include "original/pickups/pickup_record.h"

namespace morvath::coop {
namespace {

using testing::CoopLevel;
using testing::CoopLevelOptions;
namespace layout = original::layout;
using Loot = original::CarriedLootLayout;

bool contains(const std::vector<std::uint32_t>& list, std::uint32_t value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Stores the low byte first, so 0x1234 becomes 0x34 at field and 0x12 at field + 1. The field is a
// byte offset, and both bytes must lie inside the block, because nothing here checks it.
void putWord(original::CarriedLootBlock& block, std::uint32_t field, std::uint16_t value) {
    block[field] = static_cast<std::uint8_t>(value);
    block[field + 1] = static_cast<std::uint8_t>(value >> 8);
}

// The two x values are made to differ before the call. A stash would copy 600 over 1234 and a load
// would copy 1234 over 600, so finding both unchanged shows that neither half of the swap ran.
TEST(CoopSwap, ActivatingTheActivePlayerChangesNothing) {
    CoopLevel level;
    level.scene.coopPlayers[0].x = 1234;  // not where the player stands: only a stash would fix it
    level.scene.player.x = 600;           // not stashed either
    const auto image = level.imageBytes();
    level.runtime.activatePlayer(0);
    EXPECT_EQ(level.imageBytes(), image);
    EXPECT_EQ(level.scene.coopPlayers[0].x, 1234);
    EXPECT_EQ(level.scene.player.x, 600);
    EXPECT_EQ(level.runtime.activePlayer, 0u);
}

TEST(CoopSwap, BothPlayersStartOnTheHostsStartWithTheSameImageRanges) {
    CoopLevel level;
    auto& rt = level.runtime;
    // This has to stop the test on failure, because the lines below index the list up to 12 and
    // would read past the end of a shorter one.
    ASSERT_EQ(rt.savedRanges.size(), 13u);
    EXPECT_EQ(rt.savedRanges[0], (SavedRange{657920, 226}));
    // The last range is not a constant: its start and length are read from the level image, at 8
    // bytes a placement. A count of 10 would give a length of 80.
    EXPECT_EQ(rt.savedRanges[12].offset, level.image().read32(original::PickupPoolLayout::kPlacementTable));
    EXPECT_EQ(rt.savedRanges[12].length, 8u * level.image().read16(original::PickupPoolLayout::kPlacementCount));
    EXPECT_EQ(rt.players[0].rangeBytes, rt.players[1].rangeBytes);

    const CoopPlayerLocation host = level.scene.coopPlayers[0];
    EXPECT_EQ(level.scene.coopPlayers[1], host);
    EXPECT_EQ(host.x, level.scene.player.x);
    EXPECT_EQ(host.z, level.scene.player.z);
    EXPECT_EQ(host.yaw, static_cast<std::uint32_t>(level.scene.playerYaw));
    EXPECT_EQ(host.health, 100u);
    EXPECT_TRUE(level.scene.coopSessionActive);
    EXPECT_TRUE(level.scene.menu.coopActive && level.scene.menu.coopHost && level.scene.menu.gameInProgress);

    // Copied just before the switch, so the comparison below shows what activatePlayer itself
    // writes and nothing from the level start.
    const auto image = level.imageBytes();
    const std::int16_t x = level.scene.player.x, z = level.scene.player.z;
    rt.activatePlayer(1);
    EXPECT_EQ(level.scene.coopActivePlayer, 1u);
    EXPECT_EQ(level.imageBytes(), image) << "the guest's ranges are the host's";
    EXPECT_EQ(level.scene.player.x, x);
    EXPECT_EQ(level.scene.player.z, z);
    EXPECT_EQ(level.scene.weapons.weapon, kPistol);
    EXPECT_EQ(level.scene.weapons.rounds, 15u);
}

TEST(CoopSwap, WithLootEachPlayerKeepsItsOwnLootAndWeapon) {
    CoopLevelOptions options;
    options.skipLoot = false;
    original::CarriedLootBlock host{}, guest{};
    putWord(host, Loot::kFlags, Loot::kOwnsPistol | Loot::kOwnsShotgun);
    putWord(host, Loot::kHealth, 80);
    putWord(host, Loot::kShotgunShells, 20);
    putWord(guest, Loot::kFlags, Loot::kOwnsPistol | Loot::kOwnsCarbine);
    putWord(guest, Loot::kHealth, 55);
    putWord(guest, Loot::kCarbineRounds, 30);
    std::copy(host.begin(), host.end(), options.loot.begin());
    // One buffer carries the loot of both players: the host's block begins at byte 0 and the
    // guest's at byte 50.
    std::copy(guest.begin(), guest.end(), options.loot.begin() + 50);
    options.weapons = {kShotgun, kCarbine};
    CoopLevel level(options);
    auto& rt = level.runtime;
    // Reads through to the live image, which is why this one object reports a health of 80, then
    // 55 once the guest is active, then 80 again.
    const original::CarriedLoot loot(level.image());

    EXPECT_EQ(loot.health(), 80);
    EXPECT_EQ(level.scene.weapons.weapon, kShotgun);
    EXPECT_EQ(level.scene.coopPlayers[0].health, 80u);
    // No switch has happened in this test yet, so the guest's location entry must already be
    // filled from the guest's own loot when the level is set up.
    EXPECT_EQ(level.scene.coopPlayers[1].health, 55u);
    EXPECT_EQ(level.scene.coopPlayers[1].weapon, kCarbine);
    EXPECT_EQ(rt.players[0].levelStartWeapon, kShotgun);
    EXPECT_EQ(rt.players[1].levelStartWeapon, kCarbine);
    EXPECT_EQ(rt.players[1].levelStartLoot[Loot::kHealth], 55);

    rt.activatePlayer(1);
    EXPECT_EQ(loot.health(), 55);
    EXPECT_EQ(level.scene.weapons.weapon, kCarbine);
    // The loaded rounds follow from the player's loot and weapon: 30 carbine rounds here, and 20
    // shotgun shells once the host is back.
    EXPECT_EQ(level.scene.weapons.rounds, 30u);
    EXPECT_TRUE(level.scene.weapons.ownsWeapon(kCarbine));
    EXPECT_FALSE(level.scene.weapons.ownsWeapon(kShotgun));
    EXPECT_EQ(level.scene.weapons.weaponName(), L"Carbine");

    rt.activatePlayer(0);
    EXPECT_EQ(loot.health(), 80);
    EXPECT_EQ(level.scene.weapons.weapon, kShotgun);
    EXPECT_EQ(level.scene.weapons.rounds, 20u);
    EXPECT_EQ(rt.activePlayer, 0u);
}

// Everything a player owns comes back after a round trip through the other player.
TEST(CoopSwap, ARoundTripPutsEveryPerPlayerValueBack) {
    CoopLevel level;
    auto& rt = level.runtime;
    Scene& sc = level.scene;
    const original::PlayerControlMemory mem = level.image();
    const auto hostImage = level.imageBytes();
    const std::int16_t hostX = sc.player.x;

    // A nonzero value, so that it can be told apart from the 0 expected for the host after the
    // switch back.
    const std::uint32_t leaper = layout::kEnemyPool + 208;
    // The guest must be active before the edits below. Made earlier, they would land in the host's
    // state and be stashed as the host's.
    rt.activatePlayer(1);
    sc.player.x = static_cast<std::int16_t>(hostX + 512);
    sc.playerSpeed.speed = 7;
    sc.oldX = 99;
    sc.playerYaw = 2000;
    sc.playerPitch = -100;
    sc.bobPhase = 1.5;
    sc.previousBobAmplitude = 0.25;
    sc.banner = {77, L"guest"};
    sc.muzzleFlash = 2;
    sc.footstepCounter = 5;
    sc.enemies->latchedLeaper = leaper;
    sc.enemies->gripStruggle = 200;
    sc.enemies->overlayFrames = {11, 12};
    // One word in a few of the ranges, and the shared ID-tag count outside them.
    const std::uint32_t words[] = {layout::kDamagePause, layout::kViewAngles + 6, 0x31D000 + 40, 0x31E000 + 70,
                                   layout::kCurrentWeaponSlot, 641428 + 50, layout::kCarriedLoot + Loot::kHypoTimer};
    // These addresses lie inside saved ranges, so the value must vanish from the image when the
    // host returns and reappear with the guest.
    for (const std::uint32_t w : words) mem.write16(w, 0x4321);
    mem.write16(layout::kIdTagsRecovered, 3);

    rt.activatePlayer(0);
    // The expected image is the host's earlier copy with one byte changed. The count was written
    // as a 16-bit 3, whose high byte is 0, so patching the low byte is enough as long as the high
    // byte was 0 before.
    auto expected = hostImage;
    expected[layout::kIdTagsRecovered] = 3;  // both players' count: never swapped
    EXPECT_EQ(level.imageBytes(), expected) << "the host's ranges are back";
    EXPECT_EQ(sc.player.x, hostX);
    EXPECT_EQ(sc.playerSpeed.speed, 0);
    EXPECT_EQ(sc.banner.text, L"");
    EXPECT_EQ(sc.enemies->latchedLeaper, 0u);
    EXPECT_EQ(sc.enemies->gripStruggle, 340);
    EXPECT_EQ(sc.coopPlayers[1].x, hostX + 512) << "the stash wrote the guest's location";
    EXPECT_EQ(sc.coopPlayers[1].yaw, 2000u);

    // The second half of the round trip: the values now have to come from the guest's stash, since
    // the host's have just replaced them in the live scene.
    rt.activatePlayer(1);
    EXPECT_EQ(sc.player.x, hostX + 512);
    EXPECT_EQ(sc.playerSpeed.speed, 7);
    EXPECT_EQ(sc.oldX, 99);
    EXPECT_EQ(sc.playerYaw, 2000);
    EXPECT_EQ(sc.playerPitch, -100);
    EXPECT_EQ(sc.bobPhase, 1.5);
    EXPECT_EQ(sc.previousBobAmplitude, 0.25);
    EXPECT_EQ(sc.banner.text, L"guest");
    EXPECT_EQ(sc.banner.countdown, 77u);
    EXPECT_EQ(sc.muzzleFlash, 2u);
    EXPECT_EQ(sc.footstepCounter, 5u);
    EXPECT_EQ(sc.enemies->latchedLeaper, leaper);
    EXPECT_EQ(sc.enemies->gripStruggle, 200);
    EXPECT_EQ(sc.enemies->overlayFrames, (std::array<std::uint32_t, 2>{11, 12}));
    for (const std::uint32_t w : words) EXPECT_EQ(mem.read16(w), 0x4321) << w;
}

TEST(CoopPickups, APickupTheHostTakesStaysForTheGuest) {
    CoopLevel level;
    auto& rt = level.runtime;
    Scene& sc = level.scene;
    const std::vector<std::uint32_t> start = sc.pickups.activePickups();
    ASSERT_FALSE(start.empty());
    const std::uint32_t taken = start.front();
    const original::PickupRecordView p(level.image(), taken);
    // The position is copied out before the first tick, so both players stand on exactly the same
    // spot whatever taking the pickup does to its record.
    const std::int16_t x = p.x(), y = p.y(), z = p.z();

    sc.pickups.tick(x, y, z);
    ASSERT_FALSE(contains(sc.pickups.activePickups(), taken)) << "the host took it";
    // Remembered instead of assumed to be 1, because what matters is that the host's count
    // survives the guest's turn, in which it reads 0 at first.
    const std::uint16_t hostTaken = static_cast<std::uint16_t>(sc.pickups.takenCount);

    rt.activatePlayer(1);
    EXPECT_EQ(sc.pickups.activePickups(), start) << "the guest's world still holds every pickup";
    EXPECT_EQ(sc.pickups.takenCount, 0);
    sc.pickups.tick(x, y, z);
    EXPECT_FALSE(contains(sc.pickups.activePickups(), taken)) << "and the guest can take it too";

    rt.activatePlayer(0);
    EXPECT_FALSE(contains(sc.pickups.activePickups(), taken));
    EXPECT_EQ(sc.pickups.takenCount, hostTaken);
}

TEST(CoopPickups, LevelPickupsAreTaggedByPoolIndexAndCreatedOnesShareANewTag) {
    CoopLevel level;
    auto& rt = level.runtime;
    Scene& sc = level.scene;
    const std::vector<std::uint32_t> start = sc.pickups.activePickups();
    for (std::uint32_t p = 0; p < 2; ++p) {
        ASSERT_EQ(rt.players[p].pickupTags.size(), start.size());
        // Tags count from 1 in steps of one 48-byte record: address 0x340000 gives 1, 0x340030
        // gives 2 and 0x340060 gives 3.
        for (const std::uint32_t a : start) EXPECT_EQ(rt.players[p].pickupTags.at(a), (a - 0x340000) / 48 + 1);
    }

    // The level start leaves nextPickupTag at 128, as the last test checks, so the first spawn is
    // tagged 129 and the second 130.
    for (const std::uint32_t tag : {129u, 130u}) {
        SCOPED_TRACE(tag);
        std::array<std::vector<std::uint32_t>, 2> before;
        for (std::uint32_t p = 0; p < 2; ++p) {
            // The pickup list shows the active player's world, so each list has to be gathered
            // with its own player switched in.
            rt.activatePlayer(p);
            before[p] = sc.pickups.activePickups();
        }
        rt.activatePlayer(0);
        rt.testSpawnPersonalTag(1, original::pickup_kind::kPistolClip, 10);
        // The spawn adds a record to both worlds, yet the host must still be active once it
        // returns.
        EXPECT_EQ(rt.activePlayer, 0u);
        for (std::uint32_t p = 0; p < 2; ++p) {
            rt.activatePlayer(p);
            const std::vector<std::uint32_t> after = sc.pickups.activePickups();
            ASSERT_EQ(after.size(), before[p].size() + 1) << "one record in each world";
            for (const std::uint32_t a : after) {
                // The new record is found by comparing the lists, so the test does not depend on
                // it having the same address in both worlds. Its tag is what the two copies must
                // share.
                if (!contains(before[p], a)) {
                    EXPECT_EQ(rt.players[p].pickupTags.at(a), tag);
                }
            }
        }
        rt.activatePlayer(0);
    }
}

TEST(CoopPickups, AnEmptyActionThrowsBadFunctionCall) {
    CoopLevel level;
    EXPECT_THROW(level.runtime.runForEachPlayer({}), std::bad_function_call);
    // Two players exist, so 1 is the highest valid index and 2 must be refused with an exception.
    EXPECT_THROW(level.runtime.activatePlayer(2), std::out_of_range);
}

TEST(CoopLevelStart, CheatsAreOffAndTheCampaignStartsWithThePistolAlone) {
    struct Case {
        const char* name;
        std::uint32_t runMode;
        bool pistolOnly;
    } cases[] = {{"campaign", 0, true}, {"Survival keeps the arena's loot", 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CoopLevel level;
        const original::PlayerControlMemory mem = level.image();
        const original::CarriedLoot loot(mem);
        // With each bit set beforehand, the result shows exactly which ones the level start
        // clears: 0xFF & ~0x24 is 0xDB, so bits 2 and 5 go and the rest stay.
        mem.write8(layout::kCheatFlags, 0xFF);
        loot.setWord(Loot::kFlags, Loot::kOwnsPistol | Loot::kOwnsShotgun);
        loot.setWord(Loot::kShotgunShells, 40);
        level.scene.coopScore.score = 500;
        // The run mode, like the loot and score above, must be in place before beginLevel, which
        // decides from it whether the shotgun is taken away.
        level.runtime.runMode = c.runMode;
        level.runtime.beginLevel(true, {}, {});
        EXPECT_EQ(mem.read8(layout::kCheatFlags), 0xFF & ~0x24);
        EXPECT_EQ(level.scene.coopScore, CoopScore{});
        EXPECT_EQ(level.runtime.nextPickupTag, 128u);
        // Masking leaves either 0 or the shotgun's own bit, so the campaign expects 0 and the
        // other mode expects the flag it was given.
        EXPECT_EQ(loot.word(Loot::kFlags) & Loot::kOwnsShotgun, c.pistolOnly ? 0 : Loot::kOwnsShotgun);
        if (c.pistolOnly) {
            EXPECT_EQ(loot.health(), 100);
            EXPECT_EQ(loot.word(Loot::kPistolRounds), 15);
            EXPECT_EQ(loot.word(Loot::kPistolClips), 2);
            EXPECT_EQ(level.scene.weapons.weapon, kPistol);
        }
    }
}

}  // namespace
}  // namespace morvath::coop
