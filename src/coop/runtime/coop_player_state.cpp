#include "coop/runtime/coop_player_state.h"

#include "enemies/kelvarin_enemies.h"
#include "enemies/weapons/weapon_table.h"
#include "original/image/image_layout.h"
#include "original/pickups/pickup_record.h"

namespace morvath::coop {

namespace {

namespace layout = original::layout;
using Loot = original::CarriedLootLayout;

// The player globals before CarriedLoot: eye position, rotation matrix, position, yaw and the
// weapon-select words. Their range runs on through CarriedLoot up to the ID-tag count, which
// both players share.
constexpr std::uint32_t kPlayerGlobals = 657920;
constexpr std::uint32_t kPlayerGlobalsToIdTags = layout::kCarriedLoot + Loot::kIdentityTags - kPlayerGlobals;

constexpr SavedRange kFixedRanges[] = {
    {kPlayerGlobals, kPlayerGlobalsToIdTags},                      // 226 bytes
    {layout::kCarriedLoot + Loot::kHypoTimer, 2},                  // the protection timer
    {layout::kDamagePause, 4},                                     // damage cooldown and the word after it
    {layout::kViewAngles, 32},                                     // the view-angle block
    {WeaponComponentLayout::kAnimationObject, 80},                 // the weapon-view animation words
    {EnemyComponentLayout::kGripOverlaySlot0, 128},                // the two grip overlay task records
    {layout::kLastDamageKind, 2},                                  // the death kind
    {layout::kWeaponSlots, 24},                                    // five weapon slots and the word after
    {layout::kCurrentWeaponSlot, 2},
    {layout::kPickupPool, 12544},                                  // the pickup pool and its tables
    {original::PickupPoolLayout::kPlacementTable, 28},             // placement table, list heads, count
    {PickupMessageLineLayout::kLines, 54},                         // the pickup message lines
};
static_assert(kPlayerGlobalsToIdTags == 226);

}  // namespace

std::vector<SavedRange> levelSavedRanges(original::PlayerControlMemory image) {
    std::vector<SavedRange> ranges(std::begin(kFixedRanges), std::end(kFixedRanges));
    const std::uint32_t table = image.read32(original::PickupPoolLayout::kPlacementTable);
    const std::uint32_t entries = image.read16(original::PickupPoolLayout::kPlacementCount);
    ranges.push_back({table, original::PickupPlacementLayout::kSize * entries});
    return ranges;
}

}  // namespace morvath::coop
