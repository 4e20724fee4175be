#pragma once
// The enemy component's hook slots, through which it reaches the rest of the world. The
// component itself (bundles, active enemies, ticks, its hook chains) belongs to its own subsystem;
// the Scene recreates it on every level load and owns it through a unique pointer.

#include <cstdint>
#include <functional>
#include <string>

namespace morvath {

class KelvarinEnemies {
public:
    std::function<void(std::uint32_t sound, std::uint32_t object)> soundAtObjectHook;
    std::function<void(std::uint32_t enemy)> dropItemHook;
    std::function<void(std::uint32_t entity)> cellTriggerHook;
    std::function<void(std::uint32_t action)> actionHook;
    std::function<void(std::uint32_t object, std::uint32_t sound, float volume, float pan, bool on)> emitterHook;
    std::function<void(const std::wstring&)> messageHook;
    std::function<void(int x, int y, int z)> explosionHook;
};

}  // namespace morvath
