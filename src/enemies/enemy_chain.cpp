/*
 * Stacks the enemy component's hook layers into two chains that differ only in the arena flag
 * given to the AI layer. Each layer wraps the hook below it, so a call enters at the AI layer and
 * reaches `native` last, provided every layer passes it on.
 */
#include "enemies/enemy_chain.h"

#include "original/combat/combat_routines.h"
#include "original/enemies/enemy_ai.h"
#include "original/enemies/enemy_runtime.h"
#include "original/player/player_damage.h"
#include "original/projectiles/projectile_runtime.h"
#include "original/runtime/mapped_task_scheduler.h"
#include "original/weapons/weapon_runtime.h"

namespace morvath {

EnemyChainLayers::EnemyChainLayers()
    : enemyAI(original::withEnemyAI),
      enemyRuntime(original::withEnemyRuntime),
      taskScheduler(original::withMappedTaskScheduler),
      combat(original::withCombatRuntime),
      weapons(original::withWeaponRuntime),
      projectiles(original::withProjectileRuntime),
      playerDamage(original::withPlayerDamageRuntime) {}

EnemyChains composeEnemyChains(const EnemyChainLayers& layers, const original::OriginalHook& native,
                               const std::function<original::OriginalHook(const original::OriginalHook&)>& filter) {
    const original::OriginalHook damage = layers.playerDamage(native);
    // The filter wraps the player damage layer, so calls coming down from projectiles meet the
    // filter first.
    const original::OriginalHook filtered = filter(damage);
    const original::OriginalHook below =
        layers.enemyRuntime(layers.taskScheduler(layers.combat(layers.weapons(layers.projectiles(filtered)))));
    return EnemyChains{layers.enemyAI(below, false), layers.enemyAI(below, true)};
}

}  // namespace morvath
