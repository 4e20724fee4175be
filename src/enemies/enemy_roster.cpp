// The enemy roster: a level's enemy set-up, and the single enemies the program (rather than the
// console game) adds, holds, kills and removes, keeping the pool's lists and records consistent;
// with the two object-blast entry points.

#include <algorithm>
#include <bitset>
#include <stdexcept>

#include "enemies/sprites/enemy_kind_names.h"
#include "enemies/kelvarin_enemies.h"
#include "original/combat/combat_routines.h"
#include "original/enemies/enemy_ai.h"
#include "original/enemies/enemy_kinds.h"
#include "original/enemies/enemy_perception.h"
#include "original/enemies/enemy_pool.h"
#include "original/enemies/enemy_record.h"
#include "original/enemies/spawn_entry.h"
#include "original/image/image_layout.h"
#include "original/level/level_grid.h"
#include "original/level/object_record.h"
#include "original/player/carried_loot.h"
#include "original/projectiles/projectile_pool.h"
#include "original/runtime/random_state.h"
#include "original/runtime/routine_ids.h"
#include "original/runtime/task_record.h"

namespace morvath {

using namespace original;

namespace {

// What a level's enemy set-up writes besides the pools, by image address.
struct EnemySetupLayout {
    static constexpr std::uint32_t kEnemyPoolArea = layout::kEnemyPool;  // cleared whole
    static constexpr std::uint32_t kEnemyPoolAreaSize = 0x8000;
    static constexpr std::uint32_t kTaskPoolArea = layout::kTaskPool;
    static constexpr std::uint32_t kTaskPoolAreaSize = 0x2000;
    // u32: the word before the view's visibility mask and the mask (0xFFFF: every cell visible).
    static constexpr std::uint32_t kVisibilityWords = layout::kVisibilityMask - 2;
    // Written as one little-endian u32, this puts 0x0000 in the word before the mask and 0xFFFF in
    // the mask itself.
    static constexpr std::uint32_t kVisibleEverywhere = 0xFFFF0000;
    static constexpr std::uint32_t kStartHealth = 100;
    static constexpr std::uint32_t kTallyCount = 22;
    static constexpr std::uint32_t kKindSubstitutions = 256;
    // The empty animation every per-kind slot names until the kinds are set up.
    static constexpr std::uint32_t kEmptyAnimation = 0x31F000;
    static constexpr std::uint32_t kProjectilePassScratch = 0x351900;  // +24: a u32 the projectile pass hands on
    static constexpr std::uint32_t kProjectilePassResult = kProjectilePassScratch + 24;
};

// One past the last record, so a valid record address is strictly below it.
constexpr std::uint32_t kPoolEnd = layout::kEnemyPool + EnemyRecordLayout::kPoolCount * EnemyRecordLayout::kSize;
constexpr std::uint8_t kResetSequence = 10;
constexpr std::uint32_t kResetTaskPhase = 2;
constexpr std::int16_t kLeapSequence = 8;
constexpr std::int16_t kLeapSpeed = 64;
constexpr std::int16_t kLeapLift = 96;
constexpr std::uint32_t kRandomBlastBit = 0x100;
constexpr std::uint32_t kRandomSizeShift = 8;

// True only for the address of a record's first byte: an address inside a record leaves a
// remainder and fails. The range test also keeps poolIndex below kPoolCount.
bool isPoolRecord(std::uint32_t address) {
    return address >= layout::kEnemyPool && address < kPoolEnd &&
           (address - layout::kEnemyPool) % EnemyRecordLayout::kSize == 0;
}

// Needs an address that passes isPoolRecord; one inside a record would quietly round down to that
// record's index.
std::uint32_t poolIndex(std::uint32_t address) { return (address - layout::kEnemyPool) / EnemyRecordLayout::kSize; }

// Restores a flag when the scope ends, also when an exception leaves it.
class RestoreFlag {
public:
    // The old value is saved before the body overwrites the flag, so nested guards unwind to the
    // value the outer one set.
    RestoreFlag(bool& flag, bool during) : flag_(flag), saved_(flag) { flag_ = during; }
    ~RestoreFlag() { flag_ = saved_; }
    // A copy would write the saved value back a second time, at the end of its own scope.
    RestoreFlag(const RestoreFlag&) = delete;
    RestoreFlag& operator=(const RestoreFlag&) = delete;

private:
    bool& flag_;
    bool saved_;
};

}  // namespace

PlayerControlResult KelvarinEnemies::run(std::uint32_t routine, std::uint32_t a0, std::uint32_t a1, std::uint32_t a2) {
    PlayerControlMemory view = image;
    return hooks(view, routine, a0, a1, a2);
}

// Works in a fixed order: empty pools and task set-up, then the game state, animation slots,
// projectile pool and grid, and only then the level's spawns, which must find all of that in
// place. Sprites come last because they are loaded for the enemies found on the active list.
void KelvarinEnemies::setupLevelEnemies(std::uint32_t difficulty) {
    using S = EnemySetupLayout;
    emitterCells.clear();

    // Both areas are zeroed before the task routine runs, so no record or link of the previous
    // level survives.
    image.fill(S::kEnemyPoolArea, S::kEnemyPoolAreaSize, 0);
    image.fill(S::kTaskPoolArea, S::kTaskPoolAreaSize, 0);
    image.write32(layout::kEnemyPoolBase, layout::kEnemyPool);
    image.write32(layout::kTaskPoolBase, layout::kTaskPool);
    run(kRoutineTaskInit);

    image.write8(layout::kNonCampaignModeFlag, 0);
    image.write8(EnemyPoolLayout::kSpawnBlockByte, 0);
    image.write16(layout::kDifficulty, static_cast<std::uint16_t>(difficulty));
    image.write8(layout::kRenderGate, 1);
    // The gate bit is ORed in, which keeps the other bits of the byte.
    image.write8(EnemyAiLayout::kWakeGate, image.read8(EnemyAiLayout::kWakeGate) | EnemyAiLayout::kWakeGateBit);
    image.write32(S::kVisibilityWords, S::kVisibleEverywhere);
    image.write16(layout::kCarriedLoot + CarriedLootLayout::kHealth, S::kStartHealth);
    image.write16(layout::kCarriedLoot + CarriedLootLayout::kArmour, 0);
    image.write16(layout::kDamagePause, 0);
    image.write16(layout::kCarriedLoot + CarriedLootLayout::kHypoTimer, 0);
    image.write8(EnemyAiLayout::kLeaperHoldsPlayer, 0);
    image.write8(layout::kPlayerStateFlags, 0);
    image.write16(layout::kNoiseWord, 0);
    for (std::uint32_t k = 0; k < S::kTallyCount; ++k) image.write16(layout::kTallies + 2 * k, 0);
    // An identity table: entry 7 holds 7, so every kind stands for itself.
    for (std::uint32_t i = 0; i < S::kKindSubstitutions; ++i) {
        image.write16(EnemyPoolLayout::kKindSubstitutionTable + 2 * i, static_cast<std::uint16_t>(i));
    }

    // The slots get a valid address instead of null; the write of 0 to the first word of
    // kEmptyAnimation below completes that placeholder.
    for (const std::uint32_t slot : kEnemyKindSlots) image.write32(slot, S::kEmptyAnimation);
    image.write32(layout::kProjectilePoolBase, layout::kProjectilePool);
    resetProjectilePool(image);
    image.write32(S::kProjectilePassResult, 0);
    image.write16(S::kEmptyAnimation, 0);
    image.write32(EnemyKindSlotLayout::kQueenAnimationBase, S::kEmptyAnimation);

    // Every cell visible: width and height are read again after each cell.
    for (std::uint32_t i = 0;
         i < std::uint32_t{image.read16(layout::kGridWidth)} * image.read16(layout::kGridHeight); ++i) {
        image.write16(image.read32(layout::kGridCellTable) + GridCellLayout::kSize * i + GridCellLayout::kVisibility,
                      0xFFFF);
    }

    run(kRoutineSetupLevelSpawns);

    // The list is a snapshot taken after the spawns, so loading does not depend on the live links.
    for (const std::uint32_t enemy : activeEnemyList()) {
        const std::uint8_t kind = EnemyRecord(image, enemy).kind();
        // Kinds above kLastBundleKind have no bundle to load here, but enemySprite is still called
        // for them.
        if (kind <= kLastBundleKind) loadEnemyBundle(enemyKindName(kind));
        enemySprite(enemy);
    }
}

std::vector<std::uint32_t> KelvarinEnemies::activeEnemyList() {
    std::vector<std::uint32_t> list;
    activeEnemyList(list);
    return list;
}

// Follows the links from the active head into the caller's vector, replacing its contents; a zero
// head gives an empty list. A throw leaves the records gathered so far in `list`.
void KelvarinEnemies::activeEnemyList(std::vector<std::uint32_t>& list) {
    list.clear();
    std::bitset<EnemyRecordLayout::kPoolCount> listed;  // by pool index: a record seen twice is a cycle
    std::uint32_t cur = image.read32(layout::kEnemyActiveHead);
    while (cur != 0 && list.size() < EnemyRecordLayout::kPoolCount) {
        // This test comes before poolIndex is used, so a stray link cannot give an index outside
        // the bitset.
        if (!isPoolRecord(cur)) throw std::runtime_error("Invalid active enemy link");
        if (listed.test(poolIndex(cur))) throw std::runtime_error("Cyclic enemy list");
        listed.set(poolIndex(cur));
        list.push_back(cur);
        cur = EnemyRecord(image, cur).next();
    }
}

std::uint16_t KelvarinEnemies::playerHealth() { return image.read16(layout::kCarriedLoot + CarriedLootLayout::kHealth); }

// Returns the new record's address, or 0 when the free list is empty, `entry` is outside the spawn
// table or spawnEnemyRecord gives none. arenaRules is set before these tests, so it stays true
// after a 0 as well.
std::uint32_t KelvarinEnemies::spawnEnemy(std::uint32_t entry) {
    arenaRules = true;
    const std::uint32_t free = image.read32(layout::kEnemyFreeHead);
    if (free == 0 || entry >= image.read16(EnemyPoolLayout::kSpawnCount)) return 0;
    // The record's stuck counter is indexed by its place in the pool.
    if (!isPoolRecord(free)) throw std::runtime_error("Invalid free enemy link");

    const EnemyRecord fresh(image, free);
    // The free list runs through the records themselves, so the link and the index must outlive
    // the wipe below. Losing the link would cut off every free record behind this one.
    const std::uint32_t link = fresh.next();
    const std::uint8_t index = fresh.index();
    // This counter lives outside the image, so filling the record does not clear it.
    stuckTicks[poolIndex(free)] = 0;
    image.fill(free, EnemyRecordLayout::kSize, 0);
    fresh.setNext(link);
    fresh.setIndex(index);

    const std::uint32_t rec = spawnEnemyRecord(image, static_cast<std::int16_t>(entry), hooks);
    if (rec == 0) return 0;
    applySpawnSkulls(rec);
    // Range and facing are worked out here only when the spawn left the animation without a frame
    // record.
    if (EnemyRecord(image, rec).animation().frameRecord() == 0) {
        measurePlayerRange(image, rec);
        updateEnemyFacing(image, rec, hooks);
    }
    return rec;
}

// Changes health and size for kinds from Leaper to kLastBundleKind; others return before a random
// number is drawn.
void KelvarinEnemies::applySpawnSkulls(std::uint32_t enemy) {
    const EnemyRecord r(image, enemy);
    const std::uint8_t kind = r.kind();
    if (kind < static_cast<std::uint8_t>(EnemyKind::Leaper) || kind > kLastBundleKind) return;
    const std::int32_t health = r.health();
    // The sum is done in 32 bits so that it can pass the word's limit before the cap: 50 becomes
    // 50 + 53 / 4 = 63, while 30000 would give 37500 and is held at 32767. Zero or negative health
    // is left alone.
    if (health > 0 && hasSkull(Skull::Exoskeleton)) {
        // A quarter more, rounded up; kept within the health word.
        r.setHealth(static_cast<std::int16_t>(std::min<std::int32_t>(health + (health + 3) / 4, 0x7FFF)));
    }
    // The draw sits inside this test, so the random state does not advance for a Queen or without
    // the skull.
    if (kind != static_cast<std::uint8_t>(EnemyKind::Queen) && hasSkull(Skull::Shrunk)) {
        // The low 8 bits are dropped and the remainder picks the size: 0 keeps it, 1 halves it, 2
        // doubles it. A draw of 0x0534 gives 5 % 3 = 2, so a scale of 64 becomes 128.
        switch ((nextRandom(image) >> kRandomSizeShift) % 3) {
            case 1: r.setSpriteScale(static_cast<std::uint16_t>(r.spriteScale() >> 1)); break;
            case 2: r.setSpriteScale(static_cast<std::uint16_t>(r.spriteScale() << 1)); break;
            default: break;
        }
    }
}

// One enemy is remembered at a time, and that is the one releaseHeldEnemy resets. The timer gets
// the largest value its word can hold.
void KelvarinEnemies::holdEnemy(std::uint32_t enemy) {
    heldEnemy = enemy;
    EnemyRecord(image, enemy).setRecoveryTimer(0xFFFF);
}

// Zero means nobody is held, so a second call does nothing.
void KelvarinEnemies::releaseHeldEnemy() {
    if (heldEnemy == 0) return;
    const std::uint32_t enemy = heldEnemy;
    heldEnemy = 0;
    resetEnemy(enemy);
}

// Undoes a hold and sets the enemy going again: both timers are cleared, it counts as aware, and
// its task and animation are put back to fixed starting points. The record must have a valid task,
// since a word of it is written.
void KelvarinEnemies::resetEnemy(std::uint32_t enemy) {
    const EnemyRecord r(image, enemy);
    r.setRecoveryTimer(0);
    r.setIdleTimer(0);
    r.setFlags(r.flags() | kEnemyFlagAware);
    TaskRecord(image, r.task()).setWord(1, kResetTaskPhase);
    startAnimationSequence(image, enemy, kResetSequence);
}

// Clears the recovery timer too, so a held enemy does not enter the death routine with 0xFFFF in
// it. The record is not unlinked here; that is the work of despawnEnemy.
PlayerControlResult KelvarinEnemies::killEnemy(std::uint32_t enemy) {
    const EnemyRecord r(image, enemy);
    r.setRecoveryTimer(0);
    r.setHealth(0);
    return run(kRoutineEnemyDeath, enemy);
}

// Takes the record out of the doubly linked active list and pushes it on the front of the free
// list. With A, B, C active, removing B links A and C to each other. The enemy must be on the
// active list: a zero previous link is taken to mean it is the head.
void KelvarinEnemies::despawnEnemy(std::uint32_t enemy) {
    const EnemyRecord r(image, enemy);
    const std::uint32_t next = r.next();
    const std::uint32_t prev = r.previous();
    if (next != 0) EnemyRecord(image, next).setPrevious(prev);
    if (prev != 0) {
        EnemyRecord(image, prev).setNext(next);
    } else {
        image.write32(layout::kEnemyActiveHead, next);
    }
    r.setPrevious(0);
    // The old `next` was read above, before this write reuses the field as the free-list link.
    r.setNext(image.read32(layout::kEnemyFreeHead));
    image.write32(layout::kEnemyFreeHead, enemy);
    // The record is not wiped on removal, so its task address can still be read here; spawnEnemy
    // clears the record when it is reused.
    run(kRoutineTaskRemove, r.task());
}

void KelvarinEnemies::advanceTrigger(std::int32_t amount, std::uint32_t entry) {
    // Both values are narrowed: amounts must lie in -128 to 127 (200 would arrive as -56) and
    // entries in 0 to 255.
    advanceSpawnCounter(image, static_cast<std::int8_t>(amount), static_cast<std::uint8_t>(entry), hooks);
}

// Counts one step towards the entry's target and spawns at the object once the target is reached.
void KelvarinEnemies::spawnAtObject(std::uint32_t object, std::uint32_t entry) {
    // With no free record the counter is not advanced, so the step is not used up.
    if (entry >= image.read16(EnemyPoolLayout::kSpawnCount) || image.read32(layout::kEnemyFreeHead) == 0) return;
    SpawnEntry row(image, image.read32(EnemyPoolLayout::kSpawnTable) + SpawnEntryLayout::kSize * entry);
    // The sum is wider than the byte, so 255 + 1 cannot wrap before the limit applies. With a
    // target of 3, calls one and two only count, the third spawns, and later calls stay at 3 and
    // spawn again.
    row.setCounter(static_cast<std::uint8_t>(std::min<std::uint32_t>(row.counter() + 1u, row.target())));
    if (row.counter() != row.target()) return;

    const ObjectRecordView obj(image, object);
    // The entry itself is moved to the object's cell before the spawn reads it, and it keeps that
    // cell afterwards.
    row.setColumn(static_cast<std::uint8_t>((obj.x() + image.read16(layout::kGridOriginX)) >> kCellShift));
    row.setRow(static_cast<std::uint8_t>((obj.z() + image.read16(layout::kGridOriginZ)) >> kCellShift));
    const std::uint32_t rec = spawnEnemyRecord(image, static_cast<std::int16_t>(entry), hooks);
    if (rec == 0) return;

    const EnemyRecord r(image, rec);
    // Other kinds stay as spawnEnemyRecord left them; only these two get the leap.
    if (!r.isKind(EnemyKind::Leaper) && !r.isKind(EnemyKind::Hatchling)) return;
    // It leaps out of the object, along the object's facing.
    const std::uint16_t facing = obj.direction();
    // Turns a direction in eighths into a 12-bit angle, 512 units a step: facing 2 gives 1024, a
    // quarter turn. Heading and wanted heading get the same value, so there is no turn left to
    // make.
    r.setHeading(static_cast<std::uint16_t>(facing << 9));
    r.setWantedHeading(static_cast<std::uint16_t>(facing << 9));
    r.setHeadingOctant(static_cast<std::uint8_t>(facing));
    r.setSpriteView(static_cast<std::uint8_t>(facing));
    r.setFlags(r.flags() | kEnemyFlagAware);
    r.setIdleTimer(0);
    setHeadingVelocity(image, rec, std::uint32_t{facing} * 512, kLeapSpeed);
    startAnimationSequence(image, rec, kLeapSequence);
    r.setVelocityY(kLeapLift);
    r.setAiState(EnemyAiState::Attacking);
}

void KelvarinEnemies::detonate(std::uint32_t object, std::uint32_t argument) {
    detonateExplosion(image, object, argument, hooks);
}

// Does nothing while no hook is set. detonate does not call it, so each caller decides whether a
// blast is reported.
void KelvarinEnemies::reportExplosionAt(std::uint32_t object) {
    if (!explosionHook) return;
    explosionHook(image.readI16(object + ObjectRecordLayout::kX), image.readI16(object + ObjectRecordLayout::kY),
                  image.readI16(object + ObjectRecordLayout::kZ));
}

// The guard keeps blastInProgress true over both detonations and restores its earlier value, even
// on an exception. Only the extra blast is reported from here.
void KelvarinEnemies::runGuardedRoutine(std::uint32_t object, std::uint32_t argument) {
    const RestoreFlag blast(blastInProgress, true);
    detonate(object, argument);
    // The skull is tested first, so without it no random number is used. One bit decides: 0x0134
    // sets off a second blast, 0x0034 does not.
    if (hasSkull(Skull::ChainReaction) && (nextRandom(image) & kRandomBlastBit) != 0) {
        reportExplosionAt(object);
        detonate(object, argument);
    }
}

void KelvarinEnemies::runQueuedBlasts() {
    // The size is read again on each pass, so a blast queued while another detonates is still run
    // in this call.
    for (std::size_t i = 0; i < queuedBlasts.size(); ++i) {
        // Held by value, because a reference into the queue could dangle if detonate makes it
        // grow.
        const QueuedBlast blast = queuedBlasts[i];
        reportExplosionAt(blast.object);
        blastInProgress = true;
        detonate(blast.object, blast.argument);
        blastInProgress = false;
    }
    // Emptied only after the loop, since clearing earlier would upset the index.
    queuedBlasts.clear();
}

}  // namespace morvath
