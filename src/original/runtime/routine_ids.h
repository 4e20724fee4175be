#pragma once
// Every console routine id the code calls or answers, named once. Ids are the routines' code
// addresses in the console game; a hook chain names its callee by id (hook_chain.h). Grouped by
// who answers the id, so "who answers 0x3D930?" is one search; a layer's own table lists the
// names of its group. Argument notes read (a0, a1, a2) where the purpose is known.

#include <cstdint>

namespace morvath::original {

// withMappedTaskScheduler (mapped_task_scheduler.cpp): the task list.
inline constexpr std::uint32_t kRoutineTaskInit = 0x12258;
inline constexpr std::uint32_t kRoutineTaskInsert = 0x122C0;    // (record)
inline constexpr std::uint32_t kRoutineTaskCreate = 0x12364;    // (priority, routine) -> record or 0
inline constexpr std::uint32_t kRoutineTaskRemove = 0x12394;    // (record)
inline constexpr std::uint32_t kRoutineTaskNext = 0x13F34;      // (record)

// withLevelLoading (level_loading.cpp): the level routines.
inline constexpr std::uint32_t kRoutineLinkLevelGeometry = 0x272F0;
inline constexpr std::uint32_t kRoutineInitLevelHeader = 0x27530;
inline constexpr std::uint32_t kRoutinePrepareLevelCells = 0x27C68;
inline constexpr std::uint32_t kRoutineSetDoorFloors = 0x28810;
inline constexpr std::uint32_t kRoutineSetLevelDoorFloors = 0x28860;
inline constexpr std::uint32_t kRoutineSetLiftFloors = 0x413F0;
inline constexpr std::uint32_t kRoutineSetLevelLiftFloors = 0x41448;

// withPlayerDamageRuntime (player_damage.cpp): damage to the player and the per-frame status.
inline constexpr std::uint32_t kRoutineSetPlayerDamageKind = 0x157C4;
inline constexpr std::uint32_t kRoutineMarkPlayerHurtEvent = 0x34AB4;
inline constexpr std::uint32_t kRoutineMarkPlayerDeathEvent = 0x34ACC;
inline constexpr std::uint32_t kRoutineApplyPlayerDamage = 0x3DDE8;           // (damage, kind); floor damage too
inline constexpr std::uint32_t kRoutineApplyPlayerDamageMarked = 0x3DEE8;     // (damage, 5, 0)
inline constexpr std::uint32_t kRoutineApplyPlayerDamageAlias = 0x3DF04;      // same routine as 0x3DDE8
inline constexpr std::uint32_t kRoutineApplyPlayerDamageWithKick = 0x3DF14;   // (damage, heading, 3)
inline constexpr std::uint32_t kRoutinePlayerPainReaction = 0x3DF58;
inline constexpr std::uint32_t kRoutineUpdatePlayerStatus = 0x3DFC0;          // once per frame

// withProjectileRuntime (projectile_runtime.cpp): the random generator, the projectile pool,
// the hit and damage routines, the player's shot spawn and the per-tick flight.
inline constexpr std::uint32_t kRoutineNextRandom = 0x100EC;                  // -> the new random value
inline constexpr std::uint32_t kRoutineStepProjectileBack = 0x29B50;
inline constexpr std::uint32_t kRoutineProjectileCellImpact = 0x29BC8;
inline constexpr std::uint32_t kRoutineProjectileLevelImpact = 0x29D38;
inline constexpr std::uint32_t kRoutineProjectileHitsEnemy = 0x29F18;
inline constexpr std::uint32_t kRoutineProjectileHitsPlayer = 0x2A1E8;
inline constexpr std::uint32_t kRoutineFreeProjectileRecord = 0x2A2A4;
inline constexpr std::uint32_t kRoutineResetProjectilePool = 0x2A2BC;
inline constexpr std::uint32_t kRoutineAllocProjectileRecord = 0x2A32C;
inline constexpr std::uint32_t kRoutineLinkProjectileRecord = 0x2A348;
inline constexpr std::uint32_t kRoutineRemoveProjectileRecord = 0x2A36C;
inline constexpr std::uint32_t kRoutineEnemyHitReaction = 0x2A860;
inline constexpr std::uint32_t kRoutineSpawnPlayerProjectile = 0x2AE64;       // (speed, kind); not the flame
inline constexpr std::uint32_t kRoutineUpdateProjectiles = 0x2D234;           // (task)
inline constexpr std::uint32_t kRoutineDamageEnemy = 0x30DC4;
inline constexpr std::uint32_t kRoutineDamageLevelObject = 0x3687C;

// withWeaponRuntime (weapon_runtime.cpp): animation programs, firing and weapon slots.
inline constexpr std::uint32_t kRoutineRunAnimationCommands = 0x28280;        // (animation state)
inline constexpr std::uint32_t kRoutineStepAnimation = 0x2840C;               // (animation state)
inline constexpr std::uint32_t kRoutineFirePistol = 0x2B4A4;
inline constexpr std::uint32_t kRoutineFireShotgun = 0x2B4F0;
inline constexpr std::uint32_t kRoutineFireCarbine = 0x2B548;
inline constexpr std::uint32_t kRoutineHasOtherWeaponSlot = 0x38628;
inline constexpr std::uint32_t kRoutineNextWeaponSlot = 0x386D4;
inline constexpr std::uint32_t kRoutineDiscardWeaponSlot = 0x38814;
inline constexpr std::uint32_t kRoutineSelectFirstWeaponSlot = 0x38958;
inline constexpr std::uint32_t kRoutineSelectWeaponSlot = 0x389A8;            // (slot)
inline constexpr std::uint32_t kRoutineUpdateWeapon = 0x3E228;
inline constexpr std::uint32_t kRoutineStartWeaponAnimation = 0x3F9C4;
inline constexpr std::uint32_t kRoutineSelectWeaponAnimation = 0x3FA98;       // (weapon)

// withCombatRuntime (combat_routines.cpp): enemy hurt and death, explosions, shared motion.
inline constexpr std::uint32_t kRoutineStartAnimationSequence = 0x2EE40;      // (record, sequence)
inline constexpr std::uint32_t kRoutineEnemyDeath = 0x30518;                  // (enemy)
inline constexpr std::uint32_t kRoutineEnemyHurt = 0x30AC0;                   // (enemy)
inline constexpr std::uint32_t kRoutineSetHeadingVelocity = 0x3298C;          // (record, heading, speed)
inline constexpr std::uint32_t kRoutineDetonateExplosion = 0x362A8;

// withNativeRenderGeometry (render_geometry.cpp), over a GeometryHook: the matrix routines.
inline constexpr std::uint32_t kRoutineLoadGeometryRotation = 0x46E4C;
inline constexpr std::uint32_t kRoutineLoadGeometryTranslation = 0x46EC4;
inline constexpr std::uint32_t kRoutineScaleMatrix = 0x46EF4;
inline constexpr std::uint32_t kRoutineMultiplyMatrices = 0x47294;
inline constexpr std::uint32_t kRoutineRotationFromAngles = 0x47630;
inline constexpr std::uint32_t kRoutineSetMatrixTranslation = 0x477F8;

// withEnemyRuntime (enemy_runtime.cpp): the enemy pool, spawns and the enemy's facing and
// perception tests.
inline constexpr std::uint32_t kRoutineResetEnemyPool = 0x2DDC8;
inline constexpr std::uint32_t kRoutineEnemyHealthForDifficulty = 0x2DEBC;
inline constexpr std::uint32_t kRoutineSpawnEnemyRecord = 0x2DFC8;
inline constexpr std::uint32_t kRoutineInstallSpawnEntries = 0x2ED40;
inline constexpr std::uint32_t kRoutineSetupLevelSpawns = 0x2EE20;
inline constexpr std::uint32_t kRoutineUpdateEnemyFacing = 0x30ECC;
inline constexpr std::uint32_t kRoutineTargetWithinStep = 0x31CBC;
inline constexpr std::uint32_t kRoutineTurnEnemyToward = 0x328D8;
inline constexpr std::uint32_t kRoutineTargetZoneWaypoint = 0x32D68;
inline constexpr std::uint32_t kRoutineEnemySeesPlayer = 0x33430;
inline constexpr std::uint32_t kRoutineEnemyHearsPlayer = 0x33484;

// The enemy AI layer: the enemies' task routines and their geometry. Not built yet; the chain
// benchmark stands in for its table, and tests use the task routines as task routine words.
inline constexpr std::uint32_t kRoutineBearingBetween = 0x26504;
inline constexpr std::uint32_t kRoutineDropFromCeiling = 0x2EB40;
inline constexpr std::uint32_t kRoutineAdvanceSpawnCounter = 0x2EBB4;
inline constexpr std::uint32_t kRoutineHorizontalDistance = 0x31B0C;
inline constexpr std::uint32_t kRoutineMeasurePlayerRange = 0x31B68;
inline constexpr std::uint32_t kRoutineMeasureTargetRange = 0x31C18;
inline constexpr std::uint32_t kRoutineAlertEnemy = 0x336D0;
inline constexpr std::uint32_t kRoutineEnemyStrike = 0x33A0C;
inline constexpr std::uint32_t kRoutineRunEnemyAI = 0x33CC8;                  // (task)
inline constexpr std::uint32_t kRoutineRunEggAI = 0x35088;                    // (task)
inline constexpr std::uint32_t kRoutineRunQueenAI = 0x355D4;                  // (task)
inline constexpr std::uint32_t kRoutineRunColonistAI = 0x35EBC;               // (task)
inline constexpr std::uint32_t kRoutineIntegerSquareRoot = 0x4D15C;
// Called by the enemy AI; answered by the enemy component (and by withEnemyMovement, which no
// chain contains).
inline constexpr std::uint32_t kRoutineMoveEnemy = 0x31950;
inline constexpr std::uint32_t kRoutineLineOfSightFar = 0x31D30;     // (record, angle, distance): reach 8192
inline constexpr std::uint32_t kRoutineLineOfSightNear = 0x32500;    // (record, angle, distance): reach 5461
inline constexpr std::uint32_t kRoutineFindPathA = 0x329E0;          // (record): four ids of one path search,
inline constexpr std::uint32_t kRoutineFindPathB = 0x32DDC;          // which on success sets the target point
inline constexpr std::uint32_t kRoutineFindPathRegroup = 0x33208;
inline constexpr std::uint32_t kRoutineFindPathC = 0x334E4;
inline constexpr std::uint32_t kRoutineLatchLeaper = 0x2FE00;        // (record) -> nonzero low 16 bits: it grips the player
inline constexpr std::uint32_t kRoutineRunLatchedLeaper = 0x3032C;   // the task routine of a gripping LEAPER
inline constexpr std::uint32_t kRoutineReadDifficulty = 0x12ED4;     // -> the difficulty
inline constexpr std::uint32_t kRoutineEnemyShot = 0x2A8BC;          // (record)
inline constexpr std::uint32_t kRoutineEnemyHeavyShot = 0x2AB70;     // (record): the alternate attack
inline constexpr std::uint32_t kRoutinePlaySoundAtObject = 0x40604;  // (sound, object)
inline constexpr std::uint32_t kRoutineQueenDrop = 0x406EC;          // (drop entry) of a dead QUEEN
inline constexpr std::uint32_t kRoutineEnemyTickEnd = 0x2FD18;       // (record), no effect
// Reported by moveEnemy when an enemy enters another cell; the enemy component answers 0.
inline constexpr std::uint32_t kRoutineEnemyCellChanged = 0x40B5C;  // (enemy, 0, 0)

// Task routines of enemy records that no layer answers: the enemy component runs the hazard
// tasks itself and gives a SYNTH under the mode rules only its animation step.
inline constexpr std::uint32_t kRoutineSynthModeTask = 0x34C78;
inline constexpr std::uint32_t kRoutineHazardTask16 = 0x35488;
inline constexpr std::uint32_t kRoutineHazardTask17 = 0x354D0;
inline constexpr std::uint32_t kRoutineHazardTask18 = 0x35550;
inline constexpr std::uint32_t kRoutineHazardTask19 = 0x35510;

// withPickupRuntime (pickups/pickup_runtime.cpp): the pickup pool, moving, touching and taking
// pickups, and the weapon slot routines that go with taking them.
inline constexpr std::uint32_t kRoutineResetWeaponSlots = 0x380C0;
inline constexpr std::uint32_t kRoutineSelectCurrentWeaponSlot = 0x380F4;
inline constexpr std::uint32_t kRoutineGivePickup = 0x38170;             // (kind, amount a, amount b)
inline constexpr std::uint32_t kRoutineFreePickupRecord = 0x3B0AC;       // (record)
inline constexpr std::uint32_t kRoutineResetPickupPool = 0x3B43C;
inline constexpr std::uint32_t kRoutineMovePickup = 0x3BBD8;             // (record)
inline constexpr std::uint32_t kRoutinePlayerTouchesPickup = 0x3BF50;    // (record) -> 1 or 0
inline constexpr std::uint32_t kRoutineUpdatePickups = 0x3C250;          // (task)
inline constexpr std::uint32_t kRoutineRearmHeldWeapon = 0x3F8C8;        // (weapon slot)

// withPickupScene (pickups/pickup_scene.cpp), holding a GeometryHook: the level's pickups and the
// console's pickup model.
inline constexpr std::uint32_t kRoutineResetPickupPlacement = 0x3AF20;
inline constexpr std::uint32_t kRoutinePopulateLevelPickups = 0x3B2BC;   // (placement table, count)
inline constexpr std::uint32_t kRoutineDrawPickup = 0x3C074;             // (record)

// withDropRendering (pickups/drop_rendering.cpp), holding a GeometryHook, answers
// kRoutineRenderProjectile and kRoutineDropTriggeredPickup; the enemy component's innermost
// function answers both as well (see below).

// Called by the pickup routines; no layer answers them: the pickup message, and the pickup
// bookkeeping of the non-campaign rules.
inline constexpr std::uint32_t kRoutinePickupMessage = 0x3AB6C;          // (message word)
inline constexpr std::uint32_t kRoutineModePickupPlaced = 0x5225C;       // (record index, record)
inline constexpr std::uint32_t kRoutineModePickupTaken = 0x52138;        // (record index)

// Run through a GeometryHook by the console's projectile and pickup renderers; no native answers
// them: the packets' draw routines, the model draws and the flame's texture page.
inline constexpr std::uint32_t kRoutineDrawLinePacket = 0x48BAC;
inline constexpr std::uint32_t kRoutineDrawPointPacket = 0x48E40;
inline constexpr std::uint32_t kRoutineDrawSpritePacket = 0x4A938;
inline constexpr std::uint32_t kRoutineDrawFadedSpritePacket = 0x4AAE0;
inline constexpr std::uint32_t kRoutineDrawModelNear = 0x2504C;          // (model, cell)
inline constexpr std::uint32_t kRoutineDrawModel = 0x26358;              // (model, cell)
inline constexpr std::uint32_t kRoutineDrawModelFar = 0x25A6C;           // (model, cell)
inline constexpr std::uint32_t kRoutineFlameTexturePage = 0x4D2A8;       // (0, 1, 960, 256) -> page word

// The player task (player_tick.cpp): run through its PlayerTaskCallback in this order, except
// the movement step, which it answers natively (player_movement.h). kRoutineUpdatePlayerStatus
// and kRoutineUpdateWeapon follow them, once per run of passes.
inline constexpr std::uint32_t kRoutinePlayerFrozen = 0x3E714;       // while tick flag 0x20 is set
inline constexpr std::uint32_t kRoutinePlayerInput = 0x3E894;
inline constexpr std::uint32_t kRoutinePlayerMove = 0x3D930;         // the movement step
inline constexpr std::uint32_t kRoutinePlayerFalling = 0x3E3C4;      // task words 0, 1 = new and old y
inline constexpr std::uint32_t kRoutinePlayerRising = 0x3E638;       // task word 0 = new y
inline constexpr std::uint32_t kRoutinePlayerAfterMove = 0x3C94C;

// Reported by the movement step through its WorldEventCallback, two argument words each (the
// floor damage goes to kRoutineApplyPlayerDamage with (points, 5)).
inline constexpr std::uint32_t kRoutineZoneLeft = 0x27B40;           // (0, 0)
inline constexpr std::uint32_t kRoutineZoneEntered = 0x27B6C;        // (new zone id, 0)
inline constexpr std::uint32_t kRoutineLethalFloor = 0x3DD24;        // (lethal-floor argument, 5)
inline constexpr std::uint32_t kRoutineStepReport = 0x408B0;         // (report value AND mask, 0), every step

// Answered by the enemy component's innermost function, or by nothing here: sounds, effects and
// the drop, called by the natives above.
inline constexpr std::uint32_t kRoutinePlaySound = 0x40460;          // (sound, -1, 0x3FFF)
inline constexpr std::uint32_t kRoutinePlaySoundOnce = 0x403EC;      // (sound, -1, volume); weapon sound events too
inline constexpr std::uint32_t kRoutinePlaySoundAt = 0x404F8;        // (sound, position vector, flag)
inline constexpr std::uint32_t kRoutineSoundCue = 0x560A4;           // (cue, 0, 0), the pain voice among them
inline constexpr std::uint32_t kRoutineExplosionEffect = 0x2A3E0;    // (x, y, z)
inline constexpr std::uint32_t kRoutineImpactMark = 0x2A4E8;         // (record, surface code, 0)
inline constexpr std::uint32_t kRoutineHitEffect = 0x2A6E0;          // (record, effect code, 0)
inline constexpr std::uint32_t kRoutineMuzzleFlash = 0x2ACAC;        // pistol and shotgun, after a shot
inline constexpr std::uint32_t kRoutineRenderProjectile = 0x2D004;
inline constexpr std::uint32_t kRoutineProjectileFellThrough = 0x2A684;
inline constexpr std::uint32_t kRoutineProjectileCellTrigger = 0x40DB0;     // a flying record crossed its cell
inline constexpr std::uint32_t kRoutineEnemyProjectileTrail = 0x41044;
inline constexpr std::uint32_t kRoutineBouncingExplosiveRemoved = 0x44FA0;  // (record, 0, 0), type 6 or 15
inline constexpr std::uint32_t kRoutineDropTriggeredPickup = 0x3B61C;       // (enemy, 0, 0)

// Weapon drawing, its event report and the flame, called by the weapon's update.
inline constexpr std::uint32_t kRoutineWeaponEventReport = 0x51948;    // (event, player x, player z)
inline constexpr std::uint32_t kRoutineUploadWeaponFrame = 0x27F54;
inline constexpr std::uint32_t kRoutineDrawWeaponSprite = 0x285F4;
inline constexpr std::uint32_t kRoutineFlameIdle = 0x59EDD;

// The status panel and the frame, called by the player's status routine.
inline constexpr std::uint32_t kRoutineItemTimerEnded = 0x3C8A8;     // (1, 0, 0)
inline constexpr std::uint32_t kRoutineFrameStatusA = 0x3A120;       // only while the render gate is 1
inline constexpr std::uint32_t kRoutineFrameStatusB = 0x3A444;
inline constexpr std::uint32_t kRoutineTextWidth = 0x18450;          // (text) -> width
inline constexpr std::uint32_t kRoutineDrawStatusText = 0x42EA4;     // (text, x, y)
inline constexpr std::uint32_t kRoutineFrameEnd = 0x50C40;

// Requested by the level command routines (level_command_routines.h) through the level logic's
// own chain, which answers them with 0 (kRoutinePlaySound goes to its sound hook).
inline constexpr std::uint32_t kRoutineConsoleMessage = 0x3AB6C;     // (message argument word, 0, 0)
inline constexpr std::uint32_t kRoutineStartTimedEvent = 0x51E68;    // (1, 2100, 0), battery panels in the modes

// Routines of the non-campaign modes, called only while the mode flag or slot mode is set; no
// layer answers them.
inline constexpr std::uint32_t kRoutineModeMessageA = 0x512D0;       // (7, 0, 0)
inline constexpr std::uint32_t kRoutineModeMessageB = 0x51808;
inline constexpr std::uint32_t kRoutineModeMessageC = 0x52FB0;
inline constexpr std::uint32_t kRoutineModeFrame = 0x55DFC;
inline constexpr std::uint32_t kRoutineModeShotReport = 0x51CC4;     // after a player's shot
inline constexpr std::uint32_t kRoutineModeEnemyDamage = 0x51360;
inline constexpr std::uint32_t kRoutineModeObjectDestroyed = 0x5287C;

// Not a console address: the enemy component counts flame kills reported through it.
inline constexpr std::uint32_t kRoutineReportFlameKill = 0x600000;

}  // namespace morvath::original
