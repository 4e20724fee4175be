#pragma once
// The level logic's hook slots and last message. Actions and commands are built with the
// level-logic component.

#include <cstdint>
#include <functional>
#include <string>

namespace morvath {

class KelvarinLogic {
public:
    std::wstring message;  // the last refusal or result of a command run
    std::function<void(std::uint32_t sound)> soundHook;
    std::function<bool()> exitHook;
    std::function<void(std::uint32_t, std::uint32_t)> enemyCommandHook;
    std::function<void(std::uint32_t, std::uint32_t)> lightCommandHook;
    std::function<void(std::uint32_t amount, std::uint32_t group)> textureCommandHook;
    std::function<void(std::uint32_t, std::uint32_t)> pickupCommandHook;
};

}  // namespace morvath
