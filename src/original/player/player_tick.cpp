/*
 * Runs one pass of the player task, with the tick state as the working copy and the world record
 * brought up to date around the movement step. A frozen player gets a single routine; otherwise
 * input, movement and after-move run in that order, since movement uses the velocities input
 * leaves behind.
 */
#include "original/player/player_tick.h"

namespace morvath::original {

void playerTickWithWorld(PlayerTickState& tick, WorldPlayerState& world, LevelGrid& grid, TaskScheduler& scheduler,
                         std::uint32_t task, SineTable sine, const WorldEventCallback& report,
                         const PlayerTaskCallback& callback) {
    // Position z and the angles are not copied: they live in the world record alone.
    auto copyToWorld = [&] {
        world.x = tick.x;
        world.y = tick.y;
        world.vx = tick.velocityA;
        world.vy = tick.velocityB;
        world.vz = tick.forwardVelocity;
    };
    auto run = [&](std::uint32_t routine) {
        if (routine != kRoutinePlayerMove) {
            callback(routine, tick, scheduler, task);
            return;
        }
        copyToWorld();
        playerMoveWithWorld(world, grid, sine, report);
        tick.x = world.x;
        tick.y = world.y;
    };
    // Sign-extends to the 32-bit task word: -2 is stored as 0xFFFFFFFE.
    auto setWordY = [&](std::uint32_t field, std::int16_t y) {
        scheduler.setWord(task, field, static_cast<std::uint32_t>(std::int32_t{y}));
    };

    if (tick.flags & kPlayerTickFrozen) {
        scheduler.setWord(task, TaskRecordLayout::kRoutine, kRoutinePlayerFrozen);
        tick.velocityA = tick.velocityB = tick.forwardVelocity = 0;
        run(kRoutinePlayerFrozen);
    } else {
        run(kRoutinePlayerInput);
        const std::int16_t oldY = tick.y;
        run(kRoutinePlayerMove);
        const std::int16_t newY = tick.y;
        if (newY != oldY) {
            // A change of floor height hands the player to the falling or rising routine.
            tick.y = oldY;
            // From 100 to 60, the falling routine gets 60 and 100; from 60 to 100, the rising
            // routine gets just 100.
            if (newY < oldY) {
                scheduler.setWord(task, TaskRecordLayout::kRoutine, kRoutinePlayerFalling);
                setWordY(TaskRecordLayout::kOwner, newY);
                setWordY(TaskRecordLayout::kWord1, oldY);
            } else {
                scheduler.setWord(task, TaskRecordLayout::kRoutine, kRoutinePlayerRising);
                setWordY(TaskRecordLayout::kOwner, newY);
            }
        }
        run(kRoutinePlayerAfterMove);
        if (scheduler.passCount == 1) {
            run(kRoutineUpdatePlayerStatus);
            run(kRoutineUpdateWeapon);
        }
        scheduler.next(task);
    }
    // Carries the restored y, and whatever later callbacks changed, into the world record.
    copyToWorld();
}

}  // namespace morvath::original
