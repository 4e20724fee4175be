#pragma once
// Chain layers that only note what passes through them (layer name, routine id, first argument)
// and forward every call, for tests that watch the enemy component's chain.

#include <cstdint>
#include <string>
#include <vector>

#include "enemies/enemy_chain.h"

namespace morvath::testing {

struct ChainTrace {
    struct Step {
        std::string layer;
        std::uint32_t routine;
        std::uint32_t a0;
    };
    std::vector<Step> steps;

    std::vector<std::string> layers() const {
        std::vector<std::string> out;
        for (const Step& s : steps) out.push_back(s.layer);
        return out;
    }
    // The first argument `layer` passed on, or 0xDEAD when the call never reached it.
    std::uint32_t amountAt(const std::string& layer) const {
        for (const Step& s : steps) {
            if (s.layer == layer) return s.a0;
        }
        return 0xDEAD;
    }
    // How many calls of `routine` reached `layer`.
    std::size_t callsAt(const std::string& layer, std::uint32_t routine) const {
        std::size_t n = 0;
        for (const Step& s : steps) n += s.layer == layer && s.routine == routine;
        return n;
    }
};

inline EnemyChainLayers recordingLayers(ChainTrace& trace) {
    const auto recorder = [&trace](std::string name) {
        return [&trace, name](const original::OriginalHook& next) -> original::OriginalHook {
            return [&trace, name, next](original::PlayerControlMemory& mem, std::uint32_t routine, std::uint32_t a0,
                                        std::uint32_t a1, std::uint32_t a2) {
                trace.steps.push_back({name, routine, a0});
                return next(mem, routine, a0, a1, a2);
            };
        };
    };
    EnemyChainLayers layers;
    layers.enemyAI = [recorder](const original::OriginalHook& next, bool arena) {
        return recorder(arena ? "arena AI" : "AI")(next);
    };
    layers.enemyRuntime = recorder("runtime");
    layers.taskScheduler = recorder("scheduler");
    layers.combat = recorder("combat");
    layers.weapons = recorder("weapon");
    layers.projectiles = recorder("projectile");
    layers.playerDamage = recorder("player damage");
    return layers;
}

}  // namespace morvath::testing
