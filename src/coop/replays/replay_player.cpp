/*
 * Plays a recording back by writing each recorded step over the live scene instead of simulating
 * it. startReplayPlayback loads the recorded level and shows the first step; advanceReplayPlayback
 * then turns elapsed time into calls of playReplayFrame, which checks a whole frame before apply
 * changes the scene. Two copies of the mapped image must stay matched: the file's baseline, which
 * the deltas build on, and the scene's own, with imageInStep_ telling whether copying the changed
 * runs is enough. endReplayPlayback clears this state and returns to the menu, at the end of the
 * file as after a failed start.
 */
#include "coop/replays/replay_player.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <exception>
#include <numbers>
#include <stdexcept>
#include <string>

#include "coop/codec/record_chain.h"
#include "coop/codec/state_delta.h"
#include "core/asset_file.h"
#include "enemies/weapons/weapon_table.h"
#include "frontend/menu_navigation.h"
#include "frontend/screens/browse_lists.h"
#include "modes/level_pack.h"
#include "modes/survival_mode.h"
#include "original/enemies/enemy_record.h"
#include "original/image/image_layout.h"
#include "original/pickups/pickup_record.h"
#include "platform/system/utf8.h"
#include "original/projectiles/projectile_record.h"
#include "platform/system/utf8.h"
#include "scene/content_hash.h"
#include "scene/survival_arenas.h"

namespace morvath::coop {

namespace {

namespace layout = original::layout;

// Folds a live yaw into the recorded range 0..4095: -1 becomes 4095 and 4097 becomes 1.
constexpr std::uint32_t kYawMask = 0xFFF;
constexpr std::uint32_t kLastCueSlot = 255;
constexpr std::uint32_t kWeaponAnimationBytes = 80;  // the weapon's animation record, which the HUD state rewrites
constexpr std::uint32_t kSelectedWeaponBytes = 2;    // the selected weapon word, which a change of weapon writes
constexpr const char* kDefaultLevel = "GameData/PS1/CD/SECT11/L111LEV.MAP";
constexpr const char* kLightingFamilyStem = "L113LEV";  // loaded with its lighting variants

// Pins the offsets that checkNextImage compares, so a shifted layout stops the build instead of
// making every recording fail its level check.
static_assert(layout::kGridCellTable == 658496 && layout::kGridWidth == 658480 && layout::kGridHeight == 658482);
// A decoded header's arena is always an index into the arena table.
static_assert(kLastReplayArena < kSurvivalArenas.size());

}  // namespace

// Walks one linked list of records inside an image that is not yet in use and throws when the walk
// finds the chain broken. Records of the projectile pool get a second test through
// holdsOwnProjectileSlots; for other pools the links are all that is checked.
void checkReplayObjectChain(original::PlayerControlMemory image, std::uint32_t head, std::uint32_t base,
                            std::uint32_t size, std::uint32_t link) {
    walkRecordChain(
        image, head, base, size, link, [] { throw std::runtime_error("Invalid replay object chain"); },
        [&](std::uint32_t a, std::uint32_t i) {
            if (base == layout::kProjectilePool && !holdsOwnProjectileSlots(image, a, i)) {
                throw std::runtime_error("Invalid replay projectile vector");
            }
        });
}

ReplayPlayer::ReplayPlayer(Scene& scene, ReplayServices services) : scene_(scene), services_(std::move(services)) {}

// Never throws: callers learn of a failure from replayPlayingBack being false and from the menu's
// status text. The file's first frame must be the header and the second a step, which is played
// here, so a successful start already shows a picture.
void ReplayPlayer::startReplayPlayback(const std::filesystem::path& path) noexcept {
    try {
        Scene& s = scene_;
        ReplayFile& file = s.replayFile;
        file.open(path);
        s.replayName = path.string();
        if (!file.readFrame()) throw std::runtime_error("Empty replay");
        const ReplayHeader header = decodeReplayHeader(file.frame);

        // The recorded stem is only ever compared with names of installed files, never made a path.
        const std::filesystem::path stem(header.levelStem);
        LevelPack pack;
        std::filesystem::path level;
        if (isSurvivalReplay(header.mode)) {
            const std::filesystem::path folder = s.root / "GameData" / kSurvivalArenas[header.arena].folder;
            // The arena number only picks the folder; the pack's map must also bear the recorded
            // stem, or a different level in that folder would be played. The index is in range
            // because decodeReplayHeader checked it.
            if (!loadLevelPack(folder, pack) || pack.mapPath.stem() != stem) {
                throw std::runtime_error("Replay arena unavailable");
            }
            level = pack.mapPath;
        } else {
            const auto found = std::find_if(s.installedLevels.begin(), s.installedLevels.end(),
                                            [&](const std::filesystem::path& p) { return p.stem() == stem; });
            if (found == s.installedLevels.end()) throw std::runtime_error("Replay level unavailable");
            level = *found;
        }
        s.levelPath = level;
        // A map of the right name can still have other contents, and the recorded steps fit only
        // the one they were made on. levelPath is already changed by now, but the failure path
        // sets it back to the default level.
        if (contentHash64(readAssetFile(level)) != header.levelHash) throw std::runtime_error("Replay map has changed");

        s.replayPlayingBack = true;
        s.difficulty = header.difficulty;
        s.coopCampaign = isCoopReplay(header.mode);
        s.survival = SurvivalState{};
        // Runs on the fresh survival state and before the pack is copied into it, so any change
        // made to the pack is part of the copy.
        if (isDirovRavoderReplay(header.mode)) applyDirovRavoder(pack);
        if (isSurvivalReplay(header.mode)) {
            s.survival.runActive = true;
            s.survival.pack = pack;
            s.survival.skullMask = header.skulls;
        }
        s.load(header.levelStem != kLightingFamilyStem);
        if (isSurvivalReplay(header.mode)) {
            bool ready = true;
            // A supplied set-up service takes precedence over the scene's own director, which is
            // called only while set-up is pending. When neither applies, ready stays true and the
            // start goes on.
            if (services_.setUpSurvivalArena) {
                ready = services_.setUpSurvivalArena();
            } else if (s.services.gameModes != nullptr && s.survival.setupPending) {
                ready = s.services.gameModes->survivalDirector();
            }
            if (!ready) throw std::runtime_error("Replay arena setup failed");
        }
        s.menu.menuOpen = false;
        s.menu.gameInProgress = false;
        s.mission.briefShowing = 0;
        s.missionPassed = false;
        if (s.audio) s.audio->setGameplayPaused(false);
        s.interpolation = 1.0;
        // Lights cached from a previous level must not be taken for this one's.
        variantLoaded_ = -1;
        imageInStep_ = false;  // the level load wrote the image
        if (!playReplayFrame()) throw std::runtime_error("Replay has no gameplay frames");
    } catch (const std::exception& e) {
        const std::string reason = e.what();
        try {
            if (services_.logError) services_.logError("replay could not start: " + reason);
            // Comes before the status text is set, so that reopening the menu cannot overwrite the
            // reason.
            endReplayPlayback();
            scene_.menu.statusText = plat::toWide(reason);
        } catch (...) {
            // The front end could not be brought back; playback is off all the same.
            scene_.replayPlayingBack = false;
        }
    }
}

// Gives the number of lights a variant has, loading its file only when it is neither the scene's
// current variant nor the cached one. The loaded lights stay in variantLights_, because apply
// moves them into the scene if the frame switches to that variant. With variant 0 current and 2
// asked for, 2 is loaded once and then handed over.
std::size_t ReplayPlayer::lightCount(std::uint32_t variant) {
    if (static_cast<std::int32_t>(variant) == scene_.lightingVariants.currentVariant) {
        return scene_.levelLights.lights.size();
    }
    if (variantLoaded_ != static_cast<std::int32_t>(variant)) {
        // Cleared before the load, so that a load that throws leaves no variant marked as cached.
        variantLoaded_ = -1;
        variantLights_.load(scene_.levelPath, scene_.root, static_cast<int>(variant));
        variantLoaded_ = static_cast<std::int32_t>(variant);
    }
    return variantLights_.lights.size();
}

void ReplayPlayer::checkNextImage(original::PlayerControlMemory next, std::uint32_t cellTable) const {
    const Scene& s = scene_;
    const original::WorldPlayerState& player = step_.player;
    // The image must describe the grid the scene has loaded, since a replay moves things in a
    // level but never swaps the level. The cell index must lie inside that grid: 64 by 64 cells
    // allow 0..4095. The product is taken in unsigned 32 bits.
    if (next.read32(layout::kGridCellTable) != cellTable || next.read16(layout::kGridWidth) != s.grid.width ||
        next.read16(layout::kGridHeight) != s.grid.height || player.offsetX != s.player.offsetX ||
        player.offsetZ != s.player.offsetZ || player.cellIndex >= std::uint32_t{s.grid.width} * s.grid.height) {
        throw std::runtime_error("Invalid replay level state");
    }
    // All three lists are checked before any component sees the image.
    using original::EnemyRecordLayout;
    using original::PickupRecordLayout;
    using original::ProjectileRecordLayout;
    checkReplayObjectChain(next, next.read32(layout::kEnemyActiveHead), layout::kEnemyPool, EnemyRecordLayout::kSize,
                           EnemyRecordLayout::kNext);
    checkReplayObjectChain(next, next.read32(layout::kPickupActiveHead), layout::kPickupPool,
                           PickupRecordLayout::kSize, PickupRecordLayout::kNext);
    checkReplayObjectChain(next, next.read32(layout::kProjectileActiveHead), layout::kProjectilePool,
                           ProjectileRecordLayout::kSize, ProjectileRecordLayout::kNext);
}

// Returns false only when the file has no further frame; a bad frame throws. Until apply is
// called, only the reading buffers, the baseline and the light cache change, so a rejected frame
// leaves the picture as it was.
bool ReplayPlayer::playReplayFrame() {
    Scene& s = scene_;
    ReplayFile& file = s.replayFile;
    if (!file.readFrame()) return false;
    // Must be taken before the delta is applied, which fills the baseline.
    const bool first = file.baseline.empty();

    // What the frame is checked against and blended from: the image and player as they stand.
    const original::PlayerControlMemory now = s.image();
    enemies_.clear();
    // The enemies are listed from the old image, because their positions there are what the next
    // picture blends from.
    if (!first && s.enemies) s.enemies->activeEnemyList(enemies_);
    const std::uint32_t cellTable = now.read32(layout::kGridCellTable);

    CoopPacketReader reader(file.frame);
    const ReplayCatalogue catalogue{s.doors.doors.size(), s.logic.lifts.size(),
                                    [this](std::uint32_t variant) { return lightCount(variant); }};
    readReplayStep(reader, catalogue, step_);
    s.levelObjects.checkRestore(step_.objectFlags);
    KelvarinPickups::checkMessages(step_.pickupMessages);
    // Rewrites the baseline in place and notes the changed runs in imageRuns_, which serve twice:
    // to undo the change below and to copy just those parts in apply.
    applyStateDelta(reader, file.baseline, original::kMappedImageSize, imageRuns_);
    try {
        reader.requireEnd();
        const original::PlayerControlMemory next{file.baseline.data(), file.baseline.size()};
        checkNextImage(next, cellTable);
        s.weapons.checkCoopHudState(step_.hud, next);
    } catch (...) {
        // The baseline stays the image's, as the last good frame left both.
        imageRuns_.restore(file.baseline);
        throw;
    }

    apply(first);
    return true;
}

// Puts a checked step into the scene. Order matters throughout: the old values are saved as blend
// starts before they are overwritten, and the enemy positions are read before the new image
// replaces them.
void ReplayPlayer::apply(bool first) {
    Scene& s = scene_;
    const ReplayStep& step = step_;
    const original::PlayerControlMemory mem = s.image();

    s.oldX = s.player.x;
    s.oldY = s.player.y;
    s.oldZ = s.player.z;
    s.previousYaw = static_cast<std::int32_t>(static_cast<std::uint32_t>(s.playerYaw) & kYawMask);
    s.previousPitch = s.playerPitch;
    s.previousBobPhase = s.bobPhase;
    s.previousBobAmplitude = s.bobAmplitude;
    s.enemyStarts.clear();
    for (const std::uint32_t address : enemies_) {
        const original::EnemyRecord enemy(mem, address);
        s.enemyStarts[address] = {enemy.x(), enemy.y(), enemy.z()};
    }

    s.player = step.player;
    s.playerYaw = static_cast<std::int32_t>(step.yaw);
    s.playerPitch = step.pitch;
    s.worldTickCounter = step.tickCounter;
    s.fireCooldown = step.muzzleFlash;
    s.bobPhase = step.bobPhase;
    s.bobAmplitude = step.bobAmount;
    // Without this the first picture would slide from the level's start position to the recorded
    // one.
    if (first) {
        // Nothing to blend from.
        s.oldX = s.player.x;
        s.oldY = s.player.y;
        s.oldZ = s.player.z;
        s.previousYaw = s.playerYaw;
        s.previousPitch = s.playerPitch;
        s.previousBobPhase = s.bobPhase;
        s.previousBobAmplitude = s.bobAmplitude;
    }
    s.lightingVariants.countdown = static_cast<std::int32_t>(step.alarm);
    s.exitFadeActive = step.exitFade != 0;
    s.exitFadeCounter = step.exitFadeStep;
    s.coopLocalRole = step.localPlayer;
    s.coopPlayers[0] = step.locations[0];
    s.coopPlayers[1] = step.locations[1];
    s.coopScore = step.score;

    SurvivalState& run = s.survival;
    run.wave = step.wave;
    run.liveEnemies = step.enemiesLeft;
    run.lives = static_cast<std::int32_t>(step.lives);
    run.betweenWaveCountdown = step.nextWave;
    run.startFade = step.startPause;
    run.baseScore = static_cast<std::uint64_t>(step.baseScore);
    run.runEnding = step.runOver != 0;

    for (std::size_t i = 0; i < s.doors.doors.size(); ++i) {
        KelvarinDoor& door = s.doors.doors[i];
        // The two counts are equal, as readReplayStep has checked, so one index serves both lists.
        door.previousOpenness = first ? step.doors[i] : door.openness;
        door.openness = step.doors[i];
    }
    for (std::size_t i = 0; i < step_.lifts.size(); ++i) {
        LiftRecord& lift = step_.lifts[i];
        // Has to read the scene's lifts before the swap below, after which they are the new ones.
        lift.previousHeight = first ? lift.height : s.logic.lifts[i].height;
    }
    // The old list's storage serves the next frame.
    std::swap(s.logic.lifts, step_.lifts);
    s.levelObjects.restore(step.objectFlags);
    s.levelObjects.explosions.assign(step.explosions.begin(), step.explosions.end());
    s.textureAnimationFrames.assign(step.textureFrames.begin(), step.textureFrames.end());
    // lightCount was asked about this very variant while the frame was read, so variantLights_
    // holds it whenever it differs from the current one. The cache is then emptied, since its
    // contents have moved.
    if (static_cast<std::int32_t>(step.lightingVariant) != s.lightingVariants.currentVariant) {
        s.levelLights = std::move(variantLights_);
        variantLights_ = LevelLights{};
        variantLoaded_ = -1;
        s.lightingVariants.currentVariant = static_cast<std::int32_t>(step.lightingVariant);
    }
    s.levelLights.lights.assign(step.lights.begin(), step.lights.end());
    s.banner.text = step.message;
    s.banner.countdown = step.messageCountdown;

    // The image is the baseline but for the weapon bytes the HUD state writes below, so after a
    // frame that followed the one before, only the delta's runs and those bytes are copied; the
    // whole image otherwise (the first frame, or after one that stopped before its image was whole).
    const std::vector<std::uint8_t>& image = s.replayFile.baseline;
    const bool inStep = imageInStep_ && !first;
    // Stays false while the copy runs, so an exception on the way makes the next frame copy
    // everything.
    imageInStep_ = false;
    const std::span<const std::uint8_t> taken(image);
    // If forEachRun returns false, the full copy below covers whatever runs it had already
    // written.
    const bool runsOnly = inStep && imageRuns_.forEachRun([&](std::size_t offset, std::size_t length) {
        mem.writeBytes(static_cast<std::uint32_t>(offset), taken.subspan(offset, length));
    });
    if (runsOnly) {
        // The HUD state of the last frame changed these bytes in the scene only, and no run lists
        // them unless the recording changed them too. They are put back first so that
        // applyCoopHudState starts from the recorded image.
        mem.writeBytes(layout::kSelectedWeapon, taken.subspan(layout::kSelectedWeapon, kSelectedWeaponBytes));
        mem.writeBytes(WeaponComponentLayout::kAnimationObject,
                       taken.subspan(WeaponComponentLayout::kAnimationObject, kWeaponAnimationBytes));
    } else {
        std::memcpy(s.mappedGameData.bytes().data(), image.data(), image.size());
    }
    imageInStep_ = true;
    s.refreshGridCopy();

    s.weapons.applyCoopHudState(step.hud);
    // The HUD state has just rewritten the animation record; the recorded bytes win.
    mem.writeBytes(WeaponComponentLayout::kAnimationObject,
                   std::span(image).subspan(WeaponComponentLayout::kAnimationObject, kWeaponAnimationBytes));
    if (s.enemies) {
        s.enemies->latchedLeaper = step.leaperHold[0];
        s.enemies->gripStruggle = static_cast<std::int32_t>(step.leaperHold[1]);
        s.enemies->overlayFrames = {step.leaperHold[2], step.leaperHold[3]};
    }
    s.pickups.restoreMessages(step.pickupMessages);

    // Everything below is sound, so a scene without audio is complete here.
    if (!s.audio) return;
    // Set before the cues so that positioned sounds are heard from the new place. Yaw units become
    // radians: 1024 of 4096 gives a quarter turn, pi / 2.
    s.audio->setListener(s.player.x, s.player.z, static_cast<float>(s.playerYaw * 2.0 * std::numbers::pi / 4096.0));
    for (const KelvarinAudio::ReplayCue& cue : step.cues) {
        // An unusable cue is dropped on its own rather than ending the playback over one sound.
        if (!std::isfinite(cue.a) || !std::isfinite(cue.b) || cue.slot > kLastCueSlot) continue;
        switch (cue.kind) {
        case KelvarinAudio::ReplayCue::kSound: s.audio->playSound(cue.slot, cue.a, cue.b); break;
        case KelvarinAudio::ReplayCue::kPositioned: s.audio->playSoundAt(cue.slot, cue.a, cue.b); break;
        // Here the first value serves as a flag, and the second is unused.
        case KelvarinAudio::ReplayCue::kExclusive: s.audio->playExclusive(cue.slot, cue.a != 0.0f); break;
        default: break;
        }
    }
}

// Time spent paused or in photo mode is not added, so playback resumes where it stood instead of
// catching up. An error in a frame passes through to the caller.
void ReplayPlayer::advanceReplayPlayback(double dt, double& accumulator) {
    Scene& s = scene_;
    if (!s.replayPlayingBack || s.replayFile.paused || s.photo.active) return;
    accumulator += dt;
    // A long pass plays several frames, and each moves the blend starts on, so only the last two
    // are blended. With steps of 1/30 s and an empty accumulator, 0.05 s plays one frame and
    // leaves about 0.0167 s, an interpolation of 0.5.
    while (accumulator >= kStepSeconds) {
        accumulator -= kStepSeconds;
        if (!playReplayFrame()) {
            endReplayPlayback();
            return;
        }
    }
    s.interpolation = std::clamp(accumulator / kStepSeconds, 0.0, 1.0);
}

// Also cleans up after a start that failed half-way, so it must not rely on a level or an open
// file being there.
void ReplayPlayer::endReplayPlayback() {
    Scene& s = scene_;
    imageInStep_ = false;
    s.replayFile.reader.close();
    s.replayFile.reader.clear();
    // An empty baseline is what marks the next recording's first frame.
    s.replayFile.baseline.clear();
    s.replayPlayingBack = false;
    s.coopCampaign = false;
    s.survival = SurvivalState{};
    s.exitFadeActive = false;
    s.photo.active = false;
    s.photo.sliderMode = false;
    s.levelPath = s.root / kDefaultLevel;
    // The main menu is opened first and the freshly scanned replay list pushed on top of it.
    openMain(s.menu, false);
    rescanReplays(s.menu);
    pushScreen(s.menu, "replays");
    s.mission.briefShowing = 0;
    s.missionPassed = false;
    if (s.audio) s.audio->setGameplayPaused(false);
}

// Plays a whole recording as fast as it can be read and returns its number of step frames,
// throwing at the first bad one. On success playback is still switched on; ending it is left to
// the caller.
std::uint32_t checkReplay(ReplayPlayer& player, Scene& scene, const std::filesystem::path& path) {
    player.startReplayPlayback(path);
    if (!scene.replayPlayingBack) {
        // The whole reason, every character kept: the failure record and standard error take UTF-8.
        throw std::runtime_error(plat::toUtf8(scene.menu.statusText));
    }
    // Starts at 1 because startReplayPlayback has already played the first step: a header and
    // three steps give 3.
    std::uint32_t frames = 1;
    while (player.playReplayFrame()) ++frames;
    if (frames < 2) throw std::runtime_error("Replay has only one frame");
    return frames;
}

}  // namespace morvath::coop
