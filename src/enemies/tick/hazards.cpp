// Steam valves and flame jets: hazard records in the enemy pool that emit jets on a cycle with a
// pause window, shut down for good once their spawn row's counter falls below its target, and
// keep a looping sound going at their position.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "enemies/kelvarin_enemies.h"
#include "original/enemies/enemy_ai.h"
#include "original/enemies/enemy_record.h"
#include "original/enemies/spawn_entry.h"
#include "original/image/image_layout.h"
#include "original/projectiles/projectile_pool.h"
#include "original/projectiles/projectile_record.h"
#include "original/runtime/task_record.h"

namespace morvath {

using namespace original;

namespace {

// What each hazard kind emits, and how often in its emitting state.
struct HazardJet {
    std::uint8_t type;
    std::int16_t speed;
    std::uint32_t every;  // ticks
    bool steam;
};
constexpr HazardJet kJets[4] = {
    {14, 60, 4, true},    // 16 steam valve: along its heading
    {16, 120, 3, false},  // 17 flame jet: along its heading
    {18, 65, 3, true},    // 18 steam valve: up or down
    {17, 90, 3, false},   // 19 flame jet: up or down
};
const HazardJet& jetOf(std::uint8_t kind) { return kJets[kind & 3]; }

constexpr std::uint8_t kLastForwardType = 16;  // types up to this fly along the heading
constexpr std::uint8_t kEmitsDownward = 0x80;  // of +114: a vertical jet points down
constexpr std::uint8_t kHazardShutFlag = 0x10; // of +108: the shut-down was reported

// The task's words: word 1 counts ticks to the next jet, word 3 is the phase of the cycle.
constexpr std::uint32_t kJetCount = 1;
constexpr std::uint32_t kPhase = 3;

constexpr std::uint32_t kActiveRange = 7680;  // farther from the player a hazard rests
constexpr std::uint8_t kIdle = 0;
constexpr std::uint8_t kReset = 6;
constexpr std::uint8_t kExplode = 7;
constexpr std::uint8_t kEmitting = 8;

constexpr std::uint32_t kSteamSound = 104;
constexpr std::uint32_t kFlameSound = 28;
constexpr double kEmitterVolume = 0.3;
constexpr double kEmitterHalfVolumeDistance = 1400;

constexpr std::int16_t kFlameJetDamage = 10;
constexpr std::int16_t kJetDamage = 5;
constexpr std::uint8_t kJetLife = 32;

}  // namespace

void KelvarinEnemies::tickHazard(std::uint32_t t) {
    const TaskRecord task(image, t);
    const std::uint32_t hazard = task.owner();
    const EnemyRecord z(image, hazard);
    const std::uint32_t phase =
        static_cast<std::int64_t>(z.farRange()) < std::int64_t{task.word(kPhase)} + 1 ? 0 : task.word(kPhase) + 1;
    task.setWord(kPhase, phase);

    const std::uint32_t row = image.read32(layout::kSpawnTableAddress) + SpawnEntryLayout::kSize * z.spawnEntry();
    bool emitting = false;
    if (image.read8(row + SpawnEntryLayout::kCounter) < image.read8(row + SpawnEntryLayout::kTarget)) {
        if ((z.flags() & kHazardShutFlag) == 0) {  // shut down: reported once
            z.setFlags(static_cast<std::uint8_t>(z.flags() | kHazardShutFlag));
            const std::uint32_t tally = layout::kTallies + 2 * z.kind();
            image.write16(tally, static_cast<std::uint16_t>(image.read16(tally) + 1));
            ++hazardsShut;
            if (messageHook) messageHook(jetOf(z.kind()).steam ? L"Steam valve closed" : L"Flame jet shut down");
        }
    } else {
        measurePlayerRange(image, hazard);
        if (z.playerDistance() <= kActiveRange && image.read16(z.cell() + GridCellLayout::kVisibility) != 0) {
            switch (z.aiState()) {
                case kIdle:
                    if (z.health() <= 0) {
                        task.setWord(kJetCount, 0);
                        task.setWord(kPhase, 0);
                        z.setAiState(kEmitting);
                    }
                    break;
                case kReset:
                    task.setWord(kJetCount, 0);
                    task.setWord(kPhase, 0);
                    z.setRecoveryTimer(0);
                    z.setAiState(kIdle);
                    z.setIdleTimer(1);
                    break;
                case kExplode:
                    if (explosionHook) explosionHook(z.x(), z.y(), z.z());
                    z.setAiState(kEmitting);
                    break;
                case kEmitting: {
                    // The pause window: from the pause start (+74) for the pause length (+94).
                    const auto d = static_cast<std::int16_t>(phase - static_cast<std::uint16_t>(z.nearRange()));
                    if (d < 0 || d > z.speed()) {
                        emitting = true;
                        const std::uint32_t count = task.word(kJetCount) + 1;
                        task.setWord(kJetCount, count);
                        const HazardJet& jet = jetOf(z.kind());
                        if (count > jet.every - 1) {
                            task.setWord(kJetCount, 0);
                            emitHazardProjectile(hazard, jet.type, jet.speed);
                        }
                    }
                    break;
                }
                default:
                    z.setAiState(kReset);
                    break;
            }
        }
    }

    if (emitterHook) {
        const double dx = z.x() - image.readI16(layout::kPlayerPosition);
        const double dz = z.z() - image.readI16(layout::kPlayerPosition + 4);
        const double distance = std::hypot(dx, dz);
        const double a = image.readI16(layout::kViewAngle) * 2 * std::numbers::pi / 4096;
        const double volume = kEmitterVolume / (distance / kEmitterHalfVolumeDistance + 1);
        const double pan = std::clamp(-(std::cos(a) * dx + std::sin(a) * dz) / std::max(distance, 1.0), -1.0, 1.0);
        emitterHook(hazard, jetOf(z.kind()).steam ? kSteamSound : kFlameSound, static_cast<float>(volume),
                    static_cast<float>(pan), emitting);
    }
}

void KelvarinEnemies::emitHazardProjectile(std::uint32_t hazard, std::uint32_t type, std::int32_t speed) {
    const std::uint32_t record = allocProjectileRecord(image);
    if (record == 0) return;
    const EnemyRecord z(image, hazard);
    const ProjectileRecordView jet(image, record);
    const ProjectileVectorView p = jet.position();
    p.setX(z.x());
    p.setY(z.y());
    p.setZ(z.z());
    const auto s = static_cast<std::int16_t>(speed);
    const Vector3 along = type <= kLastForwardType ? Vector3{0, 0, s}
                                                   : Vector3{0, static_cast<std::int16_t>((z.dropEntry() & kEmitsDownward) ? -s : s), 0};
    const Vector3 v = rotateVector(sineTable, {0, static_cast<std::int16_t>(z.heading()), 0}, along);
    const ProjectileVectorView velocity = jet.velocity();
    velocity.setX(v[0]);
    velocity.setY(v[1]);
    velocity.setZ(v[2]);
    jet.setCell(z.cell());
    emitterCells[record] = z.cell();
    jet.setDamage(type == 16 ? kFlameJetDamage : kJetDamage);
    jet.setLife(kJetLife);
    jet.setInitialLife(kJetLife);
    jet.setType(static_cast<std::uint8_t>(type));
    jet.setHarmless(0);
    linkProjectileRecord(image, record);
    ++hazardShots;
}

}  // namespace morvath
