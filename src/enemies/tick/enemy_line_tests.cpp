// The component's line tests and route search: its own EnemyRoutes over its image and sine table.

#include "enemies/kelvarin_enemies.h"
#include "original/enemies/enemy_record.h"

namespace morvath {

using namespace original;

bool KelvarinEnemies::isPathClear(std::uint32_t enemy, std::int32_t x0, std::int32_t z0, std::int32_t x1,
                                  std::int32_t z1, bool withHeights) {
    return routes.isPathClear(enemy, x0, z0, x1, z1, withHeights);
}

bool KelvarinEnemies::isHeadingClear(std::uint32_t enemy, std::int32_t heading, std::uint32_t distance,
                                     bool withHeights) {
    return routes.isHeadingClear(enemy, heading, distance, withHeights);
}

bool KelvarinEnemies::routeToPlayer(std::uint32_t enemy, bool fromStartRule) {
    const bool queenRule = queensRevengeRun && EnemyRecord(image, enemy).isKind(EnemyKind::Queen);
    return routes.routeToPlayer(enemy, fromStartRule, queenRule);
}

}  // namespace morvath
