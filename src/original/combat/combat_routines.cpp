/*
 * Carries out what happens to enemies, objects and the player when something is hit or blown up,
 * working directly on records in the memory image. detonateExplosion lists the cells of two rings
 * around the blast, strikes out the shielded ones, then damages what occupies the rest. Enemy
 * damage goes through a hook layer built by withCombatRuntime, so that enemyHurt and enemyDeath
 * answer it; those two choose a motion through setHeadingVelocity or stopEnemyMotion and an
 * animation through startAnimationSequence. Pickup drops, sounds and player damage are requested
 * from the hooks passed in.
 */
#include "original/combat/combat_routines.h"

#include <array>
#include <cstdlib>

#include "original/animation/animation_state.h"
#include "original/enemies/enemy_record.h"
#include "original/geometry/render_geometry.h"
#include "original/image/image_layout.h"
#include "original/level/level_grid.h"
#include "original/level/object_record.h"
#include "original/player/player_movement.h"
#include "original/projectiles/projectile_impacts.h"
#include "original/runtime/random_state.h"
#include "original/runtime/task_record.h"

namespace morvath::original {
namespace {

// The adapters unpack raw call arguments; a sequence number or speed is cut to 16 bits and read as
// signed, so 0xFFFF becomes -1.
PlayerControlResult startAnimationSequenceNative(const HookCall& call) {
    startAnimationSequence(call.mem, call.a0, static_cast<std::int16_t>(call.a1));
    return 0;
}
PlayerControlResult enemyDeathNative(const HookCall& call) {
    enemyDeath(call.mem, call.a0, call.chain);
    return 0;
}
PlayerControlResult enemyHurtNative(const HookCall& call) {
    enemyHurt(call.mem, call.a0);
    return 0;
}
PlayerControlResult setHeadingVelocityNative(const HookCall& call) {
    setHeadingVelocity(call.mem, call.a0, call.a1, static_cast<std::int16_t>(call.a2));
    return 0;
}
PlayerControlResult detonateExplosionNative(const HookCall& call) {
    detonateExplosion(call.mem, call.a0, call.a1, call.chain);
    return 0;
}

// withCombatRuntime answers these ids, always with 0.
constexpr HookEntry kCombatTable[] = {
    {kRoutineStartAnimationSequence, startAnimationSequenceNative},
    {kRoutineEnemyDeath, enemyDeathNative},
    {kRoutineEnemyHurt, enemyHurtNative},
    {kRoutineSetHeadingVelocity, setHeadingVelocityNative},
    {kRoutineDetonateExplosion, detonateExplosionNative},
};

bool modeFlagSet(PlayerControlMemory mem) { return mem.read8(layout::kNonCampaignModeFlag) != 0; }

std::uint32_t taskWord1(const EnemyRecord& e) {
    return e.memory().read32(e.task() + TaskRecordLayout::kWord1);
}

// Pushes the enemy away from the player at a quarter of its speed.
void knockBack(const EnemyRecord& e) {
    // XOR 0x800 adds half a turn of the 4096-step circle: bearing 0x300 becomes heading 0xB00. The
    // shift drops the remainder, so speed 30 pushes with 7.
    setHeadingVelocity(e.memory(), e.address(), (e.playerBearing() & 0xFFFu) ^ 0x800u,
                       static_cast<std::int16_t>(e.speed() >> 2));
}

std::int16_t deathSequence(std::uint8_t kind) {
    switch (static_cast<EnemyKind>(kind)) {
        case EnemyKind::Leaper: return 9;
        case EnemyKind::Hatchling: return 11;
        case EnemyKind::Runner: return 11;
        case EnemyKind::Dog: return 13;
        case EnemyKind::War: return 10;
        case EnemyKind::Guard: return 10;
        case EnemyKind::Soldier: return 10;
        case EnemyKind::Synth: return 11;
        case EnemyKind::Handler: return 9;
        default: return 0;  // not reached: the other kinds take other branches
    }
}

void addTally(PlayerControlMemory mem, std::uint32_t kind) {
    const std::uint32_t at = layout::kTallies + 2 * kind;
    mem.write16(at, static_cast<std::uint16_t>(mem.read16(at) + 1));
}

// The cell at (column + dx, row + dz), or 0 outside the grid.
std::uint32_t cellNear(const ImageGrid& grid, std::uint32_t column, std::uint32_t row, std::int16_t dx,
                       std::int16_t dz) {
    // Signed 64-bit sums let column 0 with dx -1 become -1 and fail the range test instead of
    // wrapping to a huge column.
    const std::int64_t c = static_cast<std::int64_t>(column) + dx;
    const std::int64_t r = static_cast<std::int64_t>(row) + dz;
    if (c < 0 || c >= grid.width || r < 0 || r >= grid.height) return 0;
    return grid.cellAddress(static_cast<std::uint32_t>(c), static_cast<std::uint32_t>(r));
}

// Writes one ring's cell list from its table of (dx, dz) pairs.
void fillRing(PlayerControlMemory mem, const ImageGrid& grid, std::uint32_t column, std::uint32_t row,
              std::uint32_t offsets, std::uint32_t list, std::uint32_t count) {
    // Two 16-bit offsets go in and one 32-bit cell address comes out per 4-byte step. A cell
    // outside the grid keeps its slot as 0, so list positions still match ring positions, which
    // the shadowing in detonateExplosion relies on.
    for (std::uint32_t k = 0; k < count; ++k) {
        const std::int16_t dx = mem.readI16(offsets + 4 * k);
        const std::int16_t dz = mem.readI16(offsets + 4 * k + 2);
        mem.write32(list + 4 * k, cellNear(grid, column, row, dx, dz));
    }
}

// An inner cell stops the blast when it is a wall, a step of more than 12 floor codes away, or a
// type-6 cell with 7 or fewer codes of headroom; it shadows the outer cells behind it.
bool innerCellShields(PlayerControlMemory mem, std::uint32_t cell, std::uint8_t blastFloor) {
    if (cell == 0) return true;
    const std::uint8_t type = mem.read8(cell + GridCellLayout::kType);
    const std::int32_t floor = mem.read8(cell + GridCellLayout::kFloor);
    const std::int32_t ceiling = mem.read8(cell + GridCellLayout::kCeiling);
    if (type > 19) return true;
    // With the blast on floor 10, a floor of 22 passes this test and 23 stops the blast.
    if (std::abs(floor - blastFloor) > 12) return true;
    return type == cell_type::kClosingCeiling && ceiling - floor <= 7;
}

// What one ring does: the player's damage, and the delay of a destroyed object, which is
// countdownBase plus a random number masked by countdownMask. The mask has to be a power of two
// less one for an unbroken range; {50, 4, 7} gives delays of 4..11 and {25, 8, 15} gives 8..23.
struct RingDamage {
    std::uint32_t playerDamage;
    std::uint8_t countdownBase;
    std::uint32_t countdownMask;
};

// Treats each occupant by its code: the player, an object above 15, otherwise an enemy. Enemy
// damage goes to `combat`, the other requests to `hooks`.
void damageRing(PlayerControlMemory mem, std::uint32_t list, std::uint32_t count, const RingDamage& ring,
                const OriginalHook& hooks, const OriginalHook& combat) {
    PlayerControlMemory view = mem;
    for (std::uint32_t k = 0; k < count; ++k) {
        const std::uint32_t cell = mem.read32(list + 4 * k);
        if (cell == 0) continue;
        const std::uint8_t occupant = mem.read8(cell + GridCellLayout::kOccupant);
        const std::uint8_t index = mem.read8(cell + GridCellLayout::kOccupantIndex);
        if (occupant == 0) continue;
        if (occupant == kOccupantPlayer) {
            hooks(view, kRoutineApplyPlayerDamageMarked, ring.playerDamage, 5, 0);
        } else if (occupant > 15) {
            const ObjectRecordView o(mem, objectRecordAddress(mem.read32(layout::kObjectTableAddress), index));
            // An object already destroyed keeps its countdown; without this test a second blast
            // would draw a new one and report the object to the mode again.
            if (o.isDestroyed()) continue;
            o.setFlags(o.flags() | kObjectFlagDestroyed);
            mem.write8(ImpactLayout::kObjectBytes + index, 0);
            if (modeFlagSet(mem)) hooks(view, kRoutineModeObjectDestroyed, 0, 0, 0);
            o.setCountdown(static_cast<std::uint8_t>((nextRandom(mem) & ring.countdownMask) + ring.countdownBase));
        } else {
            const EnemyRecord e(mem, enemyRecordAddress(mem.read32(layout::kEnemyPoolBase), index));
            // The damage equals the enemy's whole remaining health. A Queen is spared it but still
            // gets the explosion effect below.
            if (!e.isKind(EnemyKind::Queen)) damageEnemy(mem, e.address(), e.health(), 0, combat);
            hooks(view, kRoutineExplosionEffect, static_cast<std::uint32_t>(e.x()),
                  static_cast<std::uint32_t>(e.y() + 256), static_cast<std::uint32_t>(e.z()));
        }
    }
}

}  // namespace

// Turns a forward speed into X and Z velocity by rotating (0, vy, speed) about the vertical axis.
// The heading is reduced to 12 bits and turned by half a circle, so 0xB00 uses angle 0x300. Angles
// and matrix are also left in their places in the image.
void setHeadingVelocity(PlayerControlMemory mem, std::uint32_t record, std::uint32_t heading, std::int16_t speed) {
    const EnemyRecord r(mem, record);
    r.setVelocityX(0);
    const std::int16_t vy = r.velocityY();
    r.setVelocityZ(speed);
    const auto angle = static_cast<std::int16_t>((heading & 0xFFF) ^ 0x800);
    const Vector3 angles{0, angle, 0};
    for (std::uint32_t i = 0; i < 3; ++i) {
        mem.write16(CombatLayout::kHeadingAngles + 2 * i, static_cast<std::uint16_t>(angles[i]));
    }
    saveGteState(mem);
    // The matrix of the angles (0, angle, 0) both written and applied; only its entries of the
    // sine table are read.
    const AngleSines none = imageAngleSines(mem, 0);
    const RotationMatrix m = rotationMatrix(none, imageAngleSines(mem, static_cast<std::uint16_t>(angle)), none);
    writeMatrix(mem, layout::kRotationMatrix, m);
    const Vector3Wide v = multiplyMatrix(m, {0, vy, speed});
    r.setVelocityX(static_cast<std::int16_t>(v[0]));
    r.setVelocityY(static_cast<std::int16_t>(v[1]));
    r.setVelocityZ(static_cast<std::int16_t>(v[2]));
    restoreGteState(mem);
    // Put back last, so a change of heading leaves the vertical motion as it was, whatever the
    // product gave for Y.
    r.setVelocityY(vy);
}

// Switches a record to another sequence: resets the animation sub-record from the 8-byte table
// entry, then lets stepAnimation show the first frame. Duration, frame table, program counter and
// loop start have to be set before that call, which reads them. If the program stops before its
// first frame word, frame record and frame word stay 0.
void startAnimationSequence(PlayerControlMemory mem, std::uint32_t record, std::int16_t sequence) {
    using AL = AnimationStateLayout;
    const EnemyRecord r(mem, record);
    const std::uint32_t entry =
        r.sequenceTable() + AnimationSequenceLayout::kSize * static_cast<std::uint32_t>(std::int32_t{sequence});
    const std::uint32_t program = mem.read32(entry + AnimationSequenceLayout::kProgram);
    const AnimationStateView a = r.animation();
    mem.write8(a.address() + AL::kSpriteByte8, 0);
    mem.write8(a.address() + AL::kSpriteByte0, 0);
    mem.write16(a.address() + AL::kSpriteSourceWord, mem.read16(a.sourceAddress()));
    // Keeps the upper four bits, the mirrored flag among them, and clears both stop flags, which
    // would otherwise keep stepAnimation from showing a frame.
    a.setFlags(a.flags() & 0xF0);
    a.setFrameRecord(0);
    a.setTimer(1);
    a.setFrameTable(mem.read32(entry + AnimationSequenceLayout::kFrameTable));
    a.setLoopCounter(0);
    a.setFrameDuration(mem.read16(program + AL::kProgramDuration));
    a.setProgramCounter(program + 2);
    a.setLoopStart(program + AL::kProgramFirstWord);
    r.setSequenceNumber(static_cast<std::uint16_t>(sequence));
    a.setFrameWord(0);
    stepAnimation(mem, a.address());  // with the timer at 1 this shows the first frame at once
}

// Halts horizontal movement. A positive vertical velocity changes sign, 40 to -40, while zero or a
// negative one stays.
void stopEnemyMotion(PlayerControlMemory mem, std::uint32_t enemy) {
    const EnemyRecord e(mem, enemy);
    e.setVelocityX(0);
    if (e.velocityY() > 0) e.setVelocityY(static_cast<std::int16_t>(-e.velocityY()));
    e.setVelocityZ(0);
    e.setMovement(0);
}

// Sets the hurt state and recovery timer, then picks the reaction by kind. The two ceiling kinds
// return before anything changes, so their state and motion are left alone.
void enemyHurt(PlayerControlMemory mem, std::uint32_t enemy) {
    const EnemyRecord e(mem, enemy);
    const auto kind = static_cast<EnemyKind>(e.kind());
    if (kind == EnemyKind::WarCeil || kind == EnemyKind::DogCeil) return;
    e.setAiState(EnemyAiState::Hurt);
    e.setRecoveryTimer(kind == EnemyKind::Queen ? 18 : 16);
    if (e.velocityY() > 0) e.setVelocityY(static_cast<std::int16_t>(-e.velocityY()));
    switch (kind) {
        case EnemyKind::Eggs: {
            const std::uint32_t t = taskWord1(e);
            if (t == 0) startAnimationSequence(mem, enemy, 3);
            if (t == 2) startAnimationSequence(mem, enemy, 4);
            break;
        }
        case EnemyKind::Leaper:
        case EnemyKind::Guard:
        case EnemyKind::Soldier:
        case EnemyKind::Handler:
            knockBack(e);
            startAnimationSequence(mem, enemy, 8);
            break;
        case EnemyKind::Synth:
            // With the mode flag set, a Synth keeps the hurt state and timer but is neither pushed
            // nor given a new sequence.
            if (modeFlagSet(mem)) break;
            [[fallthrough]];
        case EnemyKind::Hatchling:
        case EnemyKind::Runner:
        case EnemyKind::Dog:
        case EnemyKind::War: {
            knockBack(e);
            const std::uint8_t view = e.spriteView();
            startAnimationSequence(mem, enemy, view == 0 || view == 1 || view == 7 ? 8 : 9);
            break;
        }
        case EnemyKind::Queen: {
            const std::uint32_t t = taskWord1(e);
            // Task word 2 leaves the Queen's current sequence running and lengthens the recovery
            // from 18 to 64.
            if (t == 2) {
                e.setRecoveryTimer(64);
                break;
            }
            startAnimationSequence(mem, enemy, t < 2 ? 16 : 17);
            // Has to be cleared separately, because startAnimationSequence preserves this bit.
            e.setAnimationFlags(e.animationFlags() & ~kAnimationMirrored);
            break;
        }
        case EnemyKind::Colonist:
            startAnimationSequence(mem, enemy, static_cast<std::int16_t>(16 + e.spriteView()));
            break;
        default:
            break;
    }
}

// Marks the enemy as dying, frees its cell and counts the kill before any branch can return, so
// hazards and kinds without a death sequence are tallied too. The tally uses the kind from before
// a ceiling clinger is changed into its walking kind. A pickup drop comes next, then motion and
// animation.
void enemyDeath(PlayerControlMemory mem, std::uint32_t enemy, const OriginalHook& hooks) {
    const EnemyRecord e(mem, enemy);
    e.setAiState(EnemyAiState::Dying);
    mem.write8(e.cell() + GridCellLayout::kOccupant, 0);

    const std::uint8_t kind = e.kind();
    addTally(mem, kind);
    if (e.isKind(EnemyKind::Colonist) && e.speed() != 255) addTally(mem, static_cast<std::uint32_t>(EnemyKind::Hatchling));
    if (e.isKind(EnemyKind::Eggs) && e.dropEntry() != 0xFF) addTally(mem, static_cast<std::uint32_t>(EnemyKind::Leaper));
    if (kind >= static_cast<std::uint8_t>(EnemyKind::HazardFirst) && kind <= static_cast<std::uint8_t>(EnemyKind::HazardLast)) {
        return;
    }

    PlayerControlMemory view = mem;
    if (!e.isKind(EnemyKind::Eggs) && !e.isKind(EnemyKind::Queen) && e.dropEntry() != 0xFF) {
        hooks(view, kRoutineDropTriggeredPickup, enemy, 0, 0);
    }
    if (e.velocityY() > 0) e.setVelocityY(static_cast<std::int16_t>(-e.velocityY()));

    switch (static_cast<EnemyKind>(kind)) {
        case EnemyKind::Eggs:
            startAnimationSequence(mem, enemy, 1);
            return;
        case EnemyKind::WarCeil:
        case EnemyKind::DogCeil: {
            // A ceiling clinger drops to the floor as its walking kind.
            const bool war = e.isKind(EnemyKind::WarCeil);
            stopEnemyMotion(mem, enemy);
            e.setFlags(e.flags() & ~kEnemyFlagCeiling);
            e.setKind(war ? EnemyKind::War : EnemyKind::Dog);
            startAnimationSequence(mem, enemy, war ? kWarCeilDeathSequence : kDogCeilDeathSequence);
            return;
        }
        case EnemyKind::Colonist:
            startAnimationSequence(mem, enemy, 25);
            return;
        default:
            break;
    }
    if (kind == 0 || kind >= 15) return;
    if (e.isKind(EnemyKind::Synth) && modeFlagSet(mem)) return;

    // On a cell type above 44 the body is stopped instead of being pushed away.
    if (mem.read8(e.cell() + GridCellLayout::kType) > 44) {
        stopEnemyMotion(mem, enemy);
    } else {
        knockBack(e);
    }
    if (e.isKind(EnemyKind::Queen)) {
        e.setAnimationFlags(e.animationFlags() & ~kAnimationMirrored);
        startAnimationSequence(mem, enemy, 15);
        if ((nextRandom(mem) & 3) != 0) hooks(view, kRoutineSoundCue, 42, 0, 0);
        return;
    }
    startAnimationSequence(mem, enemy, deathSequence(kind));
}

// `position` holds a 16-bit X at +0 and Z at +4; `cell` supplies just the floor height against
// which shielding is measured. Both lists are filled before shadowing starts, since a shielding
// inner cell strikes out entries of the outer one. The lists lie at fixed image addresses, so one
// detonation has to finish before another fills them.
void detonateExplosion(PlayerControlMemory mem, std::uint32_t position, std::uint32_t cell, const OriginalHook& hooks) {
    const std::uint8_t blastFloor = mem.read8(cell + GridCellLayout::kFloor);
    const ImageGrid grid(mem);
    const std::uint32_t column = grid.gridX(mem.readI16(position)) >> kCellShift;
    const std::uint32_t row = grid.gridZ(mem.readI16(position + 4)) >> kCellShift;
    fillRing(mem, grid, column, row, layout::kInnerNeighbourCells, CombatLayout::kInnerRingCells,
             CombatLayout::kInnerRingSize);
    fillRing(mem, grid, column, row, layout::kOuterNeighbourCells, CombatLayout::kOuterRingCells,
             CombatLayout::kOuterRingSize);

    // Outer cell 2j lies behind inner cell j; for an even j so do 2j - 1 and 2j + 1 (cyclically).
    for (std::uint32_t j = 0; j < CombatLayout::kInnerRingSize; ++j) {
        const std::uint32_t inner = CombatLayout::kInnerRingCells + 4 * j;
        if (!innerCellShields(mem, mem.read32(inner), blastFloor)) continue;
        // The shielding cell is struck out as well, so damageRing skips whatever stands in it.
        mem.write32(inner, 0);
        mem.write32(CombatLayout::kOuterRingCells + 4 * (2 * j), 0);
        if (j % 2 == 0) {
            // Adding 15 modulo 16 steps back one place without going below 0: j = 0 clears outer
            // 15, 0 and 1, and j = 2 clears 3, 4 and 5. An odd j = 3 clears just 6.
            mem.write32(CombatLayout::kOuterRingCells + 4 * ((2 * j + 15) % 16), 0);
            mem.write32(CombatLayout::kOuterRingCells + 4 * (2 * j + 1), 0);
        }
    }

    // The enemies' hurt and death routines must be answered even when `hooks` lies below the
    // combat layer, so their damage runs through a layer of its own over `hooks`.
    const OriginalHook combat = withCombatRuntime(hooks);
    damageRing(mem, CombatLayout::kInnerRingCells, CombatLayout::kInnerRingSize, {50, 4, 7}, hooks, combat);
    damageRing(mem, CombatLayout::kOuterRingCells, CombatLayout::kOuterRingSize, {25, 8, 15}, hooks, combat);
}

// detonateExplosion calls this as well, so kCombatTable has to keep its hurt and death entries
// even for callers that do not install the layer themselves.
OriginalHook withCombatRuntime(const OriginalHook& next) { return makeHookLayer(kCombatTable, next); }

}  // namespace morvath::original
