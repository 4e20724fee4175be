/*
 * Gives typed access to enemy records that live in image memory. The layout struct holds the byte
 * offsets, and the record class adds them to one record's address for each read or write, so
 * nothing is cached and two views of the same address see each other's changes. Part of the record
 * is an embedded animation state, reachable both as a whole and through a few named fields that
 * overlap it. The accessors check neither address nor value: related fields, such as heading and
 * octant or the two list links, are kept in step by the routines that write them.
 */
#pragma once
// The console game's 208-byte enemy record: 128 of them in the pool at 0x300000, on a free list
// and an active list chained through +200 (and +204 backwards on the active list). Positions are
// i16 world units from the grid origin; angles are 12-bit.

#include <cstdint>

#include "original/animation/animation_state.h"
#include "original/image/player_control_memory.h"

namespace morvath::original {

// Offsets are part of the image's data format, so a field cannot be moved or widened. The bytes at
// +6, +14, +28, +44, +54, +62 and +198 have no name here.
struct EnemyRecordLayout {
    // Also the distance between neighbouring records: record 5 starts 1040 bytes after the pool
    // base.
    static constexpr std::uint32_t kSize = 208;
    // The index byte and the walk limit in enemyList both depend on this count; a larger pool
    // would need room in the image too.
    static constexpr std::uint32_t kPoolCount = 128;

    static constexpr std::uint32_t kX = 0;                   // i16
    // A spawn normally starts 32 above the floor, a COLONIST 64, and hazards at a height worked
    // out from their step.
    static constexpr std::uint32_t kY = 2;                   // i16, height (larger is higher)
    static constexpr std::uint32_t kZ = 4;                   // i16
    static constexpr std::uint32_t kHalfWidthX = 8;          // u16 body extent (hit tests read it signed)
    static constexpr std::uint32_t kBodyHeight = 10;         // u16
    static constexpr std::uint32_t kHalfWidthZ = 12;         // u16
    // The three player differences are magnitudes without a sign. The direction is found in the
    // player bearing instead.
    static constexpr std::uint32_t kPlayerDeltaX = 16;       // u32 |dx| to the player at the last range measurement
    static constexpr std::uint32_t kPlayerDeltaY = 20;       // u32
    static constexpr std::uint32_t kPlayerDeltaZ = 24;       // u32
    // These are as old as the last measurement. targetWithinStep compares the velocity with them,
    // so after a new target point they describe the old one until measured again.
    static constexpr std::uint32_t kTargetDeltaX = 32;       // u32 |dx| to the target point
    static constexpr std::uint32_t kTargetDeltaY = 36;       // u32
    static constexpr std::uint32_t kTargetDeltaZ = 40;       // u32
    static constexpr std::uint32_t kVelocityX = 48;          // i16 per tick
    static constexpr std::uint32_t kVelocityY = 50;          // i16, vertical
    static constexpr std::uint32_t kVelocityZ = 52;          // i16
    // Changing the target point does not by itself refresh the target differences, distance or
    // bearing.
    static constexpr std::uint32_t kTargetX = 56;            // i16 target point
    static constexpr std::uint32_t kTargetY = 58;            // i16, written 0
    static constexpr std::uint32_t kTargetZ = 60;            // i16
    // Measured to each side of the heading, so 512 covers a quarter turn in all. A spawn keeps it
    // within 256..2048 except for hazards.
    static constexpr std::uint32_t kViewHalfAngle = 64;      // i16, 12-bit units
    // 4096 units make a full turn. 0 faces -z and 1024 faces +x, as the COLONIST placement in the
    // pool code shows.
    static constexpr std::uint32_t kHeading = 66;            // u16, low 12 bits
    // turnEnemyToward moves the heading toward this by the shorter way: from 0 to 3584 it turns
    // back 512 units, not forward 3584.
    static constexpr std::uint32_t kWantedHeading = 68;      // u16
    // A limit, not a fixed step; with 512 a turn of 1024 takes two calls.
    static constexpr std::uint32_t kTurnRate = 70;           // i16 per turn call
    static constexpr std::uint32_t kFarRange = 72;           // i16
    // Non-hazard spawns raise a smaller entry value to 1536; EGGS then get 2048 whatever the entry
    // says.
    static constexpr std::uint32_t kNearRange = 74;          // i16
    static constexpr std::uint32_t kMovement = 76;           // i16, cleared whenever the enemy stops
    static constexpr std::uint32_t kRecoveryTimer = 78;      // u16 ticks; 0xFFFF = held
    // A quiet player is heard within half of this, a noisy one within all of it: for 1000, that is
    // 500 and 1000.
    static constexpr std::uint32_t kHearingRange = 80;       // i16; COLONIST: offset from the cell centre
    static constexpr std::uint32_t kIdleTimer = 82;          // u16 ticks
    // Compared with the heading to decide sight, so it shares the 12-bit scale and wraps at 4096.
    static constexpr std::uint32_t kPlayerBearing = 84;      // u16, 0..4095
    static constexpr std::uint32_t kTargetBearing = 86;      // u16
    // A spawn sets it from the entry's strength and the difficulty. 0 at spawn means the cell is
    // not marked as occupied.
    static constexpr std::uint32_t kHealth = 88;             // i16
    // Floor and ceiling are looked up at the spawn cell's centre when the record is filled.
    static constexpr std::uint32_t kFloorHeight = 90;        // i16
    static constexpr std::uint32_t kCeilingHeight = 92;      // i16
    // LEAPER spawns add 20 to the entry's value and HANDLER spawns halve it, so it need not match
    // the table.
    static constexpr std::uint32_t kSpeed = 94;              // i16; COLONIST: spawn entry of the creature inside (0xFF none)
    static constexpr std::uint32_t kPlayerDistance = 96;     // u32, horizontal
    static constexpr std::uint32_t kTargetDistance = 100;    // u32, horizontal
    static constexpr std::uint32_t kAttackTimer = 104;       // u32 ticks
    static constexpr std::uint32_t kFlags = 108;             // u8, kEnemyFlag* bits
    // Derived from the heading, with rounding to the nearest octant: 300 gives 1, and 3900 gives
    // 8, which wraps to 0. A spawn may also store the entry's no-facing value here.
    static constexpr std::uint32_t kHeadingOctant = 109;     // u8, ((heading + 256) >> 9) & 7
    static constexpr std::uint32_t kSpriteView = 110;        // u8, 0..7; 255 restarts the view sequence
    static constexpr std::uint32_t kAiState = 111;           // u8, EnemyAiState
    // Written by the pool reset and not by a spawn. It stays with the record through reuse and is
    // the number a cell stores for its occupant.
    static constexpr std::uint32_t kIndex = 112;             // u8, record index 0..127
    static constexpr std::uint32_t kSpawnClearedByte = 113;  // u8, cleared at spawn
    // What the byte means depends on the kind, so test the kind before using it. Hazards of kinds
    // 16 and 17 have it set to 0xFF once their height is known.
    static constexpr std::uint32_t kDropEntry = 114;         // u8, 0xFF none; EGGS: inner creature's entry; hazards: height step
    static constexpr std::uint32_t kPlayerRangeClass = 115;  // u8, 0..4
    static constexpr std::uint32_t kKind = 116;              // u8, EnemyKind
    static constexpr std::uint32_t kTargetRangeClass = 117;  // u8, 0..4
    static constexpr std::uint32_t kZone = 118;              // u8, byte 6 of the spawn cell
    static constexpr std::uint32_t kSpawnEntry = 119;        // u8, index of the spawn entry it came from
    // The spawn marks the occupant bytes of this cell, so an enemy that changes cell has marks to
    // move as well as this address.
    static constexpr std::uint32_t kCell = 120;              // u32, image address of its GridCell
    static constexpr std::uint32_t kSequenceTable = 124;     // u32, AnimationSequenceLayout entries
    static constexpr std::uint32_t kAnimation = 128;         // 64-byte AnimationState, +128..+191
    // Stored as the last step of a successful spawn. After a failed one the field still holds the
    // previous use's address.
    static constexpr std::uint32_t kTask = 192;              // u32, address of its TaskRecord
    // Neither a pool reset nor the field setting in a spawn clears this, and the spawn code reads
    // the old value on purpose.
    static constexpr std::uint32_t kSequenceNumber = 196;    // u16, the sequence running
    // One word serves both lists, so a record can be on only one of them at a time.
    static constexpr std::uint32_t kNext = 200;              // u32, free or active list
    // Cleared when the record is unlinked. The next word is not, so code standing on an unlinked
    // record can still step on.
    static constexpr std::uint32_t kPrevious = 204;          // u32, active list

    // Fields of the animation sub-record that the enemy routines name on their own.
    static constexpr std::uint32_t kProgramPosition = kAnimation + AnimationStateLayout::kProgramCounter;  // +152
    // The offsets from here to kSoundEventId lie inside the animation block. A write through them
    // is also seen through animation().
    static constexpr std::uint32_t kKindSlotValue = kAnimation + AnimationStateLayout::kSourceAddress;     // +160
    static constexpr std::uint32_t kSecondAddress = kAnimation + AnimationStateLayout::kSpriteObject;      // +164
    static constexpr std::uint32_t kSpriteScale = kAnimation + AnimationStateLayout::kSpriteScale;         // +180
    static constexpr std::uint32_t kAnimationFlags = kAnimation + AnimationStateLayout::kFlags;            // +182
    static constexpr std::uint32_t kSoundEventId = kAnimation + AnimationStateLayout::kEventArgument;      // +184
};

// Ties the names above to fixed byte positions: if the animation state's layout shifts, the build
// stops instead of records being read wrongly.
static_assert(EnemyRecordLayout::kProgramPosition == 152 && EnemyRecordLayout::kKindSlotValue == 160 &&
              EnemyRecordLayout::kSecondAddress == 164 && EnemyRecordLayout::kSpriteScale == 180 &&
              EnemyRecordLayout::kAnimationFlags == 182 && EnemyRecordLayout::kSoundEventId == 184);
// The animation block must end exactly where the task word starts, 128 + 64 = 192; a longer one
// would overwrite the task address.
static_assert(EnemyRecordLayout::kAnimation + AnimationStateLayout::kSize == EnemyRecordLayout::kTask);

// Bits of the flags byte (+108).
inline constexpr std::uint8_t kEnemyFlagAlternateAttack = 0x01;
// Flags share one byte, so set or clear them by reading, changing one bit and writing back. A
// plain write drops the others.
inline constexpr std::uint8_t kEnemyFlagAware = 0x02;
inline constexpr std::uint8_t kEnemyFlagRegrouping = 0x04;
// Set at spawn for WarCeil and DogCeil alone.
inline constexpr std::uint8_t kEnemyFlagCeiling = 0x08;
inline constexpr std::uint8_t kEnemyFlagRemoveOnDying = 0x20;

// A sprite view (+110) no facing equals: the next updateEnemyFacing restarts the view sequence.
inline constexpr std::uint8_t kViewRestart = 255;

// The kind byte (+116). 0, 15 and 20..255 create no record.
enum class EnemyKind : std::uint8_t {
    None = 0,
    // The set-up of EGGS gives fixed ranges and no turn rate, and updateEnemyFacing starts no
    // sequence for them.
    Eggs = 1,
    Leaper = 2,
    Hatchling = 3,
    Runner = 4,
    Dog = 5,
    War = 6,
    Queen = 7,
    WarCeil = 8,
    DogCeil = 9,
    // Reuses the hearing range and speed fields for other data, so code that handles all kinds
    // must not read them here as a range or a speed.
    Colonist = 10,
    Guard = 11,
    Soldier = 12,
    // With the non-campaign mode flag set, this kind gets another task routine and resets the
    // mode's words.
    Synth = 13,
    Handler = 14,
    // 16 and 17 take their height step upward from the standing height; 18 and 19 may also hang
    // from the ceiling.
    HazardFirst = 16,  // 16..19: steam valves and flame jets sharing the pool
    HazardLast = 19,
};

// The AI state byte (+111): at most 5 while alive.
enum class EnemyAiState : std::uint8_t {
    // The state each spawn starts in. The value 1 has no name here.
    Idle = 0,
    Alerted = 2,
    Moving = 3,  // toward its target point
    ClosingIn = 4,
    Attacking = 5,
    // Shares its value with Attacking and marks the upper bound for tests of being alive. A new
    // living state must stay at or below it.
    LastAlive = 5,
    Hurt = 6,
    Dying = 7,
    Dead = 8,
};

// A typed view of one enemy record: the image view plus the record's address.
class EnemyRecord {
public:
    using L = EnemyRecordLayout;

    // Only stores its arguments. An address of 0 or one outside the pool is not noticed, so the
    // caller must pass a real record.
    EnemyRecord(PlayerControlMemory mem, std::uint32_t address) : mem_(mem), address_(address) {}

    std::uint32_t address() const { return address_; }
    PlayerControlMemory memory() const { return mem_; }
    AnimationStateView animation() const { return AnimationStateView(mem_, address_ + L::kAnimation); }

    std::int16_t x() const { return i16(L::kX); }
    // Setters are const because they change the image and not the view; a const EnemyRecord does
    // not protect the record.
    void setX(std::int16_t v) const { setI16(L::kX, v); }
    std::int16_t y() const { return i16(L::kY); }
    void setY(std::int16_t v) const { setI16(L::kY, v); }
    std::int16_t z() const { return i16(L::kZ); }
    void setZ(std::int16_t v) const { setI16(L::kZ, v); }
    std::uint16_t halfWidthX() const { return u16(L::kHalfWidthX); }
    void setHalfWidthX(std::uint16_t v) const { setU16(L::kHalfWidthX, v); }
    std::uint16_t bodyHeight() const { return u16(L::kBodyHeight); }
    void setBodyHeight(std::uint16_t v) const { setU16(L::kBodyHeight, v); }
    std::uint16_t halfWidthZ() const { return u16(L::kHalfWidthZ); }
    void setHalfWidthZ(std::uint16_t v) const { setU16(L::kHalfWidthZ, v); }
    std::uint32_t playerDeltaX() const { return u32(L::kPlayerDeltaX); }
    void setPlayerDeltaX(std::uint32_t v) const { setU32(L::kPlayerDeltaX, v); }
    std::uint32_t playerDeltaY() const { return u32(L::kPlayerDeltaY); }
    void setPlayerDeltaY(std::uint32_t v) const { setU32(L::kPlayerDeltaY, v); }
    std::uint32_t playerDeltaZ() const { return u32(L::kPlayerDeltaZ); }
    void setPlayerDeltaZ(std::uint32_t v) const { setU32(L::kPlayerDeltaZ, v); }
    std::uint32_t targetDeltaX() const { return u32(L::kTargetDeltaX); }
    void setTargetDeltaX(std::uint32_t v) const { setU32(L::kTargetDeltaX, v); }
    std::uint32_t targetDeltaY() const { return u32(L::kTargetDeltaY); }
    void setTargetDeltaY(std::uint32_t v) const { setU32(L::kTargetDeltaY, v); }
    std::uint32_t targetDeltaZ() const { return u32(L::kTargetDeltaZ); }
    void setTargetDeltaZ(std::uint32_t v) const { setU32(L::kTargetDeltaZ, v); }
    std::int16_t velocityX() const { return i16(L::kVelocityX); }
    void setVelocityX(std::int16_t v) const { setI16(L::kVelocityX, v); }
    std::int16_t velocityY() const { return i16(L::kVelocityY); }
    void setVelocityY(std::int16_t v) const { setI16(L::kVelocityY, v); }
    std::int16_t velocityZ() const { return i16(L::kVelocityZ); }
    void setVelocityZ(std::int16_t v) const { setI16(L::kVelocityZ, v); }
    std::int16_t targetX() const { return i16(L::kTargetX); }
    void setTargetX(std::int16_t v) const { setI16(L::kTargetX, v); }
    std::int16_t targetY() const { return i16(L::kTargetY); }
    void setTargetY(std::int16_t v) const { setI16(L::kTargetY, v); }
    std::int16_t targetZ() const { return i16(L::kTargetZ); }
    void setTargetZ(std::int16_t v) const { setI16(L::kTargetZ, v); }
    std::int16_t viewHalfAngle() const { return i16(L::kViewHalfAngle); }
    void setViewHalfAngle(std::int16_t v) const { setI16(L::kViewHalfAngle, v); }
    std::uint16_t heading() const { return u16(L::kHeading); }
    // Stores the value unmasked and leaves the octant as it was. Use turnEnemyToward, or set both,
    // when the octant has to follow.
    void setHeading(std::uint16_t v) const { setU16(L::kHeading, v); }
    std::uint16_t wantedHeading() const { return u16(L::kWantedHeading); }
    // Only records the wish; the heading moves when turnEnemyToward runs.
    void setWantedHeading(std::uint16_t v) const { setU16(L::kWantedHeading, v); }
    std::int16_t turnRate() const { return i16(L::kTurnRate); }
    void setTurnRate(std::int16_t v) const { setI16(L::kTurnRate, v); }
    std::int16_t farRange() const { return i16(L::kFarRange); }
    void setFarRange(std::int16_t v) const { setI16(L::kFarRange, v); }
    std::int16_t nearRange() const { return i16(L::kNearRange); }
    void setNearRange(std::int16_t v) const { setI16(L::kNearRange, v); }
    std::int16_t movement() const { return i16(L::kMovement); }
    void setMovement(std::int16_t v) const { setI16(L::kMovement, v); }
    std::uint16_t recoveryTimer() const { return u16(L::kRecoveryTimer); }
    void setRecoveryTimer(std::uint16_t v) const { setU16(L::kRecoveryTimer, v); }
    std::int16_t hearingRange() const { return i16(L::kHearingRange); }
    void setHearingRange(std::int16_t v) const { setI16(L::kHearingRange, v); }
    std::uint16_t idleTimer() const { return u16(L::kIdleTimer); }
    void setIdleTimer(std::uint16_t v) const { setU16(L::kIdleTimer, v); }
    std::uint16_t playerBearing() const { return u16(L::kPlayerBearing); }
    void setPlayerBearing(std::uint16_t v) const { setU16(L::kPlayerBearing, v); }
    std::uint16_t targetBearing() const { return u16(L::kTargetBearing); }
    void setTargetBearing(std::uint16_t v) const { setU16(L::kTargetBearing, v); }
    std::int16_t health() const { return i16(L::kHealth); }
    void setHealth(std::int16_t v) const { setI16(L::kHealth, v); }
    std::int16_t floorHeight() const { return i16(L::kFloorHeight); }
    void setFloorHeight(std::int16_t v) const { setI16(L::kFloorHeight, v); }
    std::int16_t ceilingHeight() const { return i16(L::kCeilingHeight); }
    void setCeilingHeight(std::int16_t v) const { setI16(L::kCeilingHeight, v); }
    std::int16_t speed() const { return i16(L::kSpeed); }
    void setSpeed(std::int16_t v) const { setI16(L::kSpeed, v); }
    std::uint32_t playerDistance() const { return u32(L::kPlayerDistance); }
    void setPlayerDistance(std::uint32_t v) const { setU32(L::kPlayerDistance, v); }
    std::uint32_t targetDistance() const { return u32(L::kTargetDistance); }
    void setTargetDistance(std::uint32_t v) const { setU32(L::kTargetDistance, v); }
    std::uint32_t attackTimer() const { return u32(L::kAttackTimer); }
    void setAttackTimer(std::uint32_t v) const { setU32(L::kAttackTimer, v); }
    std::uint8_t flags() const { return u8(L::kFlags); }
    void setFlags(std::uint8_t v) const { setU8(L::kFlags, v); }
    std::uint8_t headingOctant() const { return u8(L::kHeadingOctant); }
    void setHeadingOctant(std::uint8_t v) const { setU8(L::kHeadingOctant, v); }
    std::uint8_t spriteView() const { return u8(L::kSpriteView); }
    // Writing kViewRestart makes the next updateEnemyFacing see a change, which restarts the
    // view's sequence.
    void setSpriteView(std::uint8_t v) const { setU8(L::kSpriteView, v); }
    std::uint8_t aiState() const { return u8(L::kAiState); }
    // Takes the raw byte, as the spawn does with 0; the overload below is for named states.
    void setAiState(std::uint8_t v) const { setU8(L::kAiState, v); }
    void setAiState(EnemyAiState v) const { setU8(L::kAiState, static_cast<std::uint8_t>(v)); }
    std::uint8_t index() const { return u8(L::kIndex); }
    void setIndex(std::uint8_t v) const { setU8(L::kIndex, v); }
    std::uint8_t spawnClearedByte() const { return u8(L::kSpawnClearedByte); }
    void setSpawnClearedByte(std::uint8_t v) const { setU8(L::kSpawnClearedByte, v); }
    std::uint8_t dropEntry() const { return u8(L::kDropEntry); }
    void setDropEntry(std::uint8_t v) const { setU8(L::kDropEntry, v); }
    std::uint8_t playerRangeClass() const { return u8(L::kPlayerRangeClass); }
    void setPlayerRangeClass(std::uint8_t v) const { setU8(L::kPlayerRangeClass, v); }
    std::uint8_t kind() const { return u8(L::kKind); }
    void setKind(std::uint8_t v) const { setU8(L::kKind, v); }
    void setKind(EnemyKind v) const { setU8(L::kKind, static_cast<std::uint8_t>(v)); }
    // Compares raw bytes, so a kind value without an enumerator simply matches none of them.
    bool isKind(EnemyKind k) const { return kind() == static_cast<std::uint8_t>(k); }
    std::uint8_t targetRangeClass() const { return u8(L::kTargetRangeClass); }
    void setTargetRangeClass(std::uint8_t v) const { setU8(L::kTargetRangeClass, v); }
    std::uint8_t zone() const { return u8(L::kZone); }
    void setZone(std::uint8_t v) const { setU8(L::kZone, v); }
    std::uint8_t spawnEntry() const { return u8(L::kSpawnEntry); }
    void setSpawnEntry(std::uint8_t v) const { setU8(L::kSpawnEntry, v); }
    std::uint32_t cell() const { return u32(L::kCell); }
    void setCell(std::uint32_t v) const { setU32(L::kCell, v); }
    std::uint32_t sequenceTable() const { return u32(L::kSequenceTable); }
    void setSequenceTable(std::uint32_t v) const { setU32(L::kSequenceTable, v); }
    std::uint32_t programPosition() const { return u32(L::kProgramPosition); }
    void setProgramPosition(std::uint32_t v) const { setU32(L::kProgramPosition, v); }
    std::uint32_t kindSlotValue() const { return u32(L::kKindSlotValue); }
    void setKindSlotValue(std::uint32_t v) const { setU32(L::kKindSlotValue, v); }
    std::uint32_t secondAddress() const { return u32(L::kSecondAddress); }
    void setSecondAddress(std::uint32_t v) const { setU32(L::kSecondAddress, v); }
    std::uint16_t spriteScale() const { return u16(L::kSpriteScale); }
    void setSpriteScale(std::uint16_t v) const { setU16(L::kSpriteScale, v); }
    std::uint8_t animationFlags() const { return u8(L::kAnimationFlags); }
    void setAnimationFlags(std::uint8_t v) const { setU8(L::kAnimationFlags, v); }
    std::int16_t soundEventId() const { return i16(L::kSoundEventId); }
    void setSoundEventId(std::int16_t v) const { setI16(L::kSoundEventId, v); }
    std::uint32_t task() const { return u32(L::kTask); }
    void setTask(std::uint32_t v) const { setU32(L::kTask, v); }
    std::uint16_t sequenceNumber() const { return u16(L::kSequenceNumber); }
    void setSequenceNumber(std::uint16_t v) const { setU16(L::kSequenceNumber, v); }
    std::uint32_t next() const { return u32(L::kNext); }
    // Writes one link only. Joining or removing a record needs the neighbour's previous link
    // changed too, which the pool functions do.
    void setNext(std::uint32_t v) const { setU32(L::kNext, v); }
    std::uint32_t previous() const { return u32(L::kPrevious); }
    void setPrevious(std::uint32_t v) const { setU32(L::kPrevious, v); }

private:
    std::uint8_t u8(std::uint32_t f) const { return mem_.read8(address_ + f); }
    std::uint16_t u16(std::uint32_t f) const { return mem_.read16(address_ + f); }
    std::int16_t i16(std::uint32_t f) const { return mem_.readI16(address_ + f); }
    std::uint32_t u32(std::uint32_t f) const { return mem_.read32(address_ + f); }
    void setU8(std::uint32_t f, std::uint8_t v) const { mem_.write8(address_ + f, v); }
    void setU16(std::uint32_t f, std::uint16_t v) const { mem_.write16(address_ + f, v); }
    // The cast keeps the bit pattern: -1 is stored as 0xFFFF and reads back as -1 through the
    // signed read.
    void setI16(std::uint32_t f, std::int16_t v) const { mem_.write16(address_ + f, static_cast<std::uint16_t>(v)); }
    void setU32(std::uint32_t f, std::uint32_t v) const { mem_.write32(address_ + f, v); }

    PlayerControlMemory mem_;
    // The address of the record in the image, not a C++ pointer; adding a layout offset gives a
    // field's address.
    std::uint32_t address_;
};

// The record of pool index `index` (0..127) in a pool based at `poolBase`.
constexpr std::uint32_t enemyRecordAddress(std::uint32_t poolBase, std::uint32_t index) {
    // The index is not checked. Index 127 gives base + 26416, the last record of the pool.
    return poolBase + EnemyRecordLayout::kSize * index;
}

}  // namespace morvath::original
