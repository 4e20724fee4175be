#pragma once
// The names of the enemy kinds 0..14 (0 the empty name): each kind's sprites lie in the bundle of
// that name. The LEAPER's grip frames lie in a bundle of their own.

#include <array>
#include <cstdint>
#include <string>

namespace morvath {

inline constexpr std::uint32_t kLastBundleKind = 14;  // HANDLER; hazards (16..19) have no bundle
inline constexpr const char* kFingersBundle = "FINGERS";

inline constexpr std::array<const char*, kLastBundleKind + 1> kEnemyKindNames = {
    "",        "EGGS",   "LEAPER",   "HATCHLING", "RUNNER", "DOG",   "WAR",     "QUEEN",
    "WARCEIL", "DOGCEIL", "COLONIST", "GUARD",    "SOLDIER", "SYNTH", "HANDLER",
};

// The kind's name; the empty name for a kind above 14.
inline std::string enemyKindName(std::uint32_t kind) {
    return kind <= kLastBundleKind ? kEnemyKindNames[kind] : "";
}

}  // namespace morvath
