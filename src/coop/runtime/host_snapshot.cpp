// The host snapshot on the runtime: the host builds and sends it, the guest applies it.
//
// A snapshot comes from a peer, so the guest applies it whole or not at all: everything it
// carries is checked against the guest's world first (the doors, lifts, objects and lights it
// must agree with, the image it brings: the grid, the player's place, the enemy, pickup and
// projectile lists, the weapon it names) while the image delta waits in the image baseline with
// what it replaced kept aside. Only then does anything change. The one change that comes first is
// the level load of a new run: its doors, lifts and lights are what the rest is checked against.
// A snapshot refused after that load leaves the freshly loaded level, and nothing of its own.
#include <algorithm>
#include <map>
#include <numbers>
#include <stdexcept>

#include "coop/codec/record_chain.h"
#include "coop/codec/state_delta.h"
#include "coop/runtime/host_snapshot.h"
#include "coop/runtime/kelvarin_coop_runtime.h"
#include "enemies/weapons/weapon_table.h"
#include "frontend/menu_navigation.h"
#include "original/enemies/enemy_record.h"
#include "original/image/image_layout.h"
#include "original/pickups/pickup_record.h"
#include "original/projectiles/projectile_record.h"
#include "transport/channel_frame.h"

namespace morvath::coop {

namespace {

namespace layout = original::layout;
using original::PlayerControlMemory;

// Snapshots wait while this much is still unsent: a slow link sees fewer, larger deltas.
constexpr std::uint64_t kSnapshotSendBacklog = 524288;
constexpr std::uint32_t kFlameLoopSound = 11;
constexpr const char* kLobbyMission = "111";
constexpr const char* kFinalResults = "coop-results";

// The bytes the weapon component writes in the image when it selects a weapon: the selected
// weapon word and the weapon's animation object.
constexpr std::uint32_t kSelectedWeaponBytes = 2;
constexpr std::uint32_t kAnimationBytes = 80;

[[noreturn]] void fail(const char* message) { throw std::runtime_error(message); }

bool resultsShown(std::uint32_t state) { return state == kCoopStateResults || state == kCoopStateFinal; }

// The screens a guest leaves when play goes on.
bool leftForPlay(const ScreenId& screen) {
    return screen == "results" || screen == "coop-lobby" || screen == kFinalResults || screen == "coop-scores";
}

std::vector<std::uint8_t> lightBytes(const std::vector<LightRecord>& lights) {
    std::vector<std::uint8_t> bytes(lights.size() * LightRecord::kSize);
    for (std::size_t i = 0; i < lights.size(); ++i) lights[i].write(bytes.data() + i * LightRecord::kSize);
    return bytes;
}

SnapshotHeader hostHeader(KelvarinCoopRuntime& runtime) {
    const Scene& sc = *runtime.scene;
    const Menu& menu = sc.menu;
    const SurvivalState& run = sc.survival;
    SnapshotHeader h;
    h.runSerial = runtime.runSerial;
    h.state = runtime.state;
    h.runActive = runtime.runActive ? 1 : 0;
    h.guestReady = runtime.guestReady ? 1 : 0;
    h.difficulty = menu.coopDifficulty;
    h.acknowledgedInputTick = runtime.acknowledgedInputTick;
    h.score = sc.coopScore;
    h.players = {sc.coopPlayers[0], sc.coopPlayers[1]};
    h.mode = runtime.runActive ? runtime.runMode : menu.coopMode;
    h.arena = runtime.runActive ? runtime.runArena : menu.survivalArena;
    h.wave = run.wave;
    h.enemiesLeft = run.liveEnemies;
    h.lives = static_cast<std::uint32_t>(run.lives);
    h.startCountdown = run.startFade;
    h.nextWaveCountdown = run.betweenWaveCountdown;
    h.baseScore = static_cast<std::int64_t>(run.baseScore);
    if (runtime.runActive) h.levelCode = Scene::levelCode(sc.levelPath);
    // The guest follows the host through the result screens only; on any other screen the host
    // might open there, the guest stays on the final results.
    if (resultsShown(runtime.state) &&
        std::any_of(kHostScreens.begin(), kHostScreens.end(), [&](const char* s) { return menu.screen == s; })) {
        h.hostScreen = menu.screen;
    }
    h.row = menu.selectedRow;
    h.resultsRevealed = resultsReady(menu) ? 1 : 0;
    h.results = menu.results;
    h.objectivesMet = runtime.objectivesMet ? 1 : 0;
    h.runFinished = runtime.runFinished ? 1 : 0;
    h.startReady = sc.briefRevealed ? 1 : 0;
    return h;
}

// The level part's fields, from the Scene with the guest's player active.
SnapshotLevel hostLevel(Scene& sc) {
    SnapshotLevel l;
    l.player = sc.player;
    l.hud = sc.weapons.coopHudState();
    if (sc.enemies) {
        const KelvarinEnemies& e = *sc.enemies;
        l.overlay = {e.latchedLeaper, static_cast<std::uint32_t>(e.gripStruggle), e.overlayFrames[0], e.overlayFrames[1]};
    } else {
        const CoopOverlay none;
        l.overlay = {none.leaper, static_cast<std::uint32_t>(none.countdown), none.slot0, none.slot1};
    }
    l.tickCounter = sc.worldTickCounter;
    l.alarm = static_cast<std::uint32_t>(sc.mission.countdown);
    l.exitFadeStep = sc.exitFadeCounter;
    l.muzzleFlash = sc.muzzleFlash;
    l.message = sc.banner.text;
    l.messageFrames = sc.banner.countdown;
    l.yaw = static_cast<std::uint32_t>(sc.playerYaw);
    l.pitch = sc.playerPitch;
    l.pickupMessages = sc.pickups.messages;
    const PlayerControlMemory mem = sc.image();
    l.doors.reserve(sc.doors.doors.size());
    for (const KelvarinDoor& door : sc.doors.doors) {
        l.doors.push_back({door.openness, door.previousOpenness, mem.read8(door.entry + original::DoorEntryLayout::kSwitchesRequired),
                           static_cast<std::uint32_t>(door.holdCounter), door.opening});
    }
    l.lifts = sc.logic.lifts;
    l.objectFlags = sc.levelObjects.snapshot();
    l.explosions = sc.levelObjects.explosions;
    l.textureFrames = sc.textureAnimationFrames;
    l.lightingBank = static_cast<std::uint32_t>(sc.lightingVariants.currentVariant);
    return l;
}

// Puts the remembered player back when the level part is written, also when it throws.
class ActivePlayerGuard {
public:
    explicit ActivePlayerGuard(KelvarinCoopRuntime& runtime) : runtime_(runtime), saved_(runtime.activePlayer) {}
    ~ActivePlayerGuard() {
        try {
            runtime_.activatePlayer(saved_);
        } catch (...) {
            // The snapshot's own failure is the one reported; the session stops on it.
        }
    }
    ActivePlayerGuard(const ActivePlayerGuard&) = delete;
    ActivePlayerGuard& operator=(const ActivePlayerGuard&) = delete;

private:
    KelvarinCoopRuntime& runtime_;
    std::uint32_t saved_;
};

bool lightingBankDiffers(const Scene& sc, std::uint32_t bank) {
    return static_cast<std::int32_t>(bank) != sc.lightingVariants.currentVariant;
}

}  // namespace

void checkCoopObjectChain(PlayerControlMemory image, std::uint32_t head, std::uint32_t base, std::uint32_t stride,
                          std::uint32_t nextOffset) {
    walkRecordChain(
        image, image.read32(head), base, stride, nextOffset, [] { fail("Invalid co-op object chain"); },
        [](std::uint32_t, std::uint32_t) {});
}

void checkCoopProjectileChain(PlayerControlMemory image) {
    using P = original::ProjectileRecordLayout;
    walkRecordChain(
        image, image.read32(layout::kProjectileActiveHead), layout::kProjectilePool, P::kSize, P::kNext,
        [] { fail("Invalid co-op projectile chain"); },
        [&](std::uint32_t at, std::uint32_t index) {
            if (!holdsOwnProjectileSlots(image, at, index)) fail("Invalid co-op projectile vector");
        });
}

CoopPacket buildHostSnapshot(KelvarinCoopRuntime& runtime) {
    HostSnapshot snapshot;
    snapshot.header = hostHeader(runtime);
    snapshot.events = std::move(runtime.events);
    runtime.events.clear();
    CoopPacket packet;
    if (!runtime.runActive) {
        writeSnapshotFields(packet, snapshot);
        return packet;
    }

    Scene& sc = *runtime.scene;
    const ActivePlayerGuard guard(runtime);
    runtime.activatePlayer(1);
    snapshot.level = hostLevel(sc);
    writeSnapshotFields(packet, snapshot);
    encodeStateDelta(packet, lightBytes(sc.levelLights.lights), runtime.hostLightBaseline);
    encodeStateDelta(packet, sc.mappedGameData.bytes(), runtime.hostImageBaseline);
    return packet;
}

void KelvarinCoopRuntime::sendSnapshot() {
    CoopSession& s = *session;
    if (!peerVerified || !isCoopConnected(s) || coopPendingSendBytes(s) > kSnapshotSendBacklog) return;
    const CoopPacket packet = buildHostSnapshot(*this);
    sendCoopFrame(s, transport::kKindSnapshot, packet);
}

namespace {

// What a level part makes of the guest's world once it has been checked, before anything of it is
// put in place.
struct StagedLevel {
    bool bankChanged = false;
    LevelLights bankLights;  // the lights of the new bank, when it changed
    std::vector<std::uint8_t> lightBaseline;
    std::vector<LightRecord> lights;
    std::vector<std::uint8_t> freshImage;  // the image baseline of a level loaded by this snapshot
    StateDeltaUndo imageUndo;              // what the delta replaced in a kept baseline
    std::map<std::uint32_t, Scene::EnemyStart> enemyStarts;
    bool weaponReselected = false;
    std::array<std::uint8_t, kSelectedWeaponBytes> selectedWeapon{};
    std::array<std::uint8_t, kAnimationBytes> animation{};
};

// The world checks of a level part against the guest's Scene, with the image delta applied to
// `image` (the guest's image baseline, or a fresh one after a load): every check that can refuse
// it, nothing of the Scene changed.
void checkLevelPart(Scene& sc, const SnapshotHeader& h, const SnapshotLevel& l, bool loaded,
                    const std::vector<std::uint8_t>& keptLightBaseline, std::vector<std::uint8_t>& image,
                    StagedLevel& staged) {
    if (h.mode != 0 && h.levelCode != Scene::levelCode(sc.levelPath)) fail("Co-op arena differs");
    if (l.doors.size() != sc.doors.doors.size()) fail("Co-op door catalogue differs");
    if (l.lifts.size() != sc.logic.lifts.size()) fail("Co-op lift catalogue differs");
    sc.levelObjects.checkRestore(l.objectFlags);
    KelvarinPickups::checkMessages(l.pickupMessages);

    // The lights: a bank of its own is loaded from the level's files first.
    staged.bankChanged = lightingBankDiffers(sc, l.lightingBank);
    if (staged.bankChanged) staged.bankLights.load(sc.levelPath, sc.root, static_cast<int>(l.lightingBank));
    const std::size_t lightCount = (staged.bankChanged ? staged.bankLights : sc.levelLights).lights.size();
    staged.lightBaseline = loaded ? std::vector<std::uint8_t>{} : keptLightBaseline;
    CoopPacketReader lightReader(l.lightDelta);
    applyStateDelta(lightReader, staged.lightBaseline, lightCount * LightRecord::kSize);
    staged.lights.resize(lightCount);
    for (std::size_t i = 0; i < lightCount; ++i) {
        staged.lights[i] = LightRecord::read(staged.lightBaseline.data() + i * LightRecord::kSize);
    }

    // Where the enemies stood before this snapshot, for drawing between two of them.
    const PlayerControlMemory mem = sc.image();
    if (!loaded && sc.enemies) {
        for (const std::uint32_t enemy : sc.enemies->activeEnemyList()) {
            const original::EnemyRecord record(mem, enemy);
            staged.enemyStarts[enemy] = {record.x(), record.y(), record.z()};
        }
    }

    const std::uint32_t gridTable = mem.read32(layout::kGridCellTable);
    const std::uint32_t width = sc.grid.width;
    const std::uint32_t height = sc.grid.height;
    CoopPacketReader imageReader(l.imageDelta);
    applyStateDelta(imageReader, image, sc.mappedGameData.size(), staged.imageUndo);
    const PlayerControlMemory next{image.data(), image.size()};

    // The player stands on the grid of this level, and the image still holds that grid.
    const std::int64_t gridX = std::int64_t{l.player.x} + l.player.offsetX;
    const std::int64_t gridZ = std::int64_t{l.player.z} + l.player.offsetZ;
    if (gridX < 0 || gridX >= std::int64_t{width} * original::kCellSize || gridZ < 0 ||
        gridZ >= std::int64_t{height} * original::kCellSize) {
        fail("Invalid co-op player location");
    }
    if (next.read32(layout::kGridCellTable) != gridTable || next.read16(layout::kGridWidth) != width ||
        next.read16(layout::kGridHeight) != height || l.player.cellIndex >= std::uint64_t{width} * height ||
        l.player.offsetX != sc.player.offsetX || l.player.offsetZ != sc.player.offsetZ) {
        fail("Invalid co-op level state");
    }
    checkCoopObjectChain(next, layout::kEnemyActiveHead, layout::kEnemyPool, original::EnemyRecordLayout::kSize,
                         original::EnemyRecordLayout::kNext);
    checkCoopObjectChain(next, layout::kPickupActiveHead, layout::kPickupPool, original::PickupRecordLayout::kSize,
                         original::PickupRecordLayout::kNext);
    checkCoopProjectileChain(next);
    sc.weapons.checkCoopHudState(l.hud, next);
}

}  // namespace

void KelvarinCoopRuntime::applyHostSnapshot(std::span<const std::uint8_t> payload) {
    const HostSnapshot snapshot = readHostSnapshot(payload);
    const SnapshotHeader& h = snapshot.header;
    Scene& sc = *scene;
    Menu& menu = sc.menu;
    const bool active = h.runActive != 0;
    const bool menuWasOpen = menu.menuOpen;

    bool loaded = false;
    if (active && h.runSerial == appliedRunSerial) {
        if (h.mode != runMode || (h.mode != 0 && h.arena != runArena)) fail("Co-op mode changed inside a level");
    } else if (active) {
        // A new run: the guest loads the host's level or arena itself.
        if (h.mode == 0) {
            const std::filesystem::path mission = resolveCoopMission(sc, h.levelCode);
            sc.difficulty = h.difficulty;
            sc.coopSessionActive = true;
            sc.levelPath = mission;
            sc.load(false);
        } else {
            if (!sc.services.gameModes) fail("Co-op arena is missing");
            sc.difficulty = h.difficulty;
            sc.coopSessionActive = true;
            sc.services.gameModes->loadCoopArena(h.arena, h.mode == 2);
        }
        loaded = true;
    }
    const bool sameLevel = active && !loaded;
    // The lobby brings the campaign's first mission back behind a Survival run.
    const std::filesystem::path lobbyLevel = !active && runMode != 0 ? resolveCoopMission(sc, kLobbyMission) : sc.levelPath;

    StagedLevel staged;
    std::vector<std::uint8_t>& image = loaded ? staged.freshImage : guestImageBaseline;
    if (active) {
        const SnapshotLevel& l = *snapshot.level;
        const auto pending = static_cast<std::int32_t>(static_cast<std::uint32_t>(h.acknowledgedInputTick) - predictionTick);
        const bool predictionPending = sameLevel && pending < 0;
        KelvarinWeapons& weapons = sc.weapons;
        const PlayerControlMemory own = weapons.image;
        try {
            checkLevelPart(sc, h, l, loaded, guestLightBaseline, image, staged);

            // The weapon component takes the HUD state against the snapshot's image, so the weapons
            // it may select are those the guest owns now. What it writes there on a change of weapon
            // is taken out again and laid over the guest's image after the copy.
            const PlayerControlMemory next{image.data(), image.size()};
            std::array<std::uint8_t, kSelectedWeaponBytes> selectedBefore{};
            std::array<std::uint8_t, kAnimationBytes> animationBefore{};
            next.readBytes(layout::kSelectedWeapon, selectedBefore);
            next.readBytes(WeaponComponentLayout::kAnimationObject, animationBefore);
            weapons.image = next;
            try {
                weapons.applyCoopHudState(l.hud);
                if (predictionPending && predictedWeapon != -1 &&
                    weapons.ownsWeapon(static_cast<std::uint32_t>(predictedWeapon))) {
                    weapons.selectWeapon(static_cast<std::uint32_t>(predictedWeapon));
                    staged.weaponReselected = true;
                }
            } catch (...) {
                weapons.image = own;
                next.writeBytes(layout::kSelectedWeapon, selectedBefore);
                next.writeBytes(WeaponComponentLayout::kAnimationObject, animationBefore);
                throw;
            }
            weapons.image = own;
            next.readBytes(layout::kSelectedWeapon, staged.selectedWeapon);
            next.readBytes(WeaponComponentLayout::kAnimationObject, staged.animation);
            next.writeBytes(layout::kSelectedWeapon, selectedBefore);
            next.writeBytes(WeaponComponentLayout::kAnimationObject, animationBefore);
        } catch (...) {
            if (!loaded) staged.imageUndo.restore(guestImageBaseline);
            throw;
        }
        if (!predictionPending) predictedWeapon = -1;
    }

    // Checked: from here on the snapshot is put in place.
    const bool wasActive = runActive;
    state = h.state;
    menu.coopDifficulty = h.difficulty;
    menu.coopMode = h.mode;
    menu.survivalArena = h.arena;
    guestReady = h.guestReady != 0;
    menu.coopReady = guestReady;

    if (active) {
        const SnapshotLevel& l = *snapshot.level;
        if (loaded) {
            runMode = h.mode;
            runArena = h.arena;
            appliedRunSerial = h.runSerial;
            guestImageBaseline = std::move(staged.freshImage);
            sc.briefStartTick = sc.clock->tickMs();
        }
        guestLightBaseline = std::move(staged.lightBaseline);
        if (runMode != 0) {
            SurvivalState& run = sc.survival;
            run.wave = h.wave;
            run.liveEnemies = h.enemiesLeft;
            run.lives = static_cast<std::int32_t>(h.lives);
            run.startFade = h.startCountdown;
            run.betweenWaveCountdown = h.nextWaveCountdown;
            run.baseScore = static_cast<std::uint64_t>(h.baseScore);
        }

        for (std::size_t i = 0; i < l.doors.size(); ++i) {
            KelvarinDoor& door = sc.doors.doors[i];
            const SnapshotDoor& sent = l.doors[i];
            door.openness = sent.openness;
            door.previousOpenness = sent.previousOpenness;
            door.switchesRequired = sent.entryByte4;
            door.holdCounter = static_cast<std::int32_t>(sent.holdCounter);
            door.opening = static_cast<std::uint8_t>(sent.opening);
        }
        // Each lift is drawn moving from where it stood before this snapshot.
        std::vector<LiftRecord> lifts = l.lifts;
        for (std::size_t i = 0; i < lifts.size(); ++i) lifts[i].previousHeight = sc.logic.lifts[i].height;
        sc.logic.lifts = std::move(lifts);
        sc.levelObjects.restore(l.objectFlags);
        sc.levelObjects.explosions = l.explosions;
        sc.textureAnimationFrames = l.textureFrames;
        if (staged.bankChanged) {
            sc.levelLights = std::move(staged.bankLights);
            sc.lightingVariants.currentVariant = static_cast<std::int32_t>(l.lightingBank);
        }
        sc.levelLights.lights = std::move(staged.lights);
        sc.enemyStarts = std::move(staged.enemyStarts);

        const PlayerControlMemory mem = sc.image();
        // The image is its baseline but for the weapon bytes the guest's own selection writes, so
        // on the same level only the delta's runs and those bytes are copied: the whole image
        // otherwise.
        const std::span<const std::uint8_t> taken(guestImageBaseline);
        const bool runsOnly = !loaded && staged.imageUndo.forEachRun([&](std::size_t offset, std::size_t length) {
            mem.writeBytes(static_cast<std::uint32_t>(offset), taken.subspan(offset, length));
        });
        if (runsOnly) {
            mem.writeBytes(layout::kSelectedWeapon, taken.subspan(layout::kSelectedWeapon, kSelectedWeaponBytes));
            mem.writeBytes(WeaponComponentLayout::kAnimationObject,
                           taken.subspan(WeaponComponentLayout::kAnimationObject, kAnimationBytes));
        } else {
            mem.writeBytes(0, guestImageBaseline);
        }
        mem.writeBytes(layout::kSelectedWeapon, staged.selectedWeapon);
        if (staged.weaponReselected) mem.writeBytes(WeaponComponentLayout::kAnimationObject, staged.animation);

        sc.oldX = sc.player.x;
        sc.oldY = sc.player.y;
        sc.oldZ = sc.player.z;
        sc.player = l.player;
        acknowledgedWeapon = static_cast<std::int32_t>(l.hud.weapon);

        sc.pickups.restoreMessages(l.pickupMessages);
        if (sc.enemies) {
            KelvarinEnemies& e = *sc.enemies;
            e.latchedLeaper = l.overlay[0];
            e.gripStruggle = static_cast<std::int32_t>(l.overlay[1]);
            e.overlayFrames = {l.overlay[2], l.overlay[3]};
        }
        sc.worldTickCounter = l.tickCounter;
        sc.mission.countdown = static_cast<std::int32_t>(l.alarm);
        sc.exitFadeCounter = l.exitFadeStep;
        sc.exitFadeActive = state == kCoopStateLevelEnd;
        sc.muzzleFlash = l.muzzleFlash;
        sc.banner.text = l.message;
        sc.banner.countdown = l.messageFrames;
        // A guest on its feet in play keeps its own view; the host's takes over otherwise.
        if (!(sameLevel && sc.coopPlayers[1].present() && state == kCoopStatePlaying)) {
            sc.playerYaw = static_cast<std::int32_t>(l.yaw);
            sc.playerPitch = l.pitch;
        }

        sc.refreshGridCopy();
        sc.mission.briefShowing = state == kCoopStateBrief ? 1 : 0;
        sc.missionPassed = resultsShown(state);
        sc.briefRevealed = h.startReady != 0;
        menu.gameInProgress = true;
        menu.coopActive = true;
        sc.coopSessionActive = true;
        sc.coopCampaign = runMode == 0;
        sc.coopLocalRole = 1;
        if (resultsShown(state)) {
            menu.menuOpen = true;
            menu.screen = h.hostScreen.empty() ? kFinalResults : h.hostScreen;
            menu.selectedRow = h.row;
            menu.results = h.results;
            menu.resultsRevealed = h.resultsRevealed != 0;
            menu.missionPassed = h.objectivesMet != 0;
            menu.coopCampaignOver = h.runFinished != 0;
        } else if (loaded || leftForPlay(menu.screen)) {
            menu.menuOpen = false;
        }
    } else {
        if (wasActive && sc.audio) sc.audio->setGameplayPaused(false);
        if (runMode != 0) {
            sc.survival = SurvivalState{};
            sc.levelPath = lobbyLevel;
        }
        runMode = 0;
        sc.coopSessionActive = false;
        sc.coopCampaign = false;
        sc.mission.briefShowing = 0;
        menu.menuOpen = true;
        menu.gameInProgress = false;
        menu.screen = "coop-lobby";
    }

    if (sc.audio) {
        KelvarinAudio& audio = *sc.audio;
        audio.setListener(sc.player.x, sc.player.z, static_cast<float>(sc.playerYaw * 2.0 * std::numbers::pi / 4096.0));
        for (const CoopEvent& e : snapshot.events) {
            const auto slot = static_cast<std::uint32_t>(e.sound);
            if (isUnpositionedEvent(e, runMode)) {
                // Of the tracker's sounds only the guest's own are heard.
                const bool tracker =
                    e.sound == KelvarinWeapons::kTrackerClickSound || e.sound == KelvarinWeapons::kTrackerPingSound;
                if (!tracker || e.player == 1) audio.playSound(slot, 1.0f, 0.0f);
            } else if (e.weaponSound == 1 && e.player == 1) {
                audio.playExclusive(slot, slot == kFlameLoopSound);
            } else {
                audio.playSoundAt(slot, static_cast<float>(e.x), static_cast<float>(e.z));
            }
        }
    }
    interpolationAccumulator = 0.0;
    runActive = active;
    sc.coopScore = h.score;
    sc.coopPlayers[0] = h.players[0];
    sc.coopPlayers[1] = h.players[1];
    menu.coopHost = false;
    if (state == kCoopStateLevelEnd && active && recordReplayStep) recordReplayStep();
    if (resultsShown(state)) finishReplay();
    menu.coopScoresText = (runMode != 0 && state == kCoopStateFinal ? kCoopSurvivalVictory : L"") + coopScoreText(sc.coopScore);
    // The host's start or next mission closed this side's menu: the guest plays at once, as the
    // host does after its own menu command.
    if (menuWasOpen && !menu.menuOpen && menu.gameInProgress && enteredPlay) enteredPlay();
}

}  // namespace morvath::coop
