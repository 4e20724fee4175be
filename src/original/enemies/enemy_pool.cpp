/*
 * Turns level table entries into running enemies held in a fixed pool of records. Level start
 * rebuilds the free list, stores and adjusts the table, and spawns the entries that are due. A
 * spawn pops a free record, fills it from its entry, lets the kind set-up adjust the position and
 * create the task, and links the record as active only once that task exists. The state is kept in
 * image memory, so the functions share it through the list heads and table words. The pool must
 * therefore be reset, and the table address stored, before a spawn by entry number can work.
 */
#include "original/enemies/enemy_pool.h"

#include <stdexcept>

#include "original/enemies/enemy_kinds.h"
#include "original/enemies/enemy_movement.h"
#include "original/enemies/enemy_perception.h"
#include "original/enemies/enemy_record.h"
#include "original/enemies/spawn_entry.h"
#include "original/level/level_grid.h"
#include "original/runtime/random_state.h"
#include "original/runtime/record_lists.h"
#include "original/runtime/routine_ids.h"
#include "original/runtime/task_record.h"

namespace morvath::original {
namespace {

using P = EnemyPoolLayout;

// What a spawn starts with, whatever the entry says.
constexpr std::uint16_t kSpawnIdleTimer = 32;
constexpr std::uint16_t kSpawnRecoveryTimer = 64;
// A full turn is 4096 units, so 512 lets an enemy turn by one octant per turn call.
constexpr std::int16_t kTurnRate = 512;
constexpr std::int16_t kLeaperExtraSpeed = 20;
constexpr std::int16_t kMinViewHalfAngle = 256;
constexpr std::int16_t kMaxViewHalfAngle = 2048;    // above it the half-angle becomes kWideViewHalfAngle
// In degrees 1792 is 157.5 to each side, which leaves a blind wedge of 45 degrees behind the
// enemy.
constexpr std::int16_t kWideViewHalfAngle = 1792;
constexpr std::int16_t kMinNearRange = 1536;
constexpr std::int16_t kEggFarRange = 3072;
constexpr std::int16_t kEggNearRange = 2048;
constexpr std::int32_t kStandHeight = 32;         // feet above the floor
constexpr std::int32_t kColonistHeight = 64;
constexpr std::int32_t kHazardStep = 32;          // a hazard's height step
constexpr std::int32_t kHangingHazardDrop = 320;  // below the ceiling
constexpr std::uint32_t kTaskNoTarget = 0xFFFFFFFF;
constexpr std::uint32_t kQueenAnimationOffset = 12;

// Sequences a spawn starts.
constexpr std::uint32_t kEggsFirstSequence = 0;
constexpr std::uint32_t kQueenFirstSequence = 8;
constexpr std::uint32_t kColonistFirstSequence = 12;
constexpr std::uint32_t kSynthModeFirstSequence = 0;

// A COLONIST stands off its cell centre along its facing octant.
constexpr std::int16_t kOctantDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
// Read together with kOctantDx: octant 0 points to -z, octant 2 to +x, octant 4 to +z. Diagonals
// use a full 1 on both axes, so they reach further than the straight octants.
constexpr std::int16_t kOctantDz[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

// Kind substitution: the fresh values of a substituted LEAPER, DOG or WAR.
constexpr std::int16_t kLeaperNearRange = 768;
constexpr std::int16_t kLeaperFarRangeBase = 1200;
constexpr std::int16_t kLeaperSpeedBase = 105;
constexpr std::int16_t kHoundFarRange = 1000;
constexpr std::int16_t kHoundNearRange = 768;
constexpr std::int16_t kDogSpeedBase = 95;
constexpr std::int16_t kWarSpeedBase = 100;

bool is(std::uint8_t kind, EnemyKind k) { return kind == static_cast<std::uint8_t>(k); }
bool modeFlagSet(PlayerControlMemory mem) { return mem.read8(layout::kNonCampaignModeFlag) != 0; }
// Keeps the low 16 bits, so sums wrap as the image's i16 fields do: 40000 becomes -25536.
std::int16_t low16(std::int32_t v) { return static_cast<std::int16_t>(v); }

// The kind set-up of a spawn: creates the task and starts what the kind starts. Returns the
// task, or 0 when the task pool is full. The set-up then stops there, except that a hazard
// still takes its body, height and facing.
std::uint32_t setUpKind(const EnemyRecord& r, const EnemyKindInfo& info, const HookCall& chain, std::int16_t& x,
                        std::int16_t& y, std::int16_t& z) {
    // The record is already filled from the entry when this runs, but its position is not. x, y
    // and z are the caller's locals, changed here by reference and stored afterwards, so a
    // position change must go through them and not through the record.
    const PlayerControlMemory mem = r.memory();
    const std::uint8_t kind = r.kind();
    auto createTask = [&](std::uint32_t routine) {
        return chain.call(kRoutineTaskCreate, static_cast<std::uint32_t>(kEnemyTaskPriority), routine);
    };
    auto startSequence = [&](std::uint32_t sequence) { chain.call(kRoutineStartAnimationSequence, r.address(), sequence); };

    if (isEnemyHazard(kind)) {
        // A hazard's body, height and facing are set whether or not its task was made; only
        // the task's own words wait for one.
        const std::uint32_t task = createTask(info.taskRoutine);
        r.setHalfWidthX(info.halfWidthX);
        r.setBodyHeight(info.bodyHeight);
        r.setHalfWidthZ(info.halfWidthZ);
        // Kinds 16 and 17 read the drop byte as an unsigned step up from the standing height: with
        // a step of 3, y rises by 96.
        if (kind <= 17) {
            const std::int32_t step = r.dropEntry();
            r.setRecoveryTimer(0);
            // The height step has been used, so the byte goes back to meaning no drop.
            r.setDropEntry(0xFF);
            y = low16(y + kHazardStep * step);
        } else {
            // Here the step is signed and its sign picks the reference surface. 0xFE is -2 and
            // gives ceiling - 320 - 64, while 2 gives floor + 64. The standing height passed in y
            // is discarded.
            const std::int32_t step = static_cast<std::int8_t>(r.dropEntry());
            y = low16(step < 0 ? r.ceilingHeight() - kHangingHazardDrop + kHazardStep * step
                               : r.floorHeight() + kHazardStep * step);
            r.setRecoveryTimer(0);
        }
        // Flipping bit 0x800 adds half a turn within 12 bits: 512 becomes 2560, and 2560 becomes
        // 512. Only the heading changes; the wanted heading and the octant keep the entry's
        // direction.
        r.setHeading(static_cast<std::uint16_t>((r.heading() & 0xFFF) ^ 0x800));  // hazards face away
        if (task == 0) return 0;
        const TaskRecord t(mem, task);
        t.setWord(1, 0);
        t.setWord(2, kTaskNoTarget);
        t.setWord(3, 0);
        t.setOwner(r.address());
        return task;
    }

    r.setSequenceTable(info.sequenceTable);
    r.setSpriteScale(info.spriteScale);
    r.setHalfWidthX(info.halfWidthX);
    r.setBodyHeight(info.bodyHeight);
    r.setHalfWidthZ(info.halfWidthZ);
    r.setSecondAddress(0);
    r.setAnimationFlags(0);
    // Copies the word the kind's slot holds at this moment, so the slot has to be filled before
    // the spawn; a later change to the slot does not reach this record.
    r.setKindSlotValue(mem.read32(info.kindSlot));

    if (is(kind, EnemyKind::Eggs)) {
        const std::uint32_t task = createTask(info.taskRoutine);
        if (task == 0) return 0;
        const TaskRecord t(mem, task);
        t.setWord(1, 0);
        t.setOwner(r.address());
        // These replace the ranges copied from the entry, and only once the task exists. EGGS also
        // return before the turn rate is written, so that field keeps its earlier value.
        r.setFarRange(kEggFarRange);
        r.setNearRange(kEggNearRange);
        startSequence(kEggsFirstSequence);
        return task;
    }

    r.setTurnRate(kTurnRate);
    if (is(kind, EnemyKind::WarCeil) || is(kind, EnemyKind::DogCeil)) {
        // The caller has already cleared the flags byte; clearing it after the set-up would lose
        // this bit.
        r.setFlags(r.flags() | kEnemyFlagCeiling);
    } else if (is(kind, EnemyKind::Handler)) {
        // Halves the entry's speed, rounding down: 25 becomes 12.
        r.setSpeed(static_cast<std::int16_t>(r.speed() >> 1));
    }

    if (is(kind, EnemyKind::Queen)) {
        // Overrides the 0 written above for the other kinds. It is stored before the task is
        // requested, so it is in place when the first sequence starts.
        r.setSecondAddress(mem.read32(EnemyKindSlotLayout::kQueenAnimationBase) + kQueenAnimationOffset);
        const std::uint32_t task = createTask(info.taskRoutine);
        if (task == 0) return 0;
        const TaskRecord t(mem, task);
        t.setWord(1, 0);
        t.setOwner(r.address());
        startSequence(kQueenFirstSequence);
        return task;
    }
    if (is(kind, EnemyKind::Colonist)) {
        const std::uint8_t octant = r.headingOctant();
        if (octant < kNoFacing) {
            // For a COLONIST the hearing range field holds a distance. With octant 3 and a value
            // of 100, both x and z grow by 100. The cell and the floor height were taken at the
            // cell centre and are not looked up again.
            x = low16(x + kOctantDx[octant] * r.hearingRange());
            z = low16(z + kOctantDz[octant] * r.hearingRange());
        }
        startSequence(kColonistFirstSequence);
        y = low16(r.floorHeight() + kColonistHeight);
        const std::uint32_t task = createTask(info.taskRoutine);
        if (task == 0) return 0;
        const TaskRecord t(mem, task);
        t.setOwner(r.address());
        t.setWord(2, 0);
        t.setWord(3, 0);
        // The random number is drawn only after the task was made, so a failed spawn does not
        // advance the random state. The mask leaves 0, 1, 4 or 5.
        t.setWord(1, nextRandom(mem) & 5);
        return task;
    }
    if (is(kind, EnemyKind::Synth) && modeFlagSet(mem)) {
        const std::uint32_t task = createTask(kRoutineSynthModeTask);
        if (task == 0) return 0;
        TaskRecord(mem, task).setOwner(r.address());
        // Facing comes before the explicit start: the view is still 255, so this call may start a
        // view sequence itself, and sequence 0 must be the last one started.
        updateEnemyFacing(mem, r.address(), chain.chain);
        startSequence(kSynthModeFirstSequence);
        chain.call(kRoutineStepAnimation, r.address() + EnemyRecordLayout::kAnimation);
        mem.write16(layout::kPlayerEventWord, 0);
        mem.write32(P::kModeTarget, 0xFFFFFFFF);
        mem.write16(P::kModeCounter, 1);
        return task;
    }
    // The general kinds start no sequence: the first updateEnemyFacing does, as the view is 255.
    const std::uint32_t task = createTask(info.taskRoutine);
    // No sequence or further task word is set for these kinds, so a full task pool needs no
    // clean-up here; the caller restores the cell and the free list.
    if (task == 0) return 0;
    TaskRecord(mem, task).setOwner(r.address());
    return task;
}

}  // namespace

// Only the list links and the index byte of a record are rewritten. Fields such as the sequence
// number survive from earlier use, and spawnEnemyRecord reads that one. Tasks of enemies that were
// active are not ended here.
void resetEnemyPool(PlayerControlMemory mem) {
    mem.write16(P::kPoolWord, 0);
    mem.write32(P::kActiveHead, 0);
    mem.write32(P::kFreeHead, 0);
    const std::uint32_t base = mem.read32(P::kPoolBase);
    for (std::uint32_t j = 0; j < EnemyRecordLayout::kPoolCount; ++j) {
        const EnemyRecord r(mem, enemyRecordAddress(base, j));
        r.setIndex(static_cast<std::uint8_t>(j));
        mem.write32(P::kRecordWords + 4 * j, 0);
        pushFreeEnemy(mem, r.address());
    }
}

std::uint32_t enemyHealthForDifficulty(PlayerControlMemory mem, std::uint32_t entry) {
    const SpawnEntry e(mem, entry);
    const std::uint32_t strength = e.strength();
    // Strength 0 is tested before difficulty is added, so such an entry has health 0 at every
    // difficulty. With strength 3 and difficulty 2 the result is 5 * 16 = 80, or 320 for a QUEEN.
    if (strength == 0) return 0;
    const std::uint32_t sum = strength + mem.read16(layout::kDifficulty);
    return is(e.kind(), EnemyKind::Queen) ? sum * 64 : sum * 16;
}

bool spawnEntryInsideGrid(PlayerControlMemory mem, std::uint32_t entry) {
    const SpawnEntry e(mem, entry);
    // Columns and rows count from 0, so a column equal to the width is already outside.
    return e.column() < mem.read16(layout::kGridWidth) && e.row() < mem.read16(layout::kGridHeight);
}

std::uint32_t spawnEnemyRecord(PlayerControlMemory mem, std::int16_t n, const OriginalHook& hooks) {
    if (mem.read8(P::kSpawnBlockByte) & P::kSpawnsBlocked) return 0;
    if (mem.read32(P::kFreeHead) == 0) return 0;  // the pool is empty
    const SpawnEntry e = SpawnEntry::at(mem, mem.read32(P::kSpawnTable), n);
    // The refusals up to here come before the pop, so they have nothing to undo. After the pop,
    // each failure has to give the record back.
    if (!spawnEntryInsideGrid(mem, e.address())) return 0;
    const std::uint32_t address = popFreeRecord<EnemyRecord>(mem, P::kFreeHead);
    const EnemyRecord r(mem, address);

    const ImageGrid grid(mem);
    // Cells are 512 units wide and 256 moves to the centre: column 3 with an origin of 0 gives
    // 1792.
    std::int16_t x = low16(e.column() * 512 - static_cast<std::int32_t>(grid.originX) + 256);
    std::int16_t z = low16(e.row() * 512 - static_cast<std::int32_t>(grid.originZ) + 256);

    LevelGridCopy cells = copyLevelGrid(mem);
    const LevelGrid level = cells.grid();
    r.setFloorHeight(level.floorHeight(grid.gridX(x), grid.gridZ(z)));
    r.setCeilingHeight(level.ceilingHeight(grid.gridX(x), grid.gridZ(z)));
    std::int16_t y = low16(r.floorHeight() + kStandHeight);
    const std::uint32_t cell = grid.cellAddress(grid.gridX(x) >> kCellShift, grid.gridZ(z) >> kCellShift);
    r.setCell(cell);

    const std::uint8_t kind = e.kind();
    r.setKind(kind);
    r.setHealth(static_cast<std::int16_t>(enemyHealthForDifficulty(mem, e.address())));

    // The cell's occupant bytes as they were, put back if the spawn fails.
    const std::uint8_t oldOccupant = mem.read8(cell + GridCellLayout::kOccupant);
    const std::uint8_t oldOccupantIndex = mem.read8(cell + GridCellLayout::kOccupantIndex);
    // An enemy with health 0 is spawned but leaves no mark in its cell.
    if (r.health() != 0) {
        const std::uint16_t sequence = r.sequenceNumber();  // as the record's previous use left it
        if (modeFlagSet(mem) && (sequence == 10 || sequence == 11)) {
            // Only the occupant byte is cleared in this case; the index byte keeps its old value.
            mem.write8(cell + GridCellLayout::kOccupant, 0);
        } else {
            mem.write8(cell + GridCellLayout::kOccupant, kind);
            mem.write8(cell + GridCellLayout::kOccupantIndex, r.index());
        }
    }

    r.setAiState(0);
    r.setIdleTimer(kSpawnIdleTimer);
    r.setRecoveryTimer(kSpawnRecoveryTimer);
    r.setAttackTimer(0);
    r.setSpawnEntry(static_cast<std::uint8_t>(n));
    r.setHeadingOctant(e.facing());
    // Must be set before the kind set-up, which may already call updateEnemyFacing.
    r.setSpriteView(kViewRestart);
    r.setZone(mem.read8(cell + GridCellLayout::kZone));
    r.setDropEntry(e.dropEntry());
    r.setFlags(0);
    r.setViewHalfAngle(e.viewHalfAngle());
    r.setHearingRange(e.hearingRange());
    r.setSpeed(e.speed());
    r.setFarRange(e.farRange());
    r.setNearRange(e.nearRange());
    r.setSpawnClearedByte(0);
    r.setMovement(0);
    r.setVelocityX(0);
    r.setVelocityY(0);
    r.setVelocityZ(0);

    if (is(kind, EnemyKind::Leaper)) r.setSpeed(low16(r.speed() + kLeaperExtraSpeed));
    if (!isEnemyHazard(kind)) {
        // Hazards keep the entry's raw values. For the others a half-angle of 100 becomes 256,
        // 2048 stays, and 3000 becomes 1792 rather than 2048.
        if (r.viewHalfAngle() < kMinViewHalfAngle) r.setViewHalfAngle(kMinViewHalfAngle);
        if (r.viewHalfAngle() > kMaxViewHalfAngle) r.setViewHalfAngle(kWideViewHalfAngle);
        if (r.nearRange() < kMinNearRange) r.setNearRange(kMinNearRange);
    }
    if (r.headingOctant() < kNoFacing) {
        // Octant 3 gives heading 1536. The wanted heading is set equal so that the enemy does not
        // start by turning. Without a facing, both keep what the record's previous use left.
        r.setHeading(static_cast<std::uint16_t>(r.headingOctant() * 512));
        r.setWantedHeading(r.heading());
    }

    std::uint32_t task = 0;
    if (const EnemyKindInfo* info = enemyKindInfo(kind)) {
        // A kind without set-up data skips this and leaves the task at 0, which takes the same way
        // out as a full task pool.
        task = setUpKind(r, *info, HookCall{mem, hooks, 0, 0, 0}, x, y, z);
    }
    r.setX(x);
    r.setY(y);
    r.setZ(z);

    if (task == 0) {
        // No task: the record goes back, and the cell does not keep a mark of it.
        mem.write8(cell + GridCellLayout::kOccupant, oldOccupant);
        mem.write8(cell + GridCellLayout::kOccupantIndex, oldOccupantIndex);
        pushFreeEnemy(mem, r.address());
        return 0;
    }
    // Linked only now, so list walks never meet a record that lacks its position. The task address
    // is stored after the link, so the set-up above cannot rely on it.
    linkActiveEnemy(mem, r.address());
    r.setTask(task);
    return r.address();
}

void installSpawnEntries(PlayerControlMemory mem, std::uint32_t table, std::uint16_t count, const OriginalHook& hooks) {
    // Both words are stored before the loop because a spawn inside it finds its entry through
    // kSpawnTable.
    mem.write32(P::kSpawnTable, table);
    mem.write16(P::kSpawnCount, count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const SpawnEntry e(mem, table + SpawnEntryLayout::kSize * i);
        const std::uint8_t k = e.kind();
        const auto s = static_cast<std::uint8_t>(mem.read16(P::kKindSubstitutionTable + 2u * k));
        e.setKind(s);
        if (s != k) {
            if (is(s, EnemyKind::Leaper)) {
                e.setNearRange(kLeaperNearRange);
                // Gives 1200 to 1455. The range is drawn before the speed, and swapping the draws
                // would change which random number each gets. The speed is 105 to 120 here, and
                // the spawn adds another 20.
                e.setFarRange(low16(kLeaperFarRangeBase + (nextRandom(mem) & 0xFF)));
                e.setSpeed(low16(kLeaperSpeedBase + (nextRandom(mem) & 0xF)));
            } else if (is(s, EnemyKind::Dog) || is(s, EnemyKind::War)) {
                e.setFarRange(kHoundFarRange);
                e.setNearRange(kHoundNearRange);
                const std::int16_t base = is(s, EnemyKind::Dog) ? kDogSpeedBase : kWarSpeedBase;
                e.setSpeed(low16(base + (nextRandom(mem) & 0xF)));
            }
        }
        // Counts under the kind after substitution, and counts entries that do not spawn yet as
        // well.
        const std::uint32_t counted = P::kInstalledKindCounts + 2u * s;
        mem.write16(counted, static_cast<std::uint16_t>(mem.read16(counted) + 1));
        if (e.counter() == e.target()) HookCall{mem, hooks, 0, 0, 0}.call(kRoutineSpawnEnemyRecord, i);
    }
}

void setupLevelSpawns(PlayerControlMemory mem, const OriginalHook& hooks) {
    // The reset has to come first: installing spawns entries at once, and those take records from
    // the free list.
    resetEnemyPool(mem);
    const LevelHeaderView header(mem);
    installSpawnEntries(mem, header.spawnTable(), header.spawnCount(), hooks);
}

void linkActiveEnemy(PlayerControlMemory mem, std::uint32_t record) {
    linkActiveRecord<EnemyRecord>(mem, P::kActiveHead, record);
}

// Does not free the record. Unlink before pushFreeEnemy, since both lists chain through the same
// next word and the push overwrites it.
void unlinkActiveEnemy(PlayerControlMemory mem, std::uint32_t record) {
    bypassActiveRecord<EnemyRecord>(mem, P::kActiveHead, record);
    EnemyRecord(mem, record).setPrevious(0);  // its next word keeps its old value
}

void pushFreeEnemy(PlayerControlMemory mem, std::uint32_t record) { pushFreeRecord<EnemyRecord>(mem, P::kFreeHead, record); }

std::vector<std::uint32_t> enemyList(PlayerControlMemory mem, std::uint32_t head) {
    std::vector<std::uint32_t> out;
    for (std::uint32_t r = mem.read32(head); r != 0; r = EnemyRecord(mem, r).next()) {
        // Tested before the push, so a list of exactly 128 records is returned and only a 129th
        // visit throws.
        if (out.size() == EnemyRecordLayout::kPoolCount) throw std::runtime_error("Cyclic enemy list");
        out.push_back(r);
    }
    return out;
}

}  // namespace morvath::original
