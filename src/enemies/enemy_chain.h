#pragma once
// The layers of the enemy component's chain, outermost first: the enemy AI, the enemy runtime,
// the task scheduler, combat, weapons, projectiles, (the component's damage filter,) the player
// damage routines and (the component's own routines). Every field holds the game's layer; tests
// put recording layers in their place to watch a call pass through.

#include <functional>

#include "original/runtime/hook_chain.h"

namespace morvath {

struct EnemyChainLayers {
    using Layer = std::function<original::OriginalHook(const original::OriginalHook& next)>;
    // The flag is false for the ordinary chain and true for the arena chain.
    using AiLayer = std::function<original::OriginalHook(const original::OriginalHook& next, bool arena)>;

    AiLayer enemyAI;
    Layer enemyRuntime;
    Layer taskScheduler;
    Layer combat;
    Layer weapons;
    Layer projectiles;
    Layer playerDamage;

    EnemyChainLayers();  // the game's layers
};

struct EnemyChains {
    original::OriginalHook hooks;
    original::OriginalHook arenaHooks;
};

// Composes both chains innermost first: `native`, the player damage layer, `filter` over that,
// then projectiles, weapons, combat, task scheduler, enemy runtime, and the AI layer twice.
EnemyChains composeEnemyChains(const EnemyChainLayers& layers, const original::OriginalHook& native,
                               const std::function<original::OriginalHook(const original::OriginalHook&)>& filter);

}  // namespace morvath
