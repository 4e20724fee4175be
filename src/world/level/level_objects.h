#pragma once
// The level's destructible objects: the explosion list and the hook slots the Scene fills. The
// objects' behaviour is built with the level-object component.

#include <cstdint>
#include <functional>
#include <vector>

namespace morvath {

// A blast (1) or debris (0) effect, 20 bytes.
struct ExplosionRecord {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t z = 0;
    std::uint32_t age = 0;
    std::uint32_t blast = 0;
};
static_assert(sizeof(ExplosionRecord) == 20);

class LevelObjects {
public:
    std::vector<ExplosionRecord> explosions;
    std::function<void(std::uint32_t, std::uint32_t)> pickupHook;
    std::function<void(std::uint32_t, std::uint32_t)> enemySpawnHook;
    std::function<void(std::uint32_t, std::uint32_t)> routineHook;
    std::function<void(std::uint32_t amount, std::uint32_t group)> textureHook;
    std::function<void(std::uint32_t sound)> soundHook;
};

}  // namespace morvath
