// The LEAPER's grip on the player's face: the latch with its two overlay animations, the task
// that runs while it holds on (the struggle meter, the damage, the overlays), and the throw-off,
// after which the leaper dies on a random free spot near the player.

#include <cstdlib>

#include "enemies/kelvarin_enemies.h"
#include "original/animation/animation_state.h"
#include "original/combat/combat_routines.h"
#include "original/enemies/enemy_ai.h"
#include "original/enemies/enemy_record.h"
#include "original/image/image_layout.h"
#include "original/level/level_grid.h"
#include "original/player/carried_loot.h"
#include "original/runtime/random_state.h"
#include "original/runtime/routine_ids.h"
#include "original/runtime/task_record.h"

namespace morvath {

using namespace original;

namespace {

constexpr std::uint32_t kOverlaySlots[] = {EnemyComponentLayout::kGripOverlaySlot0, EnemyComponentLayout::kGripOverlaySlot1};
constexpr std::uint32_t kOverlaySequence = 16;  // entries 16 and 17 of the leaper's table: the two overlays
constexpr std::uint32_t kHandlerHitFlashTicks = 8;
constexpr std::uint8_t kLastLivingState = 6;
constexpr std::uint32_t kEverySound = 0xFFFFFFFF;  // the sound routine's "no object, full volume"

// The grip task's words: word 1 counts down, word 2 is the grip's state.
constexpr std::uint32_t kGripCount = 1;
constexpr std::uint32_t kGripState = 2;
constexpr std::uint32_t kGripStruggling = 1;
constexpr std::uint32_t kGripLetGo = 2;
constexpr std::int32_t kStruggleToWin = 339;  // the meter must pass this
constexpr std::int32_t kStruggleRise = 16;
constexpr std::int32_t kStruggleFall = 8;
// The test is made before the fall, so the meter can end below this value: from 340 it drops 8 a
// tick, stands at 124 after 27 ticks, falls once more to 116 and stays there.
constexpr std::int32_t kStruggleFloor = 121;  // the meter falls only from here up
constexpr std::uint32_t kGripDamage = 1;
constexpr std::uint32_t kGripDamageType = 4;

// Where the thrown-off leaper lands: up to 512 either way of the player, on open, level ground.
constexpr std::uint32_t kThrowSpread = 0x3FF;
constexpr std::int32_t kThrowBack = 512;
constexpr std::uint8_t kThrowLastShape = 19;
constexpr std::int32_t kThrowHeight = 255;

}  // namespace

// A hit during a running flash only sets the timer back to full. handlerHitCount goes up only when
// the flash was at zero, so overlapping hits count once.
void KelvarinEnemies::startHandlerHitFlash(std::uint32_t ally) {
    std::uint32_t& flash = handlerHitFlash[ally];
    if (flash == 0) ++handlerHitCount;
    flash = kHandlerHitFlashTicks;
}

// Returns true only when a grip begins. The holds-player bit is tested here but not set, and the
// grip task's words are left alone, so callers cannot rely on this method for either.
bool KelvarinEnemies::latchLeaper(std::uint32_t leaper) {
    if (targetedHandler != 0) {  // the leaper springs at an ally: it only flinches
        startHandlerHitFlash(targetedHandler);
        return false;
    }
    const EnemyRecord e(image, leaper);
    // One grip at a time: latchedLeaper stays set until the throw-off. Every refusal comes before
    // the first change of state.
    if (latchedLeaper != 0 || (image.read8(EnemyAiLayout::kLeaperHoldsPlayer) & EnemyAiLayout::kLeaperHoldsPlayerBit) != 0 ||
        CarriedLoot(image).health() == 0 || !e.isKind(EnemyKind::Leaper) || e.aiState() > kLastLivingState) {
        return false;
    }
    latchedLeaper = leaper;
    // One above kStruggleToWin: a task in a nonzero state would let go at once, so the ticks spent
    // in state 0 are what wear the meter down and make a struggle necessary.
    gripStruggle = 340;
    ++gripLatches;
    for (std::uint32_t j = 0; j < 2; ++j) {
        const std::uint32_t entry = e.sequenceTable() + AnimationSequenceLayout::kSize * (kOverlaySequence + j);
        const std::uint32_t group = image.read32(entry + AnimationSequenceLayout::kFrameTable);
        const std::uint32_t program = image.read32(entry + AnimationSequenceLayout::kProgram);
        overlayFrames[j] = program;
        const AnimationStateView slot(image, kOverlaySlots[j]);
        image.fill(slot.address(), AnimationStateLayout::kSize, 0);
        slot.setFrameTable(group);
        // The program opens with a 16-bit frame duration; execution starts at the word after it,
        // and the loop start is the word after that.
        slot.setProgramCounter(program + 2);
        slot.setLoopStart(program + 4);
        // A timer of 1 runs out on the step below, so the first frame is in place before
        // overlaySprite is called.
        slot.setTimer(1);
        slot.setFrameDuration(image.read16(program));
        stepAnimation(image, slot.address());
        overlaySprite(j);
        if (slot.hasFlag(kAnimationEvent)) run(kRoutinePlaySoundOnce, slot.eventArgument(), kEverySound, kEverySound);
    }
    e.setVelocityX(0);
    e.setVelocityY(0);
    e.setVelocityZ(0);
    return true;
}

// One tick of the grip. State 0 lets the meter fall and a nonzero state makes it rise. With a
// starting count of 10 the meter falls from 340 to 260, climbs back to 340 in five ticks, is found
// past the limit on the sixth, and the throw is tried on the seventh.
void KelvarinEnemies::runLeaperTask(std::uint32_t t) {
    const TaskRecord task(image, t);
    const std::uint32_t leaper = task.owner();
    const auto releasePlayer = [&] {
        image.write8(EnemyAiLayout::kLeaperHoldsPlayer,
                     static_cast<std::uint8_t>(image.read8(EnemyAiLayout::kLeaperHoldsPlayer) & ~EnemyAiLayout::kLeaperHoldsPlayerBit));
    };
    // Only the latched leaper may run the grip; the task of another one goes back to the normal
    // enemy AI.
    if (leaper != latchedLeaper) {
        task.setRoutine(kRoutineRunEnemyAI);
        releasePlayer();
        return;
    }
    const std::uint32_t state = task.word(kGripState);
    const std::uint32_t count = task.word(kGripCount);
    if (!(state == kGripLetGo && count == 0)) {
        if (count > 0) task.setWord(kGripCount, count - 1);
        for (const std::uint32_t address : kOverlaySlots) {
            const AnimationStateView slot(image, address);
            // Read before the step, which changes it: a timer of 1 means the program advances now,
            // so an event flag seen afterwards is new and its sound plays once.
            const std::uint16_t timer = slot.timer();
            stepAnimation(image, address);
            if (timer == 1 && slot.hasFlag(kAnimationEvent)) {
                run(kRoutinePlaySoundOnce, slot.eventArgument(), kEverySound, kEverySound);
            }
        }
        if (state != 0) {
            if (gripStruggle > kStruggleToWin) {
                task.setWord(kGripState, kGripLetGo);
            } else {
                gripStruggle += kStruggleRise;
            }
        } else if (gripStruggle >= kStruggleFloor) {
            gripStruggle -= kStruggleFall;
        }
        const CarriedLoot loot(image);
        if (image.read16(layout::kDamagePause) == 0 && loot.hypoTimer() == 0) {
            // The damage routine runs with armour at zero, and the old value goes back afterwards
            // whatever the routine did to it.
            const std::uint16_t armour = loot.armour();
            loot.setArmour(0);
            run(kRoutineApplyPlayerDamageMarked, kGripDamage, kGripDamageType, 0);
            loot.setArmour(armour);
        }
        // Tests the count as read at the start of the tick, so struggling takes effect on the next
        // tick. It also overrides a let-go set just above.
        if (count == 1) task.setWord(kGripState, kGripStruggling);
        return;
    }

    // Thrown off: it lands dead on a random open spot near the player, or tries again next tick.
    const std::uint32_t rx = nextRandom(image) & kThrowSpread;
    const std::uint32_t rz = nextRandom(image) & kThrowSpread;
    const ImageGrid grid(image);
    const std::int16_t px = image.readI16(layout::kPlayerPosition);
    const std::int16_t py = image.readI16(layout::kPlayerPosition + 2);
    const std::int16_t pz = image.readI16(layout::kPlayerPosition + 4);
    const std::int32_t x = px + static_cast<std::int32_t>(rx) - kThrowBack;
    const std::int32_t z = pz + static_cast<std::int32_t>(rz) - kThrowBack;
    const std::int32_t cx = (x + static_cast<std::int32_t>(grid.originX)) >> kCellShift;
    const std::int32_t cz = (z + static_cast<std::int32_t>(grid.originZ)) >> kCellShift;
    // The outermost ring of cells is refused along with everything outside the grid. Returning
    // leaves state and count as they are, so the next tick comes straight back with two new random
    // numbers; until a spot is found, the grip does no damage and the overlays stand still.
    if (cx <= 0 || cz <= 0 || cx >= static_cast<std::int32_t>(grid.width) - 1 || cz >= static_cast<std::int32_t>(grid.height) - 1) {
        return;
    }
    const std::uint32_t cell = grid.cellAddress(static_cast<std::uint32_t>(cx), static_cast<std::uint32_t>(cz));
    const GridCell c = readGridCell(image, cell);
    if (c.occupant != 0 || c.type > kThrowLastShape || std::abs(py - c.floorHeight()) > kThrowHeight) return;
    const EnemyRecord e(image, leaper);
    e.setX(static_cast<std::int16_t>(x));
    e.setZ(static_cast<std::int16_t>(z));
    e.setY(static_cast<std::int16_t>(c.floorHeight() + kHeightUnit));
    e.setFloorHeight(static_cast<std::int16_t>(c.floorHeight()));
    e.setCeilingHeight(static_cast<std::int16_t>(c.ceilingHeight()));
    e.setCell(cell);
    e.setHealth(0);
    enemyDeath(image, leaper, hooks);
    ++enemyKills;
    releasePlayer();
    task.setRoutine(kRoutineRunEnemyAI);
    latchedLeaper = 0;
    ++gripsThrown;
}

}  // namespace morvath
