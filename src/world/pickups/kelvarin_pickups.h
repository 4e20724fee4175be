#pragma once
// The pickup component's sound hook and message lines. Pickups themselves are built with the
// pickup component.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace morvath {

class KelvarinPickups {
public:
    std::function<void(std::uint32_t sound)> soundHook;
    std::vector<std::wstring> messages;
};

}  // namespace morvath
