// The co-op session as the players see it: the menu's co-op commands, the host's confirmation of
// a mission's brief, the starts of campaign missions and Survival arenas, the step from mission to
// mission, the way back to the lobby, leaving and stopping.
//
//   state  shown                                  left by
//     0    the lobby (also before any session)    Start (24): campaign -> 1, Survival -> 2
//     1    a mission's brief                      the host's second confirmation -> 2
//     2    play                                   both at the exit -> 3; both down -> 0;
//                                                 Survival won -> 6
//     3    the level-exit fade                    its 25th host step -> 4
//     4    a mission's results                    Continue (29): next mission or retry -> 1,
//                                                 after the last mission -> 6
//     6    "coop-results"                         Continue (29) -> 0
//   any    leave (26), the peer's leave or a stop -> 0, the session closed, the main menu
//
// Menu commands:  22 host  23 join  24 start  25 ready  26 leave  27 copy invitation
//                 28 paste invitation  29 continue
#include <algorithm>
#include <stdexcept>
#include <system_error>

#include "coop/codec/coop_packet.h"
#include "coop/runtime/kelvarin_coop_runtime.h"
#include "frontend/menu_navigation.h"
#include "platform/diagnostics/session_log.h"
#include "platform/system/append_file.h"
#include "platform/system/utf8.h"
#include "scene/menu_command.h"
#include "transport/channel_frame.h"
#include "transport/start_command.h"

namespace morvath::coop {

namespace {

namespace fs = std::filesystem;
using Command = MenuCommandCode;

constexpr const char* kFirstMission = "111";
constexpr const char* kErrorsLogFolder = "decompilation/user/coop";
constexpr const char* kErrorsLogName = "errors.log";
constexpr const char* kStoppedLine = "Co-op session stopped: ";
constexpr const char* kStoppedError = "co-op session stopped: ";
constexpr const char* kLeaveError = "co-op session leave: ";
constexpr std::string_view kPeerLeftLine = "co-op session ended: the teammate left";
constexpr std::wstring_view kPeerLeftStatus = L"Your teammate left the co-op session.";
constexpr std::uint32_t kReadyPayload = 1;
constexpr std::size_t kPasteLookahead = kCoopInvitationLength + 1;  // enough to tell 88 from more

constexpr const wchar_t* kWaitForTeammate = L"Wait for your teammate to connect and choose Ready.";
constexpr const wchar_t* kClipboardBusy = L"Clipboard is busy. Try again.";
constexpr const wchar_t* kInvitationCopied = L"Invitation copied. Share privately with your friend.";
constexpr const wchar_t* kInvitationNotReady = L"Host is still preparing the invitation.";
constexpr const wchar_t* kPasteWholeInvitation = L"Paste the complete 88-character invitation.";
constexpr const wchar_t* kBackInLobby = L"Back in lobby. Host can start a new run.";

// A reason as one line of errors.log and the session log: a line break inside it would start a
// line of its own.
std::string oneLine(std::string_view text) {
    std::string line(text);
    std::replace_if(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }, ' ');
    return line;
}

// A co-op level's slots in the enemy component; a level that failed to load has none.
void emptyEnemySlots(Scene& scene) {
    if (!scene.enemies) return;
    scene.enemies->targetSelectHook = nullptr;
    scene.enemies->projectileHitHook = nullptr;
    scene.enemies->projectileOwnerHook = nullptr;
}

}  // namespace

fs::path resolveCoopMission(const Scene& scene, const std::string& code) {
    const std::string stem = "L" + code + "LEV";
    for (const fs::path& level : scene.installedLevels) {
        if (level.stem().native() == stem) return level;
    }
    throw std::runtime_error("Co-op mission is not installed");
}

std::uint64_t KelvarinCoopRuntime::now() const { return clock_->tickMs(); }

bool KelvarinCoopRuntime::lobbyAction(std::uint32_t command) {
    if (command < Command::CoopHost || command > Command::CoopContinue) return false;
    try {
        CoopSession& s = *session;
        switch (command) {
            case Command::CoopHost:
            case Command::CoopJoin:
                hostOrJoin(command);
                break;
            case Command::CoopStartSession:
                startRun();
                break;
            case Command::CoopReady:
                if (!isCoopHost(s) && peerVerified && !guestReady && state == kCoopStateLobby) {
                    CoopPacket payload;
                    writeCoop(payload, kReadyPayload);
                    sendCoopFrame(s, transport::kKindReady, payload);
                    guestReady = true;
                    scene->menu.coopReady = true;
                }
                break;
            case Command::CoopLeave:
                leaveSession();
                break;
            case Command::CoopCopyInvitation:
                copyInvitation();
                break;
            case Command::CoopPasteInvitation:
                pasteInvitation();
                break;
            case Command::CoopContinue:
                if (isCoopHost(s) && (state == kCoopStateResults || state == kCoopStateFinal)) {
                    if (runFinished) {
                        returnToLobby();
                    } else {
                        advanceCampaign();
                    }
                }
                break;
        }
    } catch (const std::exception& failure) {
        stopSession(failure.what());
    }
    return true;
}

void KelvarinCoopRuntime::hostOrJoin(std::uint32_t command) {
    Menu& menu = scene->menu;
    CoopSession& s = *session;
    forgetCopiedInvitation();
    // A port text that is no port in 1..65535 reaches the session as port 0, which the session
    // refuses with its own message.
    const std::uint32_t port = transport::parsePort(plat::toUtf8(menu.coopPortText)).value_or(0);
    if (command == Command::CoopHost) {
        hostCoopSession(s, port);
    } else {
        joinCoopSession(s, menu.coopHostAddress, port, menu.pastedInvitation);
    }
    buildFingerprint();

    appliedRunSerial = 0;
    stepTick = 0;
    acknowledgedInputTick = 0;
    stepAccumulator = 0.0;
    lastRefillTime = 0;
    inputTokens = kInputBurst;
    predictedWeapon = -1;
    predictionTick = 0;
    acknowledgedWeapon = 0;
    events.clear();
    hostImageBaseline.clear();
    hostLightBaseline.clear();
    guestImageBaseline.clear();
    guestLightBaseline.clear();
    state = kCoopStateLobby;
    helloSent = peerVerified = guestReady = runActive = false;

    if (!isCoopSessionActive(s)) {
        stopSession(coopStatusText(s));
        return;
    }
    menu.coopHost = command == Command::CoopHost;
    menu.coopActive = true;
    menu.menuOpen = true;
    menu.gameInProgress = false;
    menu.screen = "coop-lobby";
    menu.selectedRow = 0;
    menu.coopLobbyText = plat::toWide(coopStatusText(s));
    if (scene->audio) scene->audio->setGameplayPaused(false);
}

void KelvarinCoopRuntime::startRun() {
    if (!isCoopHost(*session) || !peerVerified || !guestReady) {
        scene->menu.statusText = kWaitForTeammate;
        return;
    }
    if (scene->menu.coopMode == 0) {
        startCoopLevel(kFirstMission, true, false);
    } else {
        startSurvival();
    }
}

void KelvarinCoopRuntime::copyInvitation() {
    Menu& menu = scene->menu;
    const std::string& invitation = coopInvitationText(*session);
    if (invitation.size() != kCoopInvitationLength) {
        menu.statusText = kInvitationNotReady;
        return;
    }
    // The transport's invitation is ASCII: each character is one unit.
    const std::u16string units(invitation.begin(), invitation.end());
    if (clipboard_ == nullptr || !clipboard_->writeText(units)) {
        menu.statusText = kClipboardBusy;
        return;
    }
    copiedInvitation_ = units;
    menu.statusText = kInvitationCopied;
}

void KelvarinCoopRuntime::pasteInvitation() {
    Menu& menu = scene->menu;
    if (clipboard_ == nullptr) {
        menu.statusText = kClipboardBusy;
        return;
    }
    const plat::ClipboardText read = clipboard_->readText();
    if (read.busy) {
        menu.statusText = kClipboardBusy;
        return;
    }
    if (!read.text) return;  // no text to paste
    // The units before the first zero unit, counted no further than one past a whole invitation.
    const std::u16string& text = *read.text;
    const std::size_t limit = std::min(text.size(), kPasteLookahead);
    std::size_t length = 0;
    while (length < limit && text[length] != u'\0') ++length;
    if (length != kCoopInvitationLength) {
        menu.statusText = kPasteWholeInvitation;
        return;
    }
    // Every unit as it is: joining refuses any character outside the invitation's alphabet.
    menu.pastedInvitation.assign(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length));
}

void KelvarinCoopRuntime::forgetCopiedInvitation() noexcept {
    if (copiedInvitation_.empty()) return;
    try {
        // Only this session's invitation goes; whatever the player copied since stays.
        if (clipboard_ != nullptr) {
            const plat::ClipboardText read = clipboard_->readText();
            if (!read.busy && read.text == copiedInvitation_) clipboard_->clear();
        }
    } catch (const std::exception& failure) {
        logError(std::string(kLeaveError) + failure.what());
    }
    copiedInvitation_.clear();
}

void KelvarinCoopRuntime::confirmStart() {
    if (!runActive || !isCoopHost(*session) || state != kCoopStateBrief) return;
    Scene& sc = *scene;
    if (sc.briefRevealed) {
        sc.mission.briefShowing = 0;
        state = kCoopStatePlaying;
    } else {
        sc.briefRevealed = true;
    }
    sinceSnapshotSent = 1.0;  // the guest sees it at once
}

void KelvarinCoopRuntime::logLine(std::string_view text) noexcept {
    try {
        if (logSessionLine_) {
            logSessionLine_(text);
        } else {
            plat::logSessionLine(text);
        }
    } catch (...) {
        // As for errors: nowhere else to go.
    }
}

void KelvarinCoopRuntime::logError(std::string_view text) noexcept {
    try {
        if (logSessionError_) {
            logSessionError_(text);
        } else {
            plat::logSessionError(text);
        }
    } catch (...) {
        // The session log is the last place an error can go.
    }
}

void KelvarinCoopRuntime::appendErrorsLog(const std::string& line) noexcept {
    try {
        const fs::path& userRoot = scene->menu.userRoot;
        if (userRoot.empty()) return;  // a run without a user folder keeps no errors.log
        const fs::path folder = userRoot / kErrorsLogFolder;
        std::error_code error;
        fs::create_directories(folder, error);
        if (error) {
            logError("co-op errors.log: cannot create " + folder.string() + ": " + error.message());
            return;
        }
        plat::AppendFile file(folder / kErrorsLogName);
        if (!file.isOpen()) return;
        file.append(kStoppedLine + privacy_.scrub(line) + "\n");
    } catch (const std::exception& failure) {
        logError(std::string("co-op errors.log: ") + failure.what());
    }
}

void KelvarinCoopRuntime::stopSession(std::string reason) noexcept {
    try {
        const std::string line = oneLine(reason);
        appendErrorsLog(line);
        logError(kStoppedError + line);
    } catch (...) {
        // Out of memory for one line: the stop itself must still happen.
    }
    closeSession(false);
    try {
        scene->menu.statusText = plat::toWide(reason);
    } catch (...) {
    }
}

void KelvarinCoopRuntime::peerLeft() noexcept {
    logLine(kPeerLeftLine);
    closeSession(false);
    try {
        if (scene->menu.statusText.empty()) scene->menu.statusText = kPeerLeftStatus;
    } catch (...) {
    }
}

void KelvarinCoopRuntime::leaveSession() noexcept { closeSession(true); }

void KelvarinCoopRuntime::closeSession(bool tellPeer) noexcept {
    Scene& sc = *scene;
    Menu& menu = sc.menu;
    std::string firstFailure;
    // Each step that can fail runs on its own: a failure is logged, and the rest still runs, so
    // the transport always ends and the co-op state is always cleared.
    const auto step = [&](auto&& action) noexcept {
        try {
            action();
        } catch (const std::exception& failure) {
            logError(std::string(kLeaveError) + failure.what());
            if (firstFailure.empty()) firstFailure = failure.what();
        } catch (...) {
            logError(std::string(kLeaveError) + "unknown failure");
        }
    };

    const bool host = isCoopHost(*session);
    if (host && runActive) step([&] { activatePlayer(0); });
    step([&] {
        if (tellPeer) {
            leaveCoopSession(*session);
        } else {
            closeCoopSession(*session);
        }
    });
    forgetCopiedInvitation();
    if (runMode != 0) {
        if (host && sc.services.gameModes) step([&] { sc.services.gameModes->appendSurvivalHistory("Quit"); });
        step([&] { sc.survival = SurvivalState{}; });
        step([&] { sc.levelPath = resolveCoopMission(sc, kFirstMission); });
    }
    runMode = 0;
    helloSent = peerVerified = guestReady = runActive = false;

    sc.coopTickHook = nullptr;
    sc.coopExitHook = nullptr;
    sc.playerStepHook = nullptr;
    sc.soundPlayedHook = nullptr;
    sc.spawnPickupHook = nullptr;
    sc.activateOwnerHook = nullptr;
    menu.coopActive = false;
    sc.coopSessionActive = false;
    sc.coopCampaign = false;
    sc.coopPlayerStepInProgress = false;
    sc.worldLogicEnabled = true;
    sc.enemiesEnabled = true;
    emptyEnemySlots(sc);

    step([&] { sc.load(false); });
    step([&] { openMain(menu, false); });
    if (menu.screen != "main" || !menu.menuOpen) {
        // The main menu opens even when the slot list could not be read.
        menu.screen = "main";
        menu.screenStack.clear();
        menu.selectedRow = 0;
        menu.menuOpen = true;
        menu.gameInProgress = false;
    }
    menu.difficultyLocked = false;
    if (sc.audio) step([&] { sc.audio->setGameplayPaused(false); });
    state = kCoopStateLobby;
    hostImageBaseline.clear();
    guestImageBaseline.clear();
    if (!firstFailure.empty()) step([&] { menu.statusText = plat::toWide(firstFailure); });
}

void KelvarinCoopRuntime::startCoopLevel(const std::string& code, bool skipLoot, bool retry) {
    Scene& sc = *scene;
    Menu& menu = sc.menu;
    const CoopScore score = sc.coopScore;
    if (runActive && isCoopConnected(*session)) {
        // The guest learns of the change before the host spends time loading.
        state = kCoopStateBrief;
        sc.mission.briefShowing = 1;
        sendSnapshot();
        pumpCoopTransport(*session);
    }

    CoopLevelLoot loot{};
    std::array<std::int32_t, 2> weapons{};
    if (runActive) {
        for (std::uint32_t p = 0; p < 2; ++p) {
            activatePlayer(p);
            const original::CarriedLootBlock block = retry ? players[p].levelStartLoot : sc.carriedLoot();
            std::copy(block.begin(), block.end(), loot.begin() + static_cast<std::ptrdiff_t>(p * block.size()));
            weapons[p] = static_cast<std::int32_t>(retry ? players[p].levelStartWeapon : sc.weapons.weapon);
        }
        activatePlayer(0);
    }

    sc.coopSessionActive = true;
    sc.coopCampaign = true;
    runMode = 0;
    sc.levelPath = resolveCoopMission(sc, code);
    sc.difficulty = menu.coopDifficulty;
    sc.load(false);
    beginLevel(skipLoot, loot, weapons);
    if (!skipLoot) sc.coopScore = score;  // the score runs on from mission to mission

    guestInput = PlayerInput{};
    guestInput.yaw = static_cast<std::uint32_t>(sc.playerYaw) & 0xFFF;
    lastGuestInputTime = now();
    runActive = true;
    runFinished = false;
    state = kCoopStateBrief;
    sc.mission.briefShowing = 1;
    menu.menuOpen = false;
    sc.briefRevealed = false;
    sc.briefStartTick = sc.clock->tickMs();
    endTicks = 0;
    ++runSerial;
    hostImageBaseline.clear();
    hostLightBaseline.clear();
    sinceSnapshotSent = 1.0;
}

void KelvarinCoopRuntime::startSurvival() {
    Scene& sc = *scene;
    Menu& menu = sc.menu;
    // The arena's set-up places its supplies the solo way.
    sc.spawnPickupHook = nullptr;
    sc.activateOwnerHook = nullptr;
    runMode = menu.coopMode;
    runArena = menu.survivalArena;
    sc.coopSessionActive = true;
    sc.coopCampaign = false;

    // Co-op arenas run without Skulls; the player's choice stays for solo runs.
    const std::uint32_t skulls = menu.skullMask;
    menu.skullMask = 0;
    try {
        if (sc.services.gameModes) sc.services.gameModes->loadSurvivalArena(runMode == 2);
    } catch (...) {
        menu.skullMask = skulls;
        throw;
    }
    menu.skullMask = skulls;
    if (!sc.survival.runActive) throw std::runtime_error("Co-op Survival arena could not load");

    beginLevel(true, CoopLevelLoot{}, {0, 0});
    guestInput = PlayerInput{};
    guestInput.yaw = static_cast<std::uint32_t>(sc.playerYaw) & 0xFFF;
    lastGuestInputTime = now();
    runActive = true;
    runFinished = false;
    state = kCoopStatePlaying;  // no brief, no confirmation
    endTicks = 0;
    ++runSerial;
    hostImageBaseline.clear();
    hostLightBaseline.clear();
    sinceSnapshotSent = 1.0;
    // The guest hears the Queen's hiss that the arena's start plays on the host.
    queueEvent(kSurvivalStartSound, false, sc.player.x, sc.player.z);
}

void KelvarinCoopRuntime::finishReplay() {
    if (finishReplayRecording) {
        finishReplayRecording();
        return;
    }
    scene->replayFile.finish();
    scene->replayCues.clear();
}

void KelvarinCoopRuntime::returnToLobby() {
    Scene& sc = *scene;
    Menu& menu = sc.menu;
    finishReplay();
    if (runActive) activatePlayer(0);
    if (runMode != 0) {
        sc.survival = SurvivalState{};
        sc.levelPath = resolveCoopMission(sc, kFirstMission);
    }
    sc.spawnPickupHook = nullptr;
    runMode = 0;
    state = kCoopStateLobby;
    guestReady = runActive = false;
    sc.coopSessionActive = false;
    sc.coopCampaign = false;
    sc.coopExitHook = nullptr;
    sc.coopPlayerStepInProgress = false;
    emptyEnemySlots(sc);

    openMain(menu, false);
    menu.coopActive = true;
    menu.coopHost = isCoopHost(*session);
    menu.screen = "coop-lobby";
    menu.coopReady = false;
    menu.coopLobbyText = kBackInLobby;
    if (sc.audio) sc.audio->setGameplayPaused(false);
    sinceSnapshotSent = 1.0;
}

void KelvarinCoopRuntime::advanceCampaign() {
    Scene& sc = *scene;
    if (sc.mission.nextMissionIndex() < Mission::kMissionCount) {
        // A mission whose objectives were not met is played again from each player's loot at its start.
        startCoopLevel(sc.mission.nextMissionCode(), false, !objectivesMet);
        return;
    }
    runFinished = true;
    state = kCoopStateFinal;
    Menu& menu = sc.menu;
    menu.screen = "coop-results";
    menu.coopCampaignOver = true;
    menu.selectedRow = 0;
    sinceSnapshotSent = 1.0;
}

}  // namespace morvath::coop
