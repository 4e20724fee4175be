/*
 * Lets two players share one Scene by keeping whichever is not being simulated in a
 * CoopPlayerState and exchanging them on demand. stashPlayer copies the active player out of the
 * Scene and image, and activatePlayer builds on it to bring the other one in. beginLevel must run
 * first for a level: it picks the image ranges to save and fills both states from the same start.
 * runForEachPlayer then uses the swap to repeat an action in both worlds. They all rely on
 * activePlayer, which the Scene's coopActivePlayer mirrors.
 */
#include "coop/runtime/kelvarin_coop_runtime.h"

#include <algorithm>
#include <span>
#include <stdexcept>
#include <type_traits>

#include "original/image/image_layout.h"
#include "original/pickups/pickup_award.h"
#include "original/pickups/pickup_record.h"

namespace morvath::coop {

namespace {

namespace layout = original::layout;
using Loot = original::CarriedLootLayout;

// The highest valid index, not a count, so loops over the players run up to and including it.
constexpr std::uint32_t kLastPlayer = 1;
constexpr std::uint32_t kFirstCreatedTag = 128;  // the level's own pickups use 1..128
constexpr std::uint8_t kCoopClearedCheats = layout::kCheatNoDamage | layout::kCheatUnlimitedAmmo;
constexpr std::int16_t kStartHealth = 100;
constexpr std::uint16_t kPistolRounds = 15;
constexpr std::uint16_t kPistolClips = 2;

// A swap moves the two components whole, several times a host step: their moves must be real
// moves, never copies.
static_assert(std::is_nothrow_move_constructible_v<KelvarinWeapons> && std::is_nothrow_move_assignable_v<KelvarinWeapons>);
static_assert(std::is_nothrow_move_constructible_v<KelvarinPickups> && std::is_nothrow_move_assignable_v<KelvarinPickups>);

// The size of a player's rangeBytes, where the ranges lie back to back in list order: lengths 4, 2
// and 10 give 16 bytes, with the ranges starting at 0, 4 and 6.
std::uint32_t totalLength(const std::vector<SavedRange>& ranges) {
    std::uint32_t total = 0;
    for (const SavedRange& r : ranges) total += r.length;
    return total;
}

}  // namespace

KelvarinCoopRuntime::KelvarinCoopRuntime(Scene& s, CoopRuntimePlatform platform)
    : scene(&s),
      programFile(std::move(platform.programFile)),
      clock_(platform.transport.clock),
      clipboard_(platform.clipboard),
      privacy_(std::move(platform.privacy)),
      logSessionError_(std::move(platform.logSessionError)),
      logSessionLine_(std::move(platform.logSessionLine)) {
    // Made in the body, once every member exists. If it throws, the destructor does not run and
    // the members built so far clean up after themselves.
    createCoopSession(session, platform.transport);
}

KelvarinCoopRuntime::~KelvarinCoopRuntime() {
    // A game closed during a session leaves it as its player would: the teammate is told.
    if (session && isCoopSessionActive(*session)) leaveCoopSession(*session);
    destroyCoopSession(session);
}

// Leaves out the weapon and pickup components. While a player is active these live in the Scene,
// and what its CoopPlayerState holds in their place is not current until activatePlayer swaps them
// back.
void KelvarinCoopRuntime::stashPlayer() {
    Scene& sc = *scene;
    const original::PlayerControlMemory mem = sc.image();
    const original::CarriedLoot loot(mem);
    // The image's loot block is the source for health. It is copied first so that the saved
    // movement and the location below both carry the current value.
    sc.player.health = loot.health();

    CoopPlayerState& p = players[activePlayer];
    p.movement = {sc.player, sc.playerSpeed, sc.playerByte, sc.playerWord, sc.playerHalf};
    p.previousPosition = {sc.oldX, sc.oldY, sc.oldZ};
    p.viewBob = {sc.bobPhase, sc.previousBobPhase, sc.bobAmplitude, sc.previousBobAmplitude};
    p.view = {sc.playerYaw, sc.playerPitch};
    p.messageText = sc.banner.text;
    p.messageFrames = sc.banner.countdown;
    p.muzzleFlash = sc.muzzleFlash;
    p.footstepTimer = sc.footstepCounter;
    // Without an enemy population the overlay saved earlier stays as it was.
    if (sc.enemies) {
        const KelvarinEnemies& e = *sc.enemies;
        p.overlay = {e.latchedLeaper, e.gripStruggle, e.overlayFrames[0], e.overlayFrames[1]};
    }

    // resize keeps the capacity: a warm swap allocates nothing.
    p.rangeBytes.resize(totalLength(savedRanges));
    std::uint32_t at = 0;
    for (const SavedRange& r : savedRanges) {
        mem.readBytes(r.offset, std::span(p.rangeBytes).subspan(at, r.length));
        at += r.length;
    }

    CoopPlayerLocation& where = sc.coopPlayers[activePlayer];
    where.x = sc.player.x;
    where.y = sc.player.y;
    where.z = sc.player.z;
    where.yaw = static_cast<std::uint32_t>(sc.playerYaw);
    where.health = static_cast<std::uint16_t>(sc.player.health);
    where.armour = loot.word(Loot::kArmour);
    where.weapon = sc.weapons.weapon;
}

// Both checks come before any change, so a refused call leaves the players as they were. A call
// for the player already active returns without a stash, so it does not bring that player's saved
// state up to date.
void KelvarinCoopRuntime::activatePlayer(std::uint32_t index) {
    if (index > kLastPlayer) throw std::out_of_range("Invalid co-op player");
    if (index == activePlayer) return;
    // Both states hold the ranges of the attached level (beginLevel copies the host's to the guest).
    if (players[index].rangeBytes.size() != totalLength(savedRanges)) {
        // The restore loop below cuts subspans out of rangeBytes without a bound check of their
        // own, so the sizes must agree beforehand.
        throw std::logic_error("Co-op player activated before the level was attached");
    }
    // Must come before activePlayer changes and before the components move: it stores under the
    // old index and reads the weapon from the Scene.
    stashPlayer();

    Scene& sc = *scene;
    // The components move whole: the leaving player's go home, the arriving player's come in,
    // and the arriving state keeps the spare value nobody reads.
    CoopPlayerState& leaving = players[activePlayer];
    // With player 0 leaving, the Scene holds A, state 0 a spare S and state 1 holds B. The first
    // pair of swaps gives the Scene S and state 0 A; the second gives the Scene B and state 1 S.
    std::swap(sc.weapons, leaving.weapons);
    std::swap(sc.pickups, leaving.pickups);
    activePlayer = index;
    sc.coopActivePlayer = index;
    CoopPlayerState& arriving = players[index];
    std::swap(sc.weapons, arriving.weapons);
    std::swap(sc.pickups, arriving.pickups);

    const original::PlayerControlMemory mem = sc.image();
    std::uint32_t at = 0;
    // The ranges are walked in the order stashPlayer used, which is all that ties a byte in the
    // buffer to its place in the image.
    for (const SavedRange& r : savedRanges) {
        mem.writeBytes(r.offset, std::span(arriving.rangeBytes).subspan(at, r.length));
        at += r.length;
    }

    sc.player = arriving.movement.state;
    sc.playerSpeed = arriving.movement.speed;
    sc.playerByte = arriving.movement.byte;
    sc.playerWord = arriving.movement.word;
    sc.playerHalf = arriving.movement.half;
    sc.oldX = arriving.previousPosition.x;
    sc.oldY = arriving.previousPosition.y;
    sc.oldZ = arriving.previousPosition.z;
    sc.bobPhase = arriving.viewBob.phase;
    sc.previousBobPhase = arriving.viewBob.previousPhase;
    sc.bobAmplitude = arriving.viewBob.amplitude;
    sc.previousBobAmplitude = arriving.viewBob.previousAmplitude;
    sc.playerYaw = arriving.view.yaw;
    sc.playerPitch = arriving.view.pitch;
    sc.banner.text = arriving.messageText;
    sc.banner.countdown = arriving.messageFrames;
    sc.muzzleFlash = arriving.muzzleFlash;
    sc.footstepCounter = arriving.footstepTimer;
    if (sc.enemies) {
        KelvarinEnemies& e = *sc.enemies;
        e.latchedLeaper = arriving.overlay.leaper;
        e.gripStruggle = arriving.overlay.countdown;
        e.overlayFrames = {arriving.overlay.slot0, arriving.overlay.slot1};
    }
}

// Works on whichever player the Scene shows. beginLevel calls it with player 0 active and before
// the guest's state is copied, so the guest inherits the result.
void resetCoopPlayer(Scene& scene, bool givePistol) {
    scene.coopSessionActive = true;
    scene.coopLocalRole = 0;
    scene.menu.coopActive = true;
    scene.coopPlayers[0] = scene.coopPlayers[1] = CoopPlayerLocation{};
    scene.coopScore = {};
    scene.coopDownCounter = 0;

    const original::PlayerControlMemory mem = scene.image();
    // Clears just the two co-op bits; the other flags in the byte stay as they were.
    mem.write8(layout::kCheatFlags, mem.read8(layout::kCheatFlags) & ~kCoopClearedCheats);

    if (givePistol) {
        original::CarriedLootBlock loot{};
        // Health is stored low byte first: 100 becomes 0x64 and then 0x00.
        loot[Loot::kHealth] = static_cast<std::uint8_t>(kStartHealth);
        loot[Loot::kHealth + 1] = static_cast<std::uint8_t>(kStartHealth >> 8);
        // The block is zero apart from health, so it goes in first and the pistol is added on top
        // of it.
        scene.applyCarriedLoot(loot, 0);
        original::givePickup(mem, original::pickup_kind::kPistol, kPistolRounds, kPistolClips);
        scene.weapons.selectWeapon(0);
        scene.weapons.refreshRounds();
    }
    scene.levelStartLoot = scene.carriedLoot();
    scene.levelStartWeapon = scene.weapons.weapon;

    for (CoopPlayerLocation& where : scene.coopPlayers) {
        where.x = scene.player.x;
        where.y = scene.player.y;
        where.z = scene.player.z;
        where.yaw = static_cast<std::uint32_t>(scene.playerYaw);
        where.weapon = 0;
    }
}

void KelvarinCoopRuntime::beginLevel(bool skipLoot, const CoopLevelLoot& loot,
                                     const std::array<std::int32_t, 2>& weapons) {
    Scene& sc = *scene;
    const auto lootOf = [&](std::size_t player) {
        original::CarriedLootBlock block;
        // The blocks lie one after the other, so with 50 bytes each the host's is 0 to 49 and the
        // guest's 50 to 99.
        std::copy_n(loot.begin() + static_cast<std::ptrdiff_t>(player * Loot::kSize), Loot::kSize, block.begin());
        return block;
    };

    activePlayer = 0;
    sc.coopActivePlayer = 0;
    players[0] = CoopPlayerState{};
    players[1] = CoopPlayerState{};
    // Wraps the yaw into 0..4095, so 4100 becomes 4 and -1 becomes 4095.
    sc.playerYaw &= 0xFFF;
    resetCoopPlayer(sc, runMode == 0);
    // Needed before the first stash, which sizes and fills rangeBytes from this list.
    savedRanges = levelSavedRanges(sc.image());
    if (!skipLoot) sc.applyCarriedLoot(lootOf(0), static_cast<std::uint32_t>(weapons[0]));

    players[1].weapons = sc.weapons;
    players[1].pickups = sc.pickups;
    // Fills the host's state, from which the guest's is copied next. The copied rangeBytes also
    // give the guest the size that activatePlayer asks for below.
    stashPlayer();
    players[0].levelStartLoot = sc.carriedLoot();
    players[0].levelStartWeapon = sc.weapons.weapon;

    players[1].movement = players[0].movement;
    players[1].previousPosition = players[0].previousPosition;
    players[1].rangeBytes = players[0].rangeBytes;
    players[1].view = {sc.playerYaw, sc.playerPitch};

    // The level's own pickups are tagged by pool index, the same in both worlds.
    for (const std::uint32_t address : sc.pickups.activePickups()) {
        // Turns an address into its pool slot counted from 1: slot 0 gets tag 1 and slot 127 gets
        // tag 128.
        const std::uint32_t tag = (address - layout::kPickupPool) / original::PickupRecordLayout::kSize + 1;
        players[0].pickupTags[address] = tag;
        players[1].pickupTags[address] = tag;
    }

    // applyCarriedLoot acts on the Scene, so the guest has to be the active player while its own
    // loot goes in.
    activatePlayer(1);
    if (!skipLoot) sc.applyCarriedLoot(lootOf(1), static_cast<std::uint32_t>(weapons[1]));
    players[1].levelStartLoot = sc.carriedLoot();
    players[1].levelStartWeapon = sc.weapons.weapon;
    stashPlayer();
    activatePlayer(0);

    // Tags start over with each level and the maps are keyed by image address, so entries left
    // from the last level could match new pickups or objects.
    takenTagIds.clear();
    projectileOwners.clear();
    queenDamageCredit.clear();
    nextPickupTag = kFirstCreatedTag;
    sc.coopDownCounter = 0;

    hooks();

    sc.coopLocalRole = 0;
    sc.menu.coopActive = true;
    sc.menu.coopHost = true;
    sc.coopSessionActive = true;
    sc.menu.difficultyLocked = true;
    sc.menu.gameInProgress = true;
}

// Finds the new pickups by comparing the active list before and after the action. The two lists
// are shared members, so the action must not call this function again: the inner call would
// overwrite the outer one's list.
void KelvarinCoopRuntime::runForEachPlayer(const std::function<void()>& action) {
    const std::uint32_t saved = activePlayer;
    // Incremented before use, so the first tag after beginLevel is 129, clear of the level's own
    // 1..128.
    const std::uint32_t tag = ++nextPickupTag;
    for (std::uint32_t p = 0; p <= kLastPlayer; ++p) {
        activatePlayer(p);
        scene->pickups.activePickups(pickupsBefore_);
        // binary_search below needs ascending addresses.
        std::sort(pickupsBefore_.begin(), pickupsBefore_.end());
        action();
        scene->pickups.activePickups(pickupsAfter_);
        // If the list was A, B and is now A, C, B, only C gets the tag.
        for (const std::uint32_t address : pickupsAfter_) {
            if (!std::binary_search(pickupsBefore_.begin(), pickupsBefore_.end(), address)) {
                players[p].pickupTags[address] = tag;
            }
        }
        // Needed when the saved player is 1: the last activatePlayer then returns at once and
        // would not stash what the action changed.
        stashPlayer();
    }
    activatePlayer(saved);
}

void KelvarinCoopRuntime::testSpawnPersonalTag(std::uint32_t entry, std::uint8_t item, std::uint8_t amount) {
    runForEachPlayer([=, this] { spawnPersonalTagAction(entry, item, amount); });
}

void KelvarinCoopRuntime::spawnPersonalTagAction(std::uint32_t entry, std::uint8_t item, std::uint8_t amount) {
    using P = original::PickupPlacementLayout;
    const original::PlayerControlMemory mem = scene->image();
    // The image holds the table's address, not the table itself, so it is read first and the entry
    // counted from there. The entry must be one the table has.
    const std::uint32_t at = mem.read32(original::PickupPoolLayout::kPlacementTable) + P::kSize * entry;
    mem.write8(at + P::kKind, item);
    mem.write8(at + P::kAmountA, amount);
    // With the counter at 0 and the limit at 1, the single advance below is enough to reach the
    // limit, so these writes must come before it.
    mem.write8(at + P::kCounter, 0);
    mem.write8(at + P::kLimit, 1);
    scene->pickups.advancePlacement(1, entry);
}

}  // namespace morvath::coop
