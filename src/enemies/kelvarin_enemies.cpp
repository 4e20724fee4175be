/*
 * Answers the console routines that reach the bottom of the hook chain and adjusts damage on its
 * way to the player. The constructor builds two chains that share the same innermost function and
 * damage filter. A routine call passes through the layers and, if none answers it, ends in a
 * switch that runs native code, calls an optional hook slot or does nothing. Damage calls also
 * meet the filter, which may double the amount or divert it to the ally named by
 * `targetedHandler`; that field and the blast flags must therefore be set before the damage
 * routine runs.
 */
#include "enemies/kelvarin_enemies.h"

#include <algorithm>
#include <stdexcept>

#include "enemies/enemy_shots.h"
#include "original/combat/combat_routines.h"
#include "original/enemies/enemy_movement.h"
#include "original/enemies/enemy_record.h"
#include "original/image/image_layout.h"
#include "original/runtime/routine_ids.h"

namespace morvath {

using namespace original;

namespace {

// Routine ids the component answers that no other code names.
constexpr std::uint32_t kRoutineFindPaths[] = {kRoutineFindPathA, kRoutineFindPathB, kRoutineFindPathRegroup,
                                               kRoutineFindPathC};
// The console routines that draw, mark or report and have no work left natively.
constexpr std::uint32_t kRoutinesWithoutEffect[] = {
    kRoutineImpactMark,        kRoutineHitEffect,           kRoutineMuzzleFlash,
    kRoutineRenderProjectile,  kRoutineEnemyTickEnd,        kRoutineEnemyCellChanged,
    kRoutineEnemyProjectileTrail, kRoutineBouncingExplosiveRemoved, kRoutineSoundCue,
};
// Sounds played without a position.
constexpr std::uint32_t kRoutinesPlayingSound[] = {kRoutinePlaySoundOnce, kRoutinePlaySound, kRoutinePlaySoundAt};

template <std::size_t N>
bool isOneOf(std::uint32_t routine, const std::uint32_t (&ids)[N]) {
    return std::find(std::begin(ids), std::end(ids), routine) != std::end(ids);
}

// A DOG barks with its own sounds: the creature sounds 63..66 become these.
constexpr std::uint32_t kFirstCreatureSound = 63;
// Indexed by the distance from the first creature sound, so the order matters: 63 becomes 67, 64
// becomes 72, 65 becomes 70 and 66 becomes 73.
constexpr std::uint32_t kDogSounds[] = {67, 72, 70, 73};

// Caps a damage amount before doubling it, so the double stays below 0x8000.
constexpr std::uint32_t kDamageCap = 0x3FFF;
constexpr std::uint32_t kAcidDamageType = 5;
// A HANDLER takes an enemy's damage scaled from the player's 300 to its own maximum health.
constexpr std::uint32_t kHandlerDamageScale = 300;
constexpr std::uint32_t kHandlerHitFlashTicks = 8;
constexpr std::int16_t kHandlerDownedSequence = 9;

// Arguments arrive as 32-bit words; only the low half counts and carries the sign, so 0xFFFF reads
// as -1.
std::int32_t signed16(std::uint32_t v) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(v)); }
PlayerControlResult yesNo(bool v) { return v ? kResultTrue : 0; }

// Tests only that the address falls within the pool, end excluded; it does not tell whether a
// record starts there or is active.
bool inEnemyPool(std::uint32_t address) {
    return address >= layout::kEnemyPool &&
           address < layout::kEnemyPool + EnemyRecordLayout::kPoolCount * EnemyRecordLayout::kSize;
}

}  // namespace

KelvarinEnemies::KelvarinEnemies(PlayerControlMemory image, const std::filesystem::path& dataRoot,
                                 const EnemyChainLayers& layers)
    : image(image), dataRoot(dataRoot), sineTable(imageSineTable(image)) {
    // This function and the filter rows both hold `this`, so the object must stay at its address
    // for as long as the chains can run.
    const OriginalHook native = [this](PlayerControlMemory&, std::uint32_t routine, std::uint32_t a0, std::uint32_t a1,
                                       std::uint32_t a2) { return runNativeRoutine(routine, a0, a1, a2); };
    // The filter's table: the damage routines it may change.
    const HookEntry filterTable[] = {
        {kRoutineApplyPlayerDamage, filteredDamage<kRoutineApplyPlayerDamage>, nullptr, this},
        {kRoutineApplyPlayerDamageMarked, filteredDamage<kRoutineApplyPlayerDamageMarked>, nullptr, this},
        {kRoutineApplyPlayerDamageAlias, filteredDamage<kRoutineApplyPlayerDamageAlias>, nullptr, this},
        {kRoutineApplyPlayerDamageWithKick, filteredDamage<kRoutineApplyPlayerDamageWithKick>, nullptr, this},
    };
    const auto filter = [&filterTable](const OriginalHook& next) -> OriginalHook { return HookLayer(filterTable, next); };
    EnemyChains chains = composeEnemyChains(layers, native, filter);
    hooks = std::move(chains.hooks);
    arenaHooks = std::move(chains.arenaHooks);
}

PlayerControlResult KelvarinEnemies::runNativeRoutine(std::uint32_t routine, std::uint32_t a0, std::uint32_t a1,
                                                      std::uint32_t a2) {
    // Counted before the dispatch, so ids that nothing below answers appear in the counts too.
    routineCalls.count(routine);
    switch (routine) {
        case kRoutineReadDifficulty:
            return image.read16(layout::kDifficulty);
        case kRoutineExplosionEffect:
            if (explosionHook) explosionHook(signed16(a0), signed16(a1), signed16(a2));
            return 0;
        case kRoutineEnemyShot:
            fireEnemyShot(image, sineTable, a0);
            return 0;
        case kRoutineEnemyHeavyShot:
            fireEnemyHeavyShot(image, sineTable, a0);
            return 0;
        case kRoutineLatchLeaper:
            return yesNo(latchLeaper(a0));
        case kRoutineRunLatchedLeaper:
            runLeaperTask(a0);
            return 0;
        case kRoutineMoveEnemy: {
            // The record is read only during such a run, because the flag is tested first.
            const bool queen = queensRevengeRun && EnemyRecord(image, a0).isKind(EnemyKind::Queen);
            // Movement receives the full outer chain, so a routine it runs passes all the layers
            // again and may re-enter this function.
            moveEnemy(image, a0, hooks, arenaRules, queen);
            return 0;
        }
        case kRoutineLineOfSightFar:
            return yesNo(isHeadingClear(a0, signed16(a1), a2, true));
        case kRoutineLineOfSightNear:
            return yesNo(isHeadingClear(a0, signed16(a1), a2, false));
        case kRoutineDropTriggeredPickup:
            if (dropItemHook) dropItemHook(a0);
            return 0;
        case kRoutinePlaySoundAtObject:
            playSoundAtObject(a0, a1);
            return 0;
        case kRoutineQueenDrop:
            if (actionHook) actionHook(a0);
            return 0;
        case kRoutineProjectileCellTrigger:
            if (cellTriggerHook) cellTriggerHook(a0);
            return 0;
        case kRoutineReportFlameKill:
            ++sentinelCalls;
            return 0;
        default:
            break;
    }
    if (isOneOf(routine, kRoutineFindPaths)) return yesNo(routeToPlayer(a0, false));
    if (isOneOf(routine, kRoutinesPlayingSound)) {
        if (soundAtObjectHook) soundAtObjectHook(a0, 0);
        return 0;
    }
    if (isOneOf(routine, kRoutinesWithoutEffect)) return 0;
    // An unknown id returns 0 just like a routine without effect; this counter is what tells the
    // two apart.
    ++unhandledRoutines;
    return 0;
}

void KelvarinEnemies::playSoundAtObject(std::uint32_t sound, std::uint32_t object) {
    // The pool test comes first because the object may be something other than an enemy, whose
    // memory must not be read as an enemy kind.
    if (inEnemyPool(object) && EnemyRecord(image, object).isKind(EnemyKind::Dog) && sound >= kFirstCreatureSound &&
        sound < kFirstCreatureSound + std::size(kDogSounds)) {
        sound = kDogSounds[sound - kFirstCreatureSound];
    }
    if (soundAtObjectHook) soundAtObjectHook(sound, object);
}

PlayerControlResult KelvarinEnemies::filterPlayerDamage(const OriginalHook& next, PlayerControlMemory& mem,
                                                        std::uint32_t routine, std::uint32_t a0, std::uint32_t a1,
                                                        std::uint32_t a2) {
    const bool typedDamage = routine == kRoutineApplyPlayerDamage || routine == kRoutineApplyPlayerDamageMarked ||
                             routine == kRoutineApplyPlayerDamageAlias;
    const bool kickDamage = routine == kRoutineApplyPlayerDamageWithKick;
    // The damage type sits in a different argument per routine: a1 for the three typed ones, a2
    // for the one with a kick. Damage dealt during a blast is left out.
    if (!blastInProgress && hasSkull(Skull::Acid) &&
        ((typedDamage && a1 == kAcidDamageType) || (kickDamage && a2 == kAcidDamageType))) {
        a0 = std::min(a0, kDamageCap) * 2;
    }
    const bool enemyDamage = kickDamage || routine == kRoutineApplyPlayerDamageMarked;
    // Only the kick and marked routines count as an enemy's damage; during a blast they do so only
    // if it is a type-13 one. The plain and alias routines are neither doubled here nor diverted.
    if (enemyDamage && (!blastInProgress || blastIsType13)) {
        // Both skulls can stack, 20 becoming 40 and then 80. The cap is applied again each time,
        // so 20000 gives 32766 after the first doubling and still 32766 after the second.
        if (hasSkull(Skull::GameOverMan)) a0 = std::min(a0, kDamageCap) * 2;
        // Returning without `next` means the player loses nothing. The ally takes the amount after
        // both doublings.
        if (targetedHandler != 0) return damageTargetedHandler(a0);
    }
    return next(mem, routine, a0, a1, a2);
}

PlayerControlResult KelvarinEnemies::damageTargetedHandler(std::uint32_t amount) {
    const std::uint32_t handler = targetedHandler;
    std::uint32_t& flash = handlerHitFlash[handler];
    // A missing entry reads as 0, so a first hit counts; hits that land while the flash is still
    // running restart it without being counted again.
    if (flash == 0) ++handlerHitCount;
    flash = kHandlerHitFlashTicks;

    const auto maxHealth = handlerMaxHealth.find(handler);
    if (maxHealth == handlerMaxHealth.end()) throw std::out_of_range("map::at:  key not found");
    // Multiplying before dividing keeps the fraction: 30 damage against a maximum of 450 is 30 *
    // 450 / 300 = 45. The lower bound makes even a tiny hit cost 1, and the cap keeps the product
    // within 32 bits for maxima up to about 262,000.
    const std::uint32_t hit = std::max<std::uint32_t>(std::min(amount, kDamageCap) * maxHealth->second / kHandlerDamageScale, 1);
    const EnemyRecord r(image, handler);
    const std::int32_t health = std::max<std::int32_t>(r.health(), 0);
    // Health equal to the hit also downs the ally. Both sides are widened so that a signed and an
    // unsigned value compare correctly.
    if (static_cast<std::int64_t>(health) > static_cast<std::int64_t>(hit)) {
        r.setHealth(static_cast<std::int16_t>(health - static_cast<std::int32_t>(hit)));
        return 0;
    }
    r.setHealth(0);
    // The ally stays in `handlerMaxHealth`, so it is still known as an ally but no longer counts
    // as active. Its firing pose is dropped before the downed sequence starts.
    downedHandlers.insert(handler);
    handlerFiringPose.erase(handler);
    startAnimationSequence(image, handler, kHandlerDownedSequence);
    return 0;
}

}  // namespace morvath
