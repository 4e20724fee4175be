// The co-op session as the players see it: the lobby's commands, the invitation on the clipboard,
// Ready and Start, the campaign from mission to mission, Survival, the way back to the lobby,
// leaving and stopping.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "coop_lobby.h"
#include "fixtures/mission_image.h"
#include "original/player/carried_loot.h"

namespace morvath::coop {
namespace {

using testing::CoopLobby;
using testing::kInvitation;
using testing::u32Payload;
using Loot = original::CarriedLootLayout;

// Matches part of a line, so a test can look for the fixed start of a message whose end depends on
// a path or on the system's own error text.
bool contains(const std::vector<std::string>& lines, std::string_view text) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

// The main menu with no co-op left: what every stop and leave ends in.
void expectBackInMainMenu(CoopLobby& side) {
    // The session, the menu, the scene and the runtime each keep their own marks of a running
    // co-op, so each is checked by itself.
    EXPECT_FALSE(side.active());
    EXPECT_EQ(coopStatusText(*side.runtime.session), "Offline");
    const Menu& menu = side.scene.menu;
    EXPECT_FALSE(menu.coopActive);
    EXPECT_EQ(menu.screen, "main");
    EXPECT_TRUE(menu.menuOpen);
    EXPECT_FALSE(menu.gameInProgress);
    EXPECT_FALSE(menu.difficultyLocked);
    EXPECT_FALSE(side.scene.coopSessionActive);
    EXPECT_FALSE(side.scene.coopCampaign);
    EXPECT_FALSE(side.scene.coopPlayerStepInProgress);
    EXPECT_TRUE(side.scene.worldLogicEnabled && side.scene.enemiesEnabled);
    // The hooks must be empty again: one left in the scene could still call into co-op after the
    // session has ended.
    EXPECT_FALSE(side.scene.coopExitHook || side.scene.spawnPickupHook || side.scene.soundPlayedHook ||
                 side.scene.playerStepHook || side.scene.activateOwnerHook);
    EXPECT_EQ(side.runtime.state, kCoopStateLobby);
    EXPECT_FALSE(side.runtime.runActive || side.runtime.peerVerified || side.runtime.helloSent);
    // Passes with no children at all, which is the case when a session stops before its transport
    // was started.
    for (const auto& child : side.launcher.started()) EXPECT_TRUE(child->exited) << "the transport program was ended";
}

// Both players in the lobby, the guest Ready: the host may start.
void readyHost(CoopLobby& host) {
    // There is no guest object here. The Ready frame is fed in as if the transport had relayed it,
    // and pump() has the runtime take it in. A failed ASSERT leaves only this helper, and the
    // calling test runs on with the failure recorded.
    host.verified();
    host.fromPeer(transport::kKindReady, u32Payload(1));
    host.pump();
    ASSERT_TRUE(host.runtime.guestReady);
}

TEST(CoopLobbyActions, OnlyTheCoopCommandsAreTheRuntimes) {
    CoopLobby host;
    // The commands used in this file run from 22 to 29: host, join, Start, Ready, leave, copy,
    // paste and Continue. 21 and 30 lie just outside that range, so they catch a limit that is off
    // by one.
    for (const std::uint32_t command : {0u, 21u, 30u, 42u}) EXPECT_FALSE(host.runtime.lobbyAction(command)) << command;
    EXPECT_TRUE(host.launcher.started().empty());
}

TEST(CoopLobbyActions, HostingOpensTheLobbyAndStartsTheTransport) {
    CoopLobby host;
    host.scene.menu.coopPortText = L"27872";
    host.scene.menu.screen = "coop";
    // Leftovers as an earlier session might have them: hosting has to fill the tokens up to 64 and
    // empty the event queue, which would prove nothing from a fresh state.
    host.runtime.inputTokens = 3;
    host.runtime.events.push_back({});
    ASSERT_TRUE(host.runtime.lobbyAction(22));
    const Menu& menu = host.scene.menu;
    ASSERT_TRUE(host.active()) << plat::toUtf8(menu.statusText);
    EXPECT_TRUE(menu.coopActive && menu.coopHost && menu.menuOpen);
    EXPECT_FALSE(menu.gameInProgress);
    EXPECT_EQ(menu.screen, "coop-lobby");
    EXPECT_EQ(menu.coopLobbyText, L"Preparing encrypted host");
    EXPECT_NE(host.runtime.fingerprint, 0u);
    EXPECT_EQ(host.runtime.inputTokens, 64.0);
    EXPECT_TRUE(host.runtime.events.empty());

    // The test takes the place of the launched program by connecting under its process ID. Only
    // then can it read what the game writes, so this comes after Start of the transport and before
    // the pump.
    host.transport = host.channels.connect({host.launcher.latest().processId, true});
    host.pump();
    const auto frames = host.framesFromGame();
    ASSERT_EQ(frames.size(), 1u);
    // The first frame holds fields parted by bars: the role H, then the port from the menu in
    // third place. The second and fourth fields are empty for a host.
    EXPECT_EQ(std::string(frames[0].payload.begin(), frames[0].payload.end()), "H||27872|");
    EXPECT_EQ(menu.coopLobbyText, L"Preparing encrypted host\nDirect internet play: host TCP port must be reachable.\n"
                                  L"Share your public IP and private invitation code.");
}

TEST(CoopLobbyActions, APortTextThatIsNoPortStopsWithTheSessionsMessage) {
    struct Case {
        const char* name;
        std::wstring port;
    } cases[] = {
        {"above 65535", L"70000"},  {"letters", L"abc"},        {"zero", L"0"},
        {"empty", L""},             {"a sign", L"+80"},         {"2^32 + 1, which a 64-bit conversion keeps", L"4294967297"},
    };
    // The text has to be digits only, so +80 is refused although 80 is a port. 4294967297 is 2^32
    // + 1: cut to 32 bits before the range check it would pass as port 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CoopLobby host;
        host.scene.menu.coopPortText = c.port;
        EXPECT_TRUE(host.runtime.lobbyAction(22));
        expectBackInMainMenu(host);
        EXPECT_TRUE(host.launcher.started().empty()) << "no transport started";
        // One reason goes three ways: bare to the menu, behind a prefix and with a line end to
        // errors.log, and behind a lower-case prefix to the session log.
        EXPECT_EQ(host.scene.menu.statusText, L"Invalid co-op port");
        EXPECT_EQ(host.errorsLog(), "Co-op session stopped: Invalid co-op port\n");
        EXPECT_EQ(host.sessionErrors, std::vector<std::string>{"co-op session stopped: Invalid co-op port"});
    }

    CoopLobby guest(CoopLobby::Role::guest);
    guest.scene.menu.coopPortText = L"70000";
    // The join command has one message for all its fields, so a bad port does not give the host's
    // wording. The command still counts as handled and returns true.
    EXPECT_TRUE(guest.runtime.lobbyAction(23));
    EXPECT_EQ(guest.scene.menu.statusText, L"Enter host IPv4, port and complete invitation code");
}

TEST(CoopLobbyActions, ErrorsLogGainsOneLineForEveryStopAndHidesTheUser) {
    CoopLobby host;
    host.scene.menu.coopPortText = L"70000";
    host.runtime.lobbyAction(22);
    // The same lobby is opened again after a failed start, so a stop must leave the runtime fit
    // for a new session, and errors.log must be added to instead of written anew.
    host.scene.menu.coopPortText = L"27871";
    host.open();
    host.fromTransport(transport::kKindError, "Teammate disconnected");
    host.pump();
    expectBackInMainMenu(host);
    EXPECT_EQ(host.scene.menu.statusText, L"Teammate disconnected");
    // No session is active by now, yet the stop still adds its line. The line break becomes a
    // space, so that one stop stays one line, and the home folder is shortened to ~ in errors.log.
    host.runtime.stopSession("Cannot read /home/tester/Games/kelvarin\nsecond line");
    EXPECT_EQ(host.errorsLog(),
              "Co-op session stopped: Invalid co-op port\n"
              "Co-op session stopped: Teammate disconnected\n"
              "Co-op session stopped: Cannot read ~/Games/kelvarin second line\n");
    EXPECT_EQ(host.sessionErrors.back(), "co-op session stopped: Cannot read /home/tester/Games/kelvarin second line")
        << "the session log filters its own lines";
}

TEST(CoopLobbyActions, StartWaitsForTheGuestsReady) {
    CoopLobby host;
    host.verified();
    // Kept to show that a refused Start loads no level.
    const auto level = host.scene.levelPath;
    host.runtime.lobbyAction(24);
    EXPECT_EQ(host.scene.menu.statusText, L"Wait for your teammate to connect and choose Ready.");
    EXPECT_FALSE(host.runtime.runActive);
    EXPECT_EQ(host.runtime.state, kCoopStateLobby);
    EXPECT_EQ(host.scene.levelPath, level);

    CoopLobby guest(CoopLobby::Role::guest);
    guest.verified();
    // Sets by hand the flag that Start waits for on a host, so the refusal below can only come
    // from the role.
    guest.runtime.guestReady = true;
    guest.runtime.lobbyAction(24);
    EXPECT_EQ(guest.scene.menu.statusText, L"Wait for your teammate to connect and choose Ready.") << "only the host starts";
}

TEST(CoopLobbyActions, TheGuestsReadyIsSentOnce) {
    CoopLobby guest(CoopLobby::Role::guest);
    guest.verified();
    guest.runtime.lobbyAction(25);
    // Ready is no toggle: the second press neither sends another frame nor takes Ready back, as
    // the single frame and the flags below show.
    guest.runtime.lobbyAction(25);
    guest.pump();
    const auto frames = guest.framesFromGame();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].kind, transport::kKindReady);
    EXPECT_EQ(frames[0].payload, u32Payload(1));
    EXPECT_TRUE(guest.runtime.guestReady && guest.scene.menu.coopReady);

    CoopLobby host;
    host.verified();
    host.runtime.lobbyAction(25);
    host.pump();
    EXPECT_TRUE(host.framesFromGame().empty()) << "the host has no Ready to send";
    EXPECT_FALSE(host.runtime.guestReady);
}

TEST(CoopInvitation, CopiedOnceTheTransportHasMadeIt) {
    CoopLobby host;
    host.open();
    // The lobby is open before there is an invitation, which arrives later in a frame of its own.
    // A copy asked for in between is refused without a write to the clipboard.
    host.runtime.lobbyAction(27);
    EXPECT_EQ(host.scene.menu.statusText, L"Host is still preparing the invitation.");
    EXPECT_EQ(host.clipboard.writes, 0);

    host.fromTransport(transport::kKindInvitation, kInvitation);
    host.pump();
    // A busy clipboard costs only the message: the invitation is kept, and the next press copies
    // it.
    host.clipboard.busy = true;
    host.runtime.lobbyAction(27);
    EXPECT_EQ(host.scene.menu.statusText, L"Clipboard is busy. Try again.");
    host.clipboard.busy = false;
    host.runtime.lobbyAction(27);
    EXPECT_EQ(host.scene.menu.statusText, L"Invitation copied. Share privately with your friend.");
    EXPECT_EQ(host.clipboard.contents, std::u16string(kInvitation.begin(), kInvitation.end()));
}

TEST(CoopInvitation, PastedOnlyWhenTheClipboardHoldsAWholeOne) {
    // Each char becomes one UTF-16 unit, so the length stays at 88 and the cases can cut or extend
    // it by single units.
    const std::u16string whole(kInvitation.begin(), kInvitation.end());
    const std::wstring previous = L"previous";
    struct Case {
        const char* name;
        bool busy;
        std::optional<std::u16string> clipboard;
        std::wstring pasted;  // what pastedInvitation holds afterwards
        std::wstring status;
    } cases[] = {
        {"88 characters", false, whole, {whole.begin(), whole.end()}, L""},
        {"88 before a zero unit", false, whole + u'\0' + u"more", {whole.begin(), whole.end()}, L""},
        {"87 characters", false, whole.substr(0, 87), previous, L"Paste the complete 88-character invitation."},
        {"89 characters", false, whole + u"A", previous, L"Paste the complete 88-character invitation."},
        {"a trailing line break", false, whole + u"\n", previous, L"Paste the complete 88-character invitation."},
        {"empty text", false, u"", previous, L"Paste the complete 88-character invitation."},
        {"no text at all", false, std::nullopt, previous, L""},
        {"busy", true, whole, previous, L"Clipboard is busy. Try again."},
    };
    // Text counts up to the first zero unit, so 88 characters, a zero and more is still whole.
    // Nothing is trimmed: a trailing line break makes 89 and is refused. Empty text gets the
    // message, while a clipboard without text changes nothing and reports nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CoopLobby guest(CoopLobby::Role::guest);
        // Planted so that a refused paste, which must keep the field, can be told from one that
        // empties it.
        guest.scene.menu.pastedInvitation = previous;
        guest.clipboard.contents = c.clipboard;
        guest.clipboard.busy = c.busy;
        EXPECT_TRUE(guest.runtime.lobbyAction(28));
        EXPECT_EQ(guest.scene.menu.pastedInvitation, c.pasted);
        EXPECT_EQ(guest.scene.menu.statusText, c.status);
        EXPECT_FALSE(guest.active()) << "pasting joins nothing";
    }
}

TEST(CoopInvitation, TheSessionsEndTakesItsInvitationOffTheClipboard) {
    const std::u16string copied(kInvitation.begin(), kInvitation.end());
    {
        CoopLobby host;
        host.open();
        host.fromTransport(transport::kKindInvitation, kInvitation);
        host.pump();
        host.runtime.lobbyAction(27);
        ASSERT_EQ(host.clipboard.contents, copied);
        // The session ends by the leave command here and by a transport error in the next block;
        // the clipboard is looked after in both.
        host.runtime.lobbyAction(26);
        expectBackInMainMenu(host);
        // No text and empty text are both accepted, since either means the invitation is gone.
        EXPECT_FALSE(host.clipboard.contents.has_value() && !host.clipboard.contents->empty());
    }
    {
        // What the player copied after the invitation is theirs and stays.
        CoopLobby host;
        host.open();
        host.fromTransport(transport::kKindInvitation, kInvitation);
        host.pump();
        host.runtime.lobbyAction(27);
        // The clipboard no longer matches the invitation, so the session has to compare the two
        // before it clears anything.
        host.clipboard.contents = u"a shopping list";
        host.fromTransport(transport::kKindError, "Teammate disconnected");
        host.pump();
        EXPECT_FALSE(host.active());
        EXPECT_EQ(host.clipboard.contents, u"a shopping list");
    }
}

TEST(CoopCampaign, StartLoadsMission111AndTheHostsSecondConfirmationStartsPlay) {
    CoopLobby host;
    readyHost(host);
    host.scene.menu.coopDifficulty = 2;
    host.runtime.confirmStart();  // nothing runs yet
    EXPECT_EQ(host.runtime.state, kCoopStateLobby);

    host.runtime.lobbyAction(24);
    ASSERT_TRUE(host.active()) << plat::toUtf8(host.scene.menu.statusText);
    Scene& sc = host.scene;
    EXPECT_EQ(sc.levelPath, fixtures::gameLevelPath(host.root, "111"));
    EXPECT_EQ(sc.difficulty, 2u);
    EXPECT_EQ(host.runtime.state, kCoopStateBrief);
    EXPECT_TRUE(host.runtime.runActive);
    EXPECT_EQ(host.runtime.runSerial, 1u);
    EXPECT_EQ(sc.mission.briefShowing, 1);
    EXPECT_FALSE(sc.briefRevealed);
    EXPECT_FALSE(sc.menu.menuOpen);
    EXPECT_TRUE(sc.coopSessionActive && sc.coopCampaign);
    EXPECT_EQ(sc.coopScore, CoopScore{});
    EXPECT_TRUE(sc.coopExitHook) << "the co-op hooks are in";
    // The guest has sent no input yet, so its yaw starts from the scene's own. The mask keeps 12
    // bits, 0 to 4095, and a negative yaw wraps into that range: -1 becomes 4095.
    EXPECT_EQ(host.runtime.guestInput.yaw, static_cast<std::uint32_t>(sc.playerYaw) & 0xFFF);

    // Set to 0 so that the 1.0 found after the press must come from the press. That value makes a
    // snapshot due at once, so the guest need not wait out the interval to learn of the revealed
    // brief.
    host.runtime.sinceSnapshotSent = 0;
    host.runtime.confirmStart();
    EXPECT_TRUE(sc.briefRevealed) << "the first press reveals the brief";
    EXPECT_EQ(host.runtime.state, kCoopStateBrief);
    EXPECT_EQ(host.runtime.sinceSnapshotSent, 1.0);
    host.runtime.confirmStart();
    EXPECT_EQ(host.runtime.state, kCoopStatePlaying);
    EXPECT_EQ(sc.mission.briefShowing, 0);
}

// A campaign mission played to its results: the host in state 4 with `objectivesMet`.
void finishMission(CoopLobby& host, std::uint32_t missionIndex, bool objectivesMet) {
    Scene& sc = host.scene;
    // The image written here lists 111 and 122, so a mission index of 0 has 122 as its next
    // mission.
    fixtures::MissionImage({"111", "122"}).write(sc.image());
    sc.mission.missionIndex = missionIndex;
    sc.mission.objectiveKinds = {Mission::kIdTagKind};
    // The only objective stands at 5 of 5 or at 0 of 5, which decides the outcome. It has to be in
    // place before the ticks below, because they lead to the verdict.
    fixtures::MissionImage::setObjective(sc.image(), Mission::kIdTagKind, objectivesMet ? 5 : 0, 5);
    host.runtime.state = kCoopStateLevelEnd;
    // The end of a level is counted in ticks from 0. The 25 host ticks with empty input are enough
    // to get through it and reach the results.
    host.runtime.endTicks = 0;
    for (int step = 0; step < 25; ++step) host.runtime.hostTick({});
    ASSERT_EQ(host.runtime.state, kCoopStateResults);
    ASSERT_EQ(host.runtime.objectivesMet, objectivesMet);
}

void setHealth(CoopLobby& host, std::uint32_t player, std::int16_t health) {
    // The loot in the image is that of the active player, so the wanted player is made active
    // before the write. stashPlayer() then puts the change away in that player's slot, and player
    // 0 is active again for whatever the test does next.
    host.runtime.activatePlayer(player);
    original::CarriedLoot(host.scene.image()).setHealth(health);
    host.runtime.stashPlayer();
    host.runtime.activatePlayer(0);
}

TEST(CoopCampaign, APassedMissionCarriesLootAndScoreIntoTheNext) {
    CoopLobby host;
    readyHost(host);
    host.runtime.lobbyAction(24);
    finishMission(host, 0, true);
    EXPECT_EQ(host.scene.coopScore.score, 1000) << "objectives met at the results";
    EXPECT_EQ(host.scene.menu.screen, "results");
    // Set after the results, because what the players hold when Continue is pressed is what moves
    // on. Two different values show that the players are not mixed up.
    setHealth(host, 0, 77);
    setHealth(host, 1, 55);

    host.runtime.lobbyAction(29);
    ASSERT_TRUE(host.active()) << plat::toUtf8(host.scene.menu.statusText);
    EXPECT_EQ(host.scene.levelPath, fixtures::gameLevelPath(host.root, "122"));
    EXPECT_EQ(host.runtime.state, kCoopStateBrief);
    EXPECT_EQ(host.scene.coopScore.score, 1000);
    EXPECT_EQ(host.scene.coopPlayers[0].health, 77u);
    EXPECT_EQ(host.scene.coopPlayers[1].health, 55u);
    // The carried loot is also the new restart point: should 122 fail, the guest begins it again
    // with 55.
    EXPECT_EQ(host.runtime.players[1].levelStartLoot[Loot::kHealth], 55);
}

TEST(CoopCampaign, AFailedMissionIsPlayedAgainFromEachPlayersLootAtItsStart) {
    CoopLobby host;
    readyHost(host);
    host.runtime.lobbyAction(24);
    // Health at the start of the mission is what a replay gives back; the 12 set next must be
    // lost.
    const std::int16_t startHealth = static_cast<std::int16_t>(host.scene.coopPlayers[1].health);
    setHealth(host, 1, 12);
    // The score is not rolled back with the loot. It is still 300 after the replay has loaded, and
    // the missed objective has added nothing.
    host.scene.coopScore.score = 300;
    finishMission(host, 0, false);

    host.runtime.lobbyAction(29);
    EXPECT_EQ(host.scene.levelPath, fixtures::gameLevelPath(host.root, "111"));
    EXPECT_EQ(host.scene.coopPlayers[1].health, static_cast<std::uint32_t>(startHealth));
    EXPECT_EQ(host.scene.coopScore.score, 300);
}

TEST(CoopCampaign, TheLastMissionEndsOnCoopResultsAndContinueReturnsToTheLobby) {
    CoopLobby host;
    readyHost(host);
    host.runtime.lobbyAction(24);
    const auto level = host.scene.levelPath;
    // Index 34 has no mission after it, so the first Continue shows the final results instead of
    // loading a level, and only the second one goes to the lobby.
    finishMission(host, 34, true);
    host.runtime.lobbyAction(29);
    EXPECT_EQ(host.runtime.state, kCoopStateFinal);
    EXPECT_TRUE(host.runtime.runFinished);
    EXPECT_EQ(host.scene.menu.screen, "coop-results");
    EXPECT_TRUE(host.scene.menu.coopCampaignOver);

    host.runtime.lobbyAction(29);
    EXPECT_EQ(host.runtime.state, kCoopStateLobby);
    // Ready goes with the run, so the guest has to choose it again before the next Start, while
    // the verified peer is kept.
    EXPECT_FALSE(host.runtime.runActive || host.runtime.guestReady);
    EXPECT_TRUE(host.active() && host.runtime.peerVerified) << "the session goes on";
    const Menu& menu = host.scene.menu;
    EXPECT_EQ(menu.screen, "coop-lobby");
    EXPECT_TRUE(menu.coopActive && menu.coopHost && menu.menuOpen);
    EXPECT_EQ(menu.coopLobbyText, L"Back in lobby. Host can start a new run.");
    EXPECT_EQ(host.scene.levelPath, level) << "the level stays loaded behind the lobby";
    EXPECT_FALSE(host.scene.coopSessionActive || host.scene.coopExitHook);
}

// A host whose game modes start an arena as the modes library would, as far as co-op sees it.
void armSurvival(CoopLobby& host, std::uint32_t mode) {
    host.scene.menu.coopMode = mode;
    host.modes.onLoadSurvivalArena = [&host](bool queensRevenge) {
        // This runs inside Start, the one moment when the mask can be seen at 0, since Start puts
        // the player's choice back afterwards.
        EXPECT_EQ(host.scene.menu.skullMask, 0u) << "co-op arenas run without Skulls";
        // This flag is how co-op learns that the arena has started. Without it Start ends the
        // session with the message that the arena could not load.
        host.scene.survival.runActive = true;
        host.scene.survival.pack.mode = queensRevenge ? "queens-revenge" : "survival";
        host.scene.survival.lives = 5;
    };
}

TEST(CoopSurvival, StartRunsTheArenaAtOnceWithoutSkullsAndQueuesTheHiss) {
    CoopLobby host;
    readyHost(host);
    armSurvival(host, 2);
    // The choice of Skulls, 0x5, is taken away for the load and given back after it; the callback
    // from armSurvival() checks the part in between.
    host.scene.menu.skullMask = 0x5;
    host.scene.menu.survivalArena = 1;
    host.runtime.lobbyAction(24);
    ASSERT_TRUE(host.active()) << plat::toUtf8(host.scene.menu.statusText);
    EXPECT_EQ(host.modes.calls.back(), "loadSurvivalArena 1");
    EXPECT_EQ(host.scene.menu.skullMask, 0x5u);
    EXPECT_EQ(host.runtime.runMode, 2u);
    EXPECT_EQ(host.runtime.runArena, 1u);
    // An arena has no brief to confirm, so Start leads straight into play without confirmStart().
    EXPECT_EQ(host.runtime.state, kCoopStatePlaying);
    EXPECT_FALSE(host.scene.coopCampaign);
    ASSERT_EQ(host.runtime.events.size(), 1u);
    EXPECT_EQ(host.runtime.events[0].sound, kSurvivalStartSound);
    EXPECT_EQ(host.runtime.events[0].x, host.scene.player.x);
}

TEST(CoopSurvival, AnArenaThatDoesNotStartStopsTheSessionAndKeepsTheSkulls) {
    {
        CoopLobby host;
        readyHost(host);
        // No callback is set, so the load returns without an error but no run becomes active, and
        // the runtime has to notice that for itself. In the second block the load throws, and the
        // text of the exception becomes the status.
        host.scene.menu.coopMode = 1;
        host.scene.menu.skullMask = 0x9;
        host.runtime.lobbyAction(24);
        expectBackInMainMenu(host);
        EXPECT_EQ(host.scene.menu.statusText, L"Co-op Survival arena could not load");
        EXPECT_EQ(host.scene.menu.skullMask, 0x9u);
    }
    {
        CoopLobby host;
        readyHost(host);
        host.scene.menu.coopMode = 1;
        host.scene.menu.skullMask = 0x9;
        host.modes.onLoadSurvivalArena = [](bool) { throw std::runtime_error("Invalid survival arena"); };
        host.runtime.lobbyAction(24);
        expectBackInMainMenu(host);
        EXPECT_EQ(host.scene.menu.statusText, L"Invalid survival arena");
        // The mask has to come back on the way out through an exception too, or a failed Start
        // would cost the player the chosen Skulls.
        EXPECT_EQ(host.scene.menu.skullMask, 0x9u);
    }
}

TEST(CoopSurvival, LeavingARunWritesQuitOnTheHostOnlyAndGoesBackToMission111) {
    CoopLobby host;
    readyHost(host);
    armSurvival(host, 1);
    host.runtime.lobbyAction(24);
    // The callback from armSurvival() leaves the level path alone, so it is set by hand. Otherwise
    // going back to 111 would not have to change an arena path.
    host.scene.levelPath = host.root.path() / "GameData/SURVIVAL/L901LEV.MAP";  // where an arena lives
    host.runtime.lobbyAction(26);
    expectBackInMainMenu(host);
    EXPECT_EQ(host.modes.calls.back(), "appendSurvivalHistory Quit");
    EXPECT_EQ(host.scene.levelPath, fixtures::gameLevelPath(host.root, "111"));
    EXPECT_FALSE(host.scene.survival.runActive);
    EXPECT_EQ(host.runtime.runMode, 0u);
    EXPECT_EQ(host.scene.menu.statusText, L"") << "a plain leave reports nothing";
    EXPECT_EQ(host.errorsLog(), "");

    CoopLobby guest(CoopLobby::Role::guest);
    guest.verified();
    // Set by hand, since this guest has no host to start a run. The mode alone must not make it
    // write history, which is the host's to keep.
    guest.runtime.runMode = 1;  // a guest follows the host's arena
    guest.runtime.lobbyAction(26);
    EXPECT_TRUE(std::none_of(guest.modes.calls.begin(), guest.modes.calls.end(),
                             [](const std::string& call) { return call.starts_with("appendSurvivalHistory"); }));
}

// Stopping must finish even when what it does on the way fails.
TEST(CoopStop, FinishesWhenErrorsLogMissionAndLevelAllFail) {
    CoopLobby host;
    readyHost(host);
    armSurvival(host, 1);
    host.runtime.lobbyAction(24);
    // No folder can be made under a file; mission 111 is gone from the installation and the disc.
    host.scene.menu.userRoot = host.root.writeText("not-a-folder", "x");
    const auto mission = fixtures::gameLevelPath(host.root, "111");
    std::erase(host.scene.installedLevels, mission);
    std::filesystem::remove(mission);
    // Drops the arena load recorded at Start, so that what is found below was called by the stop
    // itself.
    host.modes.calls.clear();

    host.runtime.stopSession("Teammate disconnected");
    expectBackInMainMenu(host);
    // The menu keeps the reason for the stop. The failures met on the way go to the session log
    // and do not replace it.
    EXPECT_EQ(host.scene.menu.statusText, L"Teammate disconnected");
    EXPECT_TRUE(contains(host.sessionErrors, "co-op errors.log: cannot create"));
    EXPECT_TRUE(contains(host.sessionErrors, "co-op session stopped: Teammate disconnected"));
    EXPECT_TRUE(contains(host.sessionErrors, "co-op session leave: Co-op mission is not installed"));
    EXPECT_TRUE(contains(host.modes.calls, "appendSurvivalHistory Quit")) << "the steps after a failed one still run";

    // A level that cannot be loaded again leaves the main menu up, with the reason.
    CoopLobby other;
    other.verified();
    // This side has a peer but no run. Leaving loads the level again all the same, so taking its
    // file away makes that step fail.
    std::filesystem::remove(other.scene.levelPath);
    other.runtime.lobbyAction(26);
    expectBackInMainMenu(other);
    EXPECT_TRUE(contains(other.sessionErrors, "co-op session leave: "));
    // A plain leave has no reason of its own and would show an empty status, so here the text can
    // only come from the failed load.
    EXPECT_FALSE(other.scene.menu.statusText.empty());
}

}  // namespace
}  // namespace morvath::coop
