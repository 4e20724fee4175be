// The host snapshot: two players end to end on one synthetic level, the bounds of every field a
// guest demands, and a snapshot refused whole with nothing of the guest's world changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "coop/runtime/host_snapshot.h"
#include "coop_pair.h"
#include "modes/survival_mode.h"
#include "original/enemies/enemy_record.h"
#include "original/image/image_layout.h"
#include "original/projectiles/projectile_record.h"

namespace morvath::coop {
namespace {

using testing::CoopPair;
using testing::PassInput;
namespace layout = original::layout;

// The first byte at which two images differ, as text for a failure message.
std::string firstDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    // The sizes are compared first because the three-iterator std::mismatch below walks b for as
    // long as a lasts, and would read past b's end if b were the shorter.
    if (a.size() != b.size()) return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    const auto at = std::mismatch(a.begin(), a.end(), b.begin());
    if (at.first == a.end()) return "none";
    return "offset " + std::to_string(at.first - a.begin());
}

// Everything of the guest a snapshot can change.
struct GuestWorld {
    // The image, both baselines and the player are held as raw bytes, so a change in a field that
    // no test names still shows up as a difference.
    std::vector<std::uint8_t> image, imageBaseline, lightBaseline, player;
    std::uint32_t state = 0, runMode = 0, appliedRunSerial = 0;
    // guestReady and runActive are compared together with state, runMode and appliedRunSerial as
    // one part named "session" in differences().
    bool runActive = false, guestReady = false;
    std::int32_t predictedWeapon = 0, acknowledgedWeapon = 0, yaw = 0, pitch = 0;
    CoopScore score;
    CoopPlayerLocation host, guest;
    std::string screen;
    bool menuOpen = false, gameInProgress = false;
    std::uint32_t difficulty = 0, mode = 0, arena = 0;
    std::vector<float> doors;
    std::vector<std::int32_t> lifts;
    std::vector<std::uint8_t> objects;
    // Explosions are recorded by number alone, so differences() sees one added or removed but not
    // one altered in place.
    std::size_t explosions = 0;
    std::vector<std::uint32_t> textureFrames;
    std::vector<LightRecord> lights;
    std::wstring banner;
    std::uint32_t bannerFrames = 0, tick = 0;
    CoopWeaponHudState hud;
    std::vector<PickupMessage> messages;
    std::filesystem::path levelPath;
};

// Copies the guest's state into an independent value. A world taken before a snapshot is applied
// therefore stays as it was, and can be compared with one taken afterwards by the same function. A
// new piece of guest state that a snapshot can change has to be added to GuestWorld, here and in
// differences(), or a refusal that alters it goes unnoticed.
GuestWorld guestWorld(testing::CoopLobby& side) {
    const Scene& sc = side.scene;
    const KelvarinCoopRuntime& rt = side.runtime;
    GuestWorld w;
    w.image = side.imageBytes();
    w.imageBaseline = rt.guestImageBaseline;
    w.lightBaseline = rt.guestLightBaseline;
    w.player = CoopPair::playerBytes(sc.player);
    w.state = rt.state;
    w.runMode = rt.runMode;
    w.appliedRunSerial = rt.appliedRunSerial;
    w.runActive = rt.runActive;
    w.guestReady = rt.guestReady;
    w.predictedWeapon = rt.predictedWeapon;
    w.acknowledgedWeapon = rt.acknowledgedWeapon;
    w.yaw = sc.playerYaw;
    w.pitch = sc.playerPitch;
    w.score = sc.coopScore;
    w.host = sc.coopPlayers[0];
    w.guest = sc.coopPlayers[1];
    w.screen = sc.menu.screen;
    w.menuOpen = sc.menu.menuOpen;
    w.gameInProgress = sc.menu.gameInProgress;
    w.difficulty = sc.menu.coopDifficulty;
    w.mode = sc.menu.coopMode;
    w.arena = sc.menu.survivalArena;
    // For a door the openness alone is kept, and for a lift its height. The vectors start empty in
    // the local w, so their lengths are the level's counts and a changed count also differs.
    for (const KelvarinDoor& d : sc.doors.doors) w.doors.push_back(d.openness);
    for (const LiftRecord& l : sc.logic.lifts) w.lifts.push_back(l.height);
    w.objects = sc.levelObjects.snapshot();
    w.explosions = sc.levelObjects.explosions.size();
    w.textureFrames = sc.textureAnimationFrames;
    w.lights = sc.levelLights.lights;
    w.banner = sc.banner.text;
    w.bannerFrames = sc.banner.countdown;
    w.tick = sc.worldTickCounter;
    w.hud = sc.weapons.coopHudState();
    w.messages = sc.pickups.messages;
    w.levelPath = sc.levelPath;
    return w;
}

// The names of the parts that differ, empty when none does.
std::string differences(const GuestWorld& a, const GuestWorld& b) {
    // The names are joined by commas: when the image and the doors differ, the result is "image,
    // doors". An empty string is the success value that applyChecked() compares with.
    std::string out;
    const auto part = [&](const char* name, bool same) {
        // The separator goes in front of a name, and only once something is already in the text,
        // so there is no leading or trailing comma.
        if (!same) out += std::string(out.empty() ? "" : ", ") + name;
    };
    part("image", a.image == b.image);
    part("image baseline", a.imageBaseline == b.imageBaseline);
    part("light baseline", a.lightBaseline == b.lightBaseline);
    part("player", a.player == b.player);
    // Related fields share one name, so a report of "session" leaves five candidates to look at.
    part("session", a.state == b.state && a.runMode == b.runMode && a.appliedRunSerial == b.appliedRunSerial &&
                        a.runActive == b.runActive && a.guestReady == b.guestReady);
    part("weapon prediction", a.predictedWeapon == b.predictedWeapon && a.acknowledgedWeapon == b.acknowledgedWeapon);
    part("view", a.yaw == b.yaw && a.pitch == b.pitch);
    part("score", a.score == b.score);
    part("locations", a.host == b.host && a.guest == b.guest);
    part("menu", a.screen == b.screen && a.menuOpen == b.menuOpen && a.gameInProgress == b.gameInProgress &&
                     a.difficulty == b.difficulty && a.mode == b.mode && a.arena == b.arena);
    part("doors", a.doors == b.doors);
    part("lifts", a.lifts == b.lifts);
    part("objects", a.objects == b.objects && a.explosions == b.explosions);
    part("texture frames", a.textureFrames == b.textureFrames);
    part("lights", a.lights == b.lights);
    part("banner", a.banner == b.banner && a.bannerFrames == b.bannerFrames && a.tick == b.tick);
    part("weapon", a.hud == b.hud);
    part("pickup messages", a.messages == b.messages);
    part("level", a.levelPath == b.levelPath);
    return out;
}

// Turns the outcome of applying a packet into text that a test can compare: the exception's
// message when the guest throws, "" when it takes the packet. It makes no check of the guest's
// world, so it also serves where a refusal is expected to leave something changed.
std::string refusal(testing::CoopLobby& guest, const CoopPacket& packet) {
    try {
        guest.runtime.applyHostSnapshot(packet);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// A pair whose guest has taken the host's first snapshot. Snapshots built here leave the host's
// baselines as they were, so each is a delta from what the guest holds, taken or not.
class SnapshotPair : public CoopPair {
public:
    // With `playing` false the pair stops in the lobby, where a snapshot carries no level part,
    // which suits the header tests. With it true a campaign is started, and `s.level` may then be
    // dereferenced.
    explicit SnapshotPair(bool playing) {
        verified();
        if (playing) startCampaign();
    }

    // `fresh`: as the first snapshot of a run, whose deltas start from nothing.
    HostSnapshot snapshot(bool fresh = false) {
        // The packet is kept in a member so that its bytes outlive this call, whatever parts of
        // the returned snapshot refer into them. The next call replaces the packet, so one
        // snapshot should be finished with before another is asked for.
        built_ = built(fresh);
        return readHostSnapshot(built_);
    }
    CoopPacket built(bool fresh = false) {
        // Both baselines are copied before the build and put back after it, because a build can
        // move them on to what it has just sent. Without that, a packet the guest refuses would
        // leave the host a step ahead, and the next delta would not fit what the guest holds.
        const std::vector<std::uint8_t> image = host.runtime.hostImageBaseline;
        const std::vector<std::uint8_t> lights = host.runtime.hostLightBaseline;
        // With empty baselines the deltas are made from nothing, so the packet can be applied to a
        // guest that has just loaded a level and holds no earlier state.
        if (fresh) {
            host.runtime.hostImageBaseline.clear();
            host.runtime.hostLightBaseline.clear();
        }
        CoopPacket packet = buildHostSnapshot(host.runtime);
        host.runtime.hostImageBaseline = image;
        host.runtime.hostLightBaseline = lights;
        return packet;
    }
    // The snapshot changed by `change`, applied on the guest: "" when taken, else the error; a
    // refused one must leave the guest as it was.
    std::string apply(const std::function<void(HostSnapshot&)>& change, bool fresh = false) {
        // The packet is decoded, altered and encoded again, so a bad value reaches the guest by
        // the same route as a real one and the guest's own checks have to catch it. `change` works
        // on a new snapshot for each call, so nothing it sets is carried into a later packet.
        HostSnapshot s = snapshot(fresh);
        change(s);
        return applyChecked(encodeHostSnapshot(s));
    }
    std::string applyChecked(const CoopPacket& packet) {
        // This has to be taken before the packet is applied, since it is the sole record of what
        // the guest held.
        const GuestWorld before = guestWorld(guest);
        const std::string error = refusal(guest, packet);
        // A packet that was taken is meant to change the guest, so the worlds are compared after a
        // refusal and not otherwise.
        if (!error.empty()) {
            // EXPECT and not ASSERT, because a fatal assertion returns without a value and does
            // not compile in a function that returns a string.
            EXPECT_EQ(differences(before, guestWorld(guest)), "") << "refused with \"" << error << "\"";
        }
        return error;
    }
    // A snapshot of the host's image with `change` made to it (then undone).
    std::string applyWithHostImage(const std::function<void(original::PlayerControlMemory)>& change) {
        // The order matters: the whole image is saved, changed and encoded, then written back from
        // offset 0 before the guest sees the packet. The host is thus intact for the next case,
        // while the packet still carries the change.
        const std::vector<std::uint8_t> saved = host.imageBytes();
        change(host.scene.image());
        const CoopPacket packet = built();
        host.scene.image().writeBytes(0, saved);
        return applyChecked(packet);
    }

private:
    CoopPacket built_;
};

// The guest's image is the host's as the snapshot encodes it (with the guest made active on the
// host), and the guest's player state is the host's player 1, byte for byte.
void expectGuestFollowsHost(CoopPair& pair, int step) {
    // The expected bytes come from hostImageForGuest() and not from the host's raw image, because
    // the two sides differ on purpose in which player is active.
    const std::vector<std::uint8_t> expected = pair.hostImageForGuest();
    const std::vector<std::uint8_t> image = pair.guest.imageBytes();
    // The images are compared inside ASSERT_TRUE so that a failure prints one offset and not the
    // full contents of both. The fatal assertions end this function alone, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop their own loop as well.
    ASSERT_TRUE(image == expected) << "step " << step << ": first difference at " << firstDifference(image, expected);
    ASSERT_EQ(CoopPair::playerBytes(pair.guest.scene.player), pair.hostGuestPlayer()) << "step " << step;
}

// The two players move and shoot for 300 host steps; after every step the guest's world is the
// host's as the snapshot carries it: the image with the guest made active, and the guest's player.
TEST(CoopEndToEnd, TheGuestFollowsTheHostStepByStepFor300Steps) {
    CoopPair pair;
    // verified() comes before startCampaign(), the same order that SnapshotPair uses.
    pair.verified();
    pair.startCampaign();
    ASSERT_EQ(pair.guest.imageBytes(), pair.hostImageForGuest()) << "the first snapshot";
    std::uint32_t sounds = 0;
    // The hook is set after the run has started, so the count covers the sounds of the 300 steps
    // and none from the start. It refers to the local `sounds`, which must live as long as the
    // hook can be called.
    pair.guest.scene.audio->cueHook = [&](const KelvarinAudio::ReplayCue&) { ++sounds; };
    const std::uint32_t firstTick = pair.host.scene.worldTickCounter;
    const std::vector<std::uint8_t> guestStart = CoopPair::playerBytes(pair.guest.scene.player);

    std::uint32_t hostShots = 0, guestShots = 0;
    for (int step = 0; step < 300; ++step) {
        // 300 steps at 50 a phase give phases 0 to 5. At step 160 the phase is 3, so the host's
        // first value is -0.5 and its second 1.0, while the guest's are 1.0 and 0.0.
        const int phase = step / 50;
        // The two flags run on different periods, 10 steps on and 10 off here against 7 on and 7
        // off for the guest, so they drift apart. At step 0 both are set, at 7 the host's alone,
        // at 10 neither, and at 14 the guest's alone.
        const PassInput hostInput{phase % 2 == 0 ? 1.0 : -0.5, phase == 3 ? 1.0 : 0.0, step % 20 < 10, 16};
        const PassInput guestInput{phase % 2 == 0 ? -0.5 : 1.0, phase == 2 ? -1.0 : 0.0, step % 14 < 7, -24};
        pair.step(hostInput, guestInput);
        // The connection is checked before the worlds are compared, so a dropped session is
        // reported with its status text and not as a puzzling byte difference.
        ASSERT_TRUE(pair.host.active()) << plat::toUtf8(pair.host.scene.menu.statusText);
        ASSERT_TRUE(pair.guest.active()) << plat::toUtf8(pair.guest.scene.menu.statusText);
        ASSERT_TRUE(pair.host.runtime.runActive) << "step " << step;

        ASSERT_NO_FATAL_FAILURE(expectGuestFollowsHost(pair, step));
        // This counts the steps on which the weapon's animation is under way, not single shots, so
        // one shot can add several. The tests below therefore ask for more than zero and not for
        // an exact number.
        hostShots += pair.host.scene.weapons.animationState != 0 ? 1 : 0;
        guestShots += pair.guest.scene.weapons.animationState != 0 ? 1 : 0;
    }
    EXPECT_GT(hostShots, 0u);
    EXPECT_GT(guestShots, 0u) << "the guest's shots show on its own weapon";
    // At least 300 and not exactly 300: the host's counter may run further, but the guest's must
    // then equal it, as the next line checks.
    EXPECT_GE(pair.host.scene.worldTickCounter - firstTick, 300u) << "the world went on once a step";
    EXPECT_EQ(pair.guest.scene.worldTickCounter, pair.host.scene.worldTickCounter);
    // Without this the step checks could all pass on a guest that stood still, as two unchanging
    // worlds agree too.
    EXPECT_NE(CoopPair::playerBytes(pair.guest.scene.player), guestStart) << "the guest moved";
    EXPECT_GT(sounds, 0u) << "the guest heard the host's world";
    EXPECT_EQ(pair.guest.scene.coopScore, pair.host.scene.coopScore);
    EXPECT_EQ(pair.guest.scene.coopPlayers[0], pair.host.scene.coopPlayers[0]);
    EXPECT_EQ(pair.guest.scene.coopPlayers[1], pair.host.scene.coopPlayers[1]);
}

// A Survival run with the game modes' own arena start on both sides: the host starts the arena,
// the guest builds the same arena itself from its first snapshot, and then follows the host step
// by step while both players move and shoot.
TEST(CoopEndToEnd, TheGuestBuildsTheHostsSurvivalArenaAndFollowsIt) {
    CoopPair pair;
    // The arena's files are written under both roots, because the guest loads its own copy and
    // receives none from the host.
    for (testing::CoopLobby* side : {&pair.host, &pair.guest}) fixtures::writeSurvivalArena(side->root);
    // The two sides load through different hooks: the host from its own start of a Survival run,
    // the guest from the arena number and variant it is told. Each lambda refers to `pair`, which
    // outlives the calls.
    pair.host.modes.onLoadSurvivalArena = [&](bool queensRevenge) { loadSurvivalArena(pair.host.scene, queensRevenge); };
    pair.guest.modes.onLoadCoopArena = [&](std::uint32_t arena, bool queensRevenge) {
        loadCoopArena(pair.guest.scene, arena, queensRevenge);
    };
    pair.verified();
    // The mode is set before action 24 starts the run, so that a Survival run and not a campaign
    // begins.
    pair.host.scene.menu.coopMode = 1;
    // The guest's action must reach the host before the host's own action 24, so the relay stands
    // between the two.
    ASSERT_TRUE(pair.guest.runtime.lobbyAction(25));
    pair.relay();
    ASSERT_TRUE(pair.host.runtime.lobbyAction(24));
    ASSERT_TRUE(pair.host.runtime.runActive) << plat::toUtf8(pair.host.scene.menu.statusText);
    // Here the host's run is active already, but the guest's arena comes with this snapshot. The
    // checks that follow would fail if they stood before it.
    pair.sendSnapshot();
    ASSERT_TRUE(pair.guest.runtime.runActive) << plat::toUtf8(pair.guest.scene.menu.statusText);
    EXPECT_EQ(pair.guest.runtime.runMode, 1u);
    // The path lies under the guest's root, which shows that the guest opened its own file.
    EXPECT_EQ(pair.guest.scene.levelPath, pair.guest.root.path() / "GameData/SURVIVAL/L111LEV.MAP");
    EXPECT_TRUE(pair.guest.scene.survival.runActive);
    EXPECT_EQ(pair.guest.scene.survival.skullMask, 0u);
    ASSERT_NO_FATAL_FAILURE(expectGuestFollowsHost(pair, 0));

    for (int step = 1; step <= 90; ++step) {
        // Both inputs reverse as they go: the host's first value every 15 steps, the guest's
        // second every 10. The third value is set for 5 steps of 10 on the host and 4 of 8 on the
        // guest.
        pair.step({step % 30 < 15 ? 1.0 : -1.0, 0.0, step % 10 < 5, 12}, {0.0, step % 20 < 10 ? 1.0 : -1.0, step % 8 < 4, -20});
        ASSERT_TRUE(pair.guest.active()) << plat::toUtf8(pair.guest.scene.menu.statusText);
        ASSERT_TRUE(pair.host.runtime.runActive) << "step " << step;
        ASSERT_NO_FATAL_FAILURE(expectGuestFollowsHost(pair, step));
    }
    EXPECT_EQ(pair.guest.scene.survival.lives, pair.host.scene.survival.lives);
    EXPECT_EQ(pair.guest.scene.survival.wave, pair.host.scene.survival.wave);
    // The mode hooks log their calls as text with the arena and the variant, here 0 and 0. One
    // entry after the first snapshot and 90 further steps shows that later snapshots of the same
    // run do not load again.
    EXPECT_EQ(std::count(pair.guest.modes.calls.begin(), pair.guest.modes.calls.end(), "loadCoopArena 0 0"), 1)
        << "the arena is built once";
}

// The first snapshot of a run loads the host's mission on the guest, once; the guest then plays
// as the guest of a co-op campaign.
TEST(CoopGuestRun, TheFirstSnapshotOfARunLoadsTheLevelOnceAndTheGuestPlaysIt) {
    SnapshotPair pair(true);
    Scene& guest = pair.guest.scene;
    // The serial of the last run taken is what tells the guest whether a snapshot starts a new
    // run, so it must match the host's after the first one.
    EXPECT_EQ(pair.guest.runtime.appliedRunSerial, pair.host.runtime.runSerial);
    EXPECT_EQ(guest.levelPath.filename(), "L111LEV.MAP");
    EXPECT_TRUE(guest.coopSessionActive);
    EXPECT_TRUE(guest.coopCampaign);
    EXPECT_EQ(guest.coopLocalRole, 1u);
    EXPECT_TRUE(guest.menu.gameInProgress);
    EXPECT_FALSE(guest.menu.menuOpen);
    EXPECT_FALSE(guest.menu.coopHost);
    EXPECT_EQ(guest.mission.briefShowing, 0);

    guest.musicState = 7;  // a load would set it to 0
    EXPECT_EQ(pair.applyChecked(pair.built()), "");
    EXPECT_EQ(guest.musicState, 7) << "the same run serial loads nothing";
}

// The program takes the mouse for play when the host's snapshot, not a menu command, closes the
// guest's menu: at the run's start and again after the host's results, never while the guest's
// own pause menu stays open, and never on the host, whose Start is its own menu command.
TEST(CoopGuestRun, TheGuestEntersPlayEachTimeTheHostsSnapshotClosesItsMenu) {
    SnapshotPair pair(false);
    int guestEntered = 0;
    int hostEntered = 0;
    // The callback checks the menu flags itself, because their order is part of the rule: the menu
    // must be closed and the game marked in progress by the time it is called, not merely
    // afterwards.
    pair.guest.runtime.enteredPlay = [&] {
        ++guestEntered;
        EXPECT_FALSE(pair.guest.scene.menu.menuOpen);
        EXPECT_TRUE(pair.guest.scene.menu.gameInProgress);
    };
    pair.host.runtime.enteredPlay = [&] { ++hostEntered; };
    Menu& menu = pair.guest.scene.menu;
    // The guest starts with its menu open. If it did not, the count of 1 after the start would
    // prove nothing about closing it.
    ASSERT_TRUE(menu.menuOpen);
    pair.startCampaign();
    EXPECT_EQ(guestEntered, 1) << "the snapshot that loaded the mission";
    pair.sendSnapshot();
    EXPECT_EQ(guestEntered, 1) << "already in play";

    // This opens the guest's own pause menu by hand, with the game still in progress. The snapshot
    // must tell it from a menu that the host opened, and leave it open.
    menu.menuOpen = true;
    menu.screen = "pause";
    pair.sendSnapshot();
    EXPECT_TRUE(menu.menuOpen);
    EXPECT_EQ(guestEntered, 1) << "the guest's own pause menu";
    // Closing the menu directly is the guest's own doing and calls nothing, so the count stays at
    // 1 and the next snapshot again meets a guest in play.
    menu.menuOpen = false;

    EXPECT_EQ(pair.apply([](HostSnapshot& s) {
        s.header.state = kCoopStateResults;
        s.header.hostScreen = "results";
    }),
              "");
    EXPECT_EQ(guestEntered, 1) << "the results open the menu";
    // An unaltered snapshot says that the host is still in play, since the results state was
    // written into the earlier packet and not into the host. That closes the results menu and
    // brings the count to 2.
    EXPECT_EQ(pair.apply([](HostSnapshot&) {}), "");
    EXPECT_FALSE(menu.menuOpen);
    EXPECT_EQ(guestEntered, 2) << "play goes on after the results";
    EXPECT_EQ(hostEntered, 0);
}

// The raised serial makes this a new run, so the guest has to find the named mission. The marker 7
// in musicState would be 0 had a load begun, and apply() checks the rest of the guest's world.
TEST(CoopGuestRun, ANewRunOfAMissionTheGuestDoesNotHaveIsRefusedBeforeAnythingLoads) {
    SnapshotPair pair(true);
    pair.guest.scene.musicState = 7;
    EXPECT_EQ(pair.apply([](HostSnapshot& s) {
        ++s.header.runSerial;
        s.header.levelCode = "999";
    }),
              "Co-op mission is not installed");
    EXPECT_EQ(pair.guest.scene.musicState, 7);
}

TEST(CoopGuestRun, AGuestThatMissedTheLevelsFirstSnapshotHasNoBaselineForTheNext) {
    SnapshotPair pair(true);
    // The packet is a delta and the run serial is one the guest already knows, so no load gives it
    // a fresh start. With the baseline gone there is nothing to apply the delta to.
    pair.guest.runtime.guestImageBaseline.clear();
    EXPECT_EQ(pair.applyChecked(pair.built()), "Missing co-op state baseline");
}

// Two packets with the same mode are refused at different points. With the old serial the change
// of mode itself is the error; with a raised serial a change is allowed, and the packet gets as
// far as the search for an arena.
TEST(CoopGuestRun, TheModeMayNotChangeInsideALevel) {
    SnapshotPair pair(true);
    EXPECT_EQ(pair.apply([](HostSnapshot& s) { s.header.mode = 1; }), "Co-op mode changed inside a level");
    // Without Survival runs in the game modes, a new Survival run finds no arena to load.
    EXPECT_EQ(pair.apply([](HostSnapshot& s) {
        ++s.header.runSerial;
        s.header.mode = 1;
    }),
              "Co-op arena is missing");
}

// A Survival run on the guest: the arena the game modes load must be the host's, and the run's
// figures follow the host's.
TEST(CoopGuestRun, ASurvivalRunTakesTheHostsArenaAndFigures) {
    SnapshotPair pair(true);
    Scene& guest = pair.guest.scene;
    std::vector<std::string> loads;
    // Stands in for the game modes' loader and notes each call as text, such as "1 queens" for
    // arena 1 with the flag set. It must leave the scene with a loaded level and an active
    // Survival run, as the guest goes on from there.
    pair.guest.modes.onLoadCoopArena = [&](std::uint32_t arena, bool queensRevenge) {
        loads.push_back(std::to_string(arena) + (queensRevenge ? " queens" : ""));
        guest.load(false);  // the arena's map is the mission's level here
        guest.survival.runActive = true;
    };
    const auto survival = [](std::uint32_t serial, const std::string& code) {
        // The inner lambda captures by value, since it is called after survival() has returned and
        // its parameters are gone.
        return [=](HostSnapshot& s) {
            s.header.runSerial = serial;
            s.header.mode = 2;
            s.header.arena = 1;
            s.header.levelCode = code;
            s.header.wave = 1;
            s.header.enemiesLeft = 5;
            s.header.lives = 1;
            s.header.startCountdown = 79;
            s.header.nextWaveCountdown = 0;
            s.header.baseScore = 1234;
        };
    };
    // One above the host's serial, so the guest sees a run it has not yet applied.
    const std::uint32_t serial = pair.host.runtime.runSerial + 1;
    // Refused after the arena loaded: the loaded arena stays, nothing of the snapshot is taken.
    HostSnapshot other = pair.snapshot(true);
    // The loader above brings in the level L111LEV.MAP, so code "112" disagrees with what was
    // loaded and "111" agrees.
    survival(serial, "112")(other);
    // refusal() is used and not apply(), because the arena has been loaded by the time the codes
    // are compared. The check for an unchanged guest would rightly fail here.
    EXPECT_EQ(refusal(pair.guest, encodeHostSnapshot(other)), "Co-op arena differs");
    EXPECT_EQ(pair.guest.runtime.runMode, 0u);
    EXPECT_NE(pair.guest.runtime.appliedRunSerial, serial);
    // The same serial works a second time because the refused packet left appliedRunSerial alone.
    // The guest still sees a new run and loads again, which is why two loads are expected below.
    // The deltas start from nothing, to suit the fresh level.
    EXPECT_EQ(pair.apply(survival(serial, "111"), true), "");
    EXPECT_EQ(loads, (std::vector<std::string>{"1 queens", "1 queens"}));
    EXPECT_EQ(pair.guest.runtime.runMode, 2u);
    // Mode 2 with arena 1 is what reached the loader as "1 queens", so the flag follows from the
    // mode and not from the arena.
    EXPECT_EQ(pair.guest.runtime.runArena, 1u);
    EXPECT_FALSE(guest.coopCampaign);
    EXPECT_EQ(guest.survival.wave, 1u);
    EXPECT_EQ(guest.survival.liveEnemies, 5u);
    EXPECT_EQ(guest.survival.lives, 1);
    EXPECT_EQ(guest.survival.startFade, 79u);
    EXPECT_EQ(guest.survival.baseScore, 1234u);

    // Back in the lobby the guest's Survival run ends and the first mission is its level again.
    EXPECT_EQ(pair.apply([](HostSnapshot& s) {
        // The level part is dropped together with the run flag, as a snapshot without a run ends
        // after its events.
        s.header.runActive = 0;
        s.level.reset();
    }),
              "");
    EXPECT_FALSE(guest.survival.runActive);
    EXPECT_EQ(guest.levelPath.filename(), "L111LEV.MAP");
    EXPECT_EQ(guest.menu.screen, "coop-lobby");
    EXPECT_TRUE(guest.menu.menuOpen);
    EXPECT_FALSE(guest.menu.gameInProgress);
}

// Every header field at its bound is taken; one more is refused with its group's message.
TEST(CoopSnapshotBounds, EveryHeaderFieldAtItsBoundIsTakenAndOneMoreRefused) {
    using Set = std::function<void(HostSnapshot&, std::int64_t)>;
    // Builds a setter from a pointer to a header field, so that one table can cover many fields.
    // The value travels as a signed 64-bit number and is narrowed here; the bounds in the table
    // and one past them fit in 32 bits.
    const auto u32 = [](std::uint32_t SnapshotHeader::*field) {
        return Set([field](HostSnapshot& s, std::int64_t v) { s.header.*field = static_cast<std::uint32_t>(v); });
    };
    const auto location = [](std::size_t player, std::uint32_t CoopPlayerLocation::*field) {
        return Set([=](HostSnapshot& s, std::int64_t v) { s.header.players[player].*field = static_cast<std::uint32_t>(v); });
    };
    const char* kSession = "Invalid co-op session state";
    const char* kSurvival = "Invalid co-op Survival state";
    const char* kAssessment = "Invalid co-op assessment";
    const char* kSummary = "Invalid co-op player summary";
    // A row gives the largest value that is taken, and the loop tries that and one more. For the
    // wave, 10 must be taken and 11 refused; for the events the number is a count, so 64 entries
    // pass and 65 do not.
    struct Case {
        const char* name;
        Set set;
        std::int64_t bound;
        const char* failure;
    } cases[] = {
        {"session state", u32(&SnapshotHeader::state), 6, kSession},
        {"guest ready", u32(&SnapshotHeader::guestReady), 1, kSession},
        {"difficulty", u32(&SnapshotHeader::difficulty), 2, kSession},
        {"mode", u32(&SnapshotHeader::mode), 2, kSurvival},
        {"arena", u32(&SnapshotHeader::arena), 2, kSurvival},
        {"wave", u32(&SnapshotHeader::wave), 10, kSurvival},
        {"enemies left", u32(&SnapshotHeader::enemiesLeft), 128, kSurvival},
        {"lives", u32(&SnapshotHeader::lives), 5, kSurvival},
        {"start countdown", u32(&SnapshotHeader::startCountdown), 100, kSurvival},
        {"next-wave countdown", u32(&SnapshotHeader::nextWaveCountdown), 3000, kSurvival},
        {"score", [](HostSnapshot& s, std::int64_t v) { s.header.score.score = v; }, 999999999, kAssessment},
        {"host row", u32(&SnapshotHeader::row), 20, kAssessment},
        {"results revealed", u32(&SnapshotHeader::resultsRevealed), 1, kAssessment},
        {"kill result", [](HostSnapshot& s, std::int64_t v) { s.header.results[0] = static_cast<std::uint32_t>(v); }, 100, kAssessment},
        {"objective result", [](HostSnapshot& s, std::int64_t v) { s.header.results[2] = static_cast<std::uint32_t>(v); }, 100, kAssessment},
        {"objectives met", u32(&SnapshotHeader::objectivesMet), 1, kAssessment},
        {"run finished", u32(&SnapshotHeader::runFinished), 1, kAssessment},
        {"start ready", u32(&SnapshotHeader::startReady), 1, kAssessment},
        {"host yaw", location(0, &CoopPlayerLocation::yaw), 4095, kSummary},
        {"guest health", location(1, &CoopPlayerLocation::health), 65535, kSummary},
        {"host armour", location(0, &CoopPlayerLocation::armour), 65535, kSummary},
        {"guest weapon", location(1, &CoopPlayerLocation::weapon), 4, kSummary},
        {"events", [](HostSnapshot& s, std::int64_t v) { s.events.assign(static_cast<std::size_t>(v), CoopEvent{41, 0, 0, 10, 20}); }, 64,
         "Invalid co-op collection"},
        {"sound event x", [](HostSnapshot& s, std::int64_t v) { s.events = {CoopEvent{41, 0, 0, static_cast<std::int32_t>(v), 0}}; },
         65536, "Invalid co-op sound event"},
        {"sound event slot", [](HostSnapshot& s, std::int64_t v) { s.events = {CoopEvent{static_cast<std::int32_t>(v), 0, 0, 0, 0}}; },
         255, "Invalid co-op sound event"},
        {"sound event player", [](HostSnapshot& s, std::int64_t v) { s.events = {CoopEvent{41, 0, static_cast<std::int32_t>(v), 0, 0}}; },
         1, "Invalid co-op sound event"},
    };
    // No run is started, so these packets have no level part and the refusals come from the header
    // and the events.
    SnapshotPair pair(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each call starts from the host's own snapshot again, so the bound of one field is not
        // mixed with that of another. The order matters little, because a refused packet leaves
        // the guest as it was.
        EXPECT_EQ(pair.apply([&](HostSnapshot& s) { c.set(s, c.bound); }), "");
        EXPECT_EQ(pair.apply([&](HostSnapshot& s) { c.set(s, c.bound + 1); }), c.failure);
    }
    // The few that are wrong below their range too.
    EXPECT_EQ(pair.apply([](HostSnapshot& s) { s.header.score.score = -1; }), kAssessment);
    EXPECT_EQ(pair.apply([](HostSnapshot& s) { s.events = {CoopEvent{41, 0, 0, 0, -65537}}; }), "Invalid co-op sound event");
    // The run flag is not in the table, as its value also decides whether a level part is
    // expected.
    EXPECT_EQ(pair.apply([](HostSnapshot& s) { s.header.runActive = 2; }), kSession);
    EXPECT_EQ(pair.apply([](HostSnapshot& s) { s.header.hostScreen = "coop-scores"; }), "");
    EXPECT_EQ(pair.apply([](HostSnapshot& s) { s.header.hostScreen = "options"; }), "Invalid host menu");
}

// The reader must use up the packet exactly. For a packet of n bytes the test sends n, then n + 1
// with a zero added, then n - 1.
TEST(CoopSnapshotBounds, ASnapshotWithoutARunEndsAfterItsEvents) {
    SnapshotPair pair(false);
    CoopPacket packet = pair.built();
    EXPECT_EQ(pair.applyChecked(packet), "");
    packet.push_back(0);
    EXPECT_EQ(pair.applyChecked(packet), "Unexpected co-op packet data");
    // Two bytes go: the one added above and the last real one.
    packet.resize(packet.size() - 2);
    EXPECT_EQ(pair.applyChecked(packet), "Truncated co-op packet");
}

// The level part's own bounds, each at its bound and one past it.
TEST(CoopSnapshotBounds, EveryViewFieldAtItsBoundIsTakenAndOneMoreRefused) {
    using Set = std::function<void(SnapshotLevel&, std::int64_t)>;
    // The same kind of setter as for the header, but for fields of the level part.
    const auto u32 = [](std::uint32_t SnapshotLevel::*field) {
        return Set([field](SnapshotLevel& l, std::int64_t v) { l.*field = static_cast<std::uint32_t>(v); });
    };
    struct Case {
        const char* name;
        Set set;
        // Both values are given here, because "one past" is not always one more: the lower pitch
        // goes from -910 to -911, and the lighting bank from 0 to 3. For the door's openness they
        // merely select 1.0 or 1.0001.
        std::int64_t bound, beyond;
        const char* failure;
    } cases[] = {
        {"alarm countdown", u32(&SnapshotLevel::alarm), 18000, 18001, "Invalid co-op view state"},
        {"exit fade step", u32(&SnapshotLevel::exitFadeStep), 25, 26, "Invalid co-op view state"},
        {"muzzle flash", u32(&SnapshotLevel::muzzleFlash), 10, 11, "Invalid co-op view state"},
        {"message frames", u32(&SnapshotLevel::messageFrames), 3000, 3001, "Invalid co-op view state"},
        {"yaw", u32(&SnapshotLevel::yaw), 4095, 4096, "Invalid co-op view state"},
        {"pitch up", [](SnapshotLevel& l, std::int64_t v) { l.pitch = static_cast<std::int32_t>(v); }, 910, 911,
         "Invalid co-op view state"},
        {"pitch down", [](SnapshotLevel& l, std::int64_t v) { l.pitch = static_cast<std::int32_t>(v); }, -910, -911,
         "Invalid co-op view state"},
        {"pickup messages",
         [](SnapshotLevel& l, std::int64_t v) { l.pickupMessages.assign(static_cast<std::size_t>(v), {L"Medikit", 7, 3}); },
         4, 5, "Invalid co-op pickup queue"},
        {"door openness", [](SnapshotLevel& l, std::int64_t v) { l.doors.at(0).openness = v == 0 ? 1.0f : 1.0001f; }, 0, 1,
         "Invalid co-op door animation"},
        {"door opening", [](SnapshotLevel& l, std::int64_t v) { l.doors.at(0).opening = static_cast<std::uint32_t>(v); }, 1, 2,
         "Invalid co-op door animation"},
        {"lighting bank", u32(&SnapshotLevel::lightingBank), 0, 3, "Invalid co-op lighting bank"},
    };
    // A campaign must be running, since each case dereferences `s.level`.
    SnapshotPair pair(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pair.apply([&](HostSnapshot& s) { c.set(*s.level, c.bound); }), "");
        EXPECT_EQ(pair.apply([&](HostSnapshot& s) { c.set(*s.level, c.beyond); }), c.failure);
    }
    // Every ordered comparison with NaN is false, so a check written as "below 0 or above 1" would
    // let it through. It needs a case of its own.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(pair.apply([&](HostSnapshot& s) { s.level->doors.at(0).previousOpenness = nan; }), "Invalid co-op door animation");
    // The table covers the upper end of the openness alone; this is the lower one.
    EXPECT_EQ(pair.apply([&](HostSnapshot& s) { s.level->doors.at(0).openness = -0.0001f; }), "Invalid co-op door animation");
}

// What the guest's level must agree with: a snapshot of another level is refused whole.
TEST(CoopSnapshotRefusal, ASnapshotThatDoesNotFitTheGuestsLevelChangesNothing) {
    SnapshotPair pair(true);
    // Declared outside the cases so that the bytes given to imageDelta are still there when the
    // snapshot is encoded, after the lambda has returned.
    std::vector<std::uint8_t> damaged;
    // The positions are made from the level's own offsets. With x at -offsetX - 1 the sum is -1,
    // just off the near edge; with z at 16 * 512 - offsetZ it is 8192, the first value past 16
    // cells of 512. Cell 256 is likewise the first past a 16 by 16 grid, whose last is 255.
    struct Case {
        const char* name;
        std::function<void(SnapshotLevel&)> change;
        const char* failure;
    } cases[] = {
        {"one door short", [](SnapshotLevel& l) { l.doors.pop_back(); }, "Co-op door catalogue differs"},
        {"a lift more", [](SnapshotLevel& l) { l.lifts.emplace_back(); }, "Co-op lift catalogue differs"},
        {"an object more", [](SnapshotLevel& l) { l.objectFlags.push_back(0); }, "Co-op object catalogue differs"},
        {"an object flag of 2", [](SnapshotLevel& l) { l.objectFlags.at(0) = 2; }, "Invalid co-op object flag"},
        {"a pickup message that outlived its hold",
         [](SnapshotLevel& l) { l.pickupMessages = {{L"Medikit", 7, 48}}; }, "Invalid co-op pickup message age"},
        {"the player off the grid", [](SnapshotLevel& l) { l.player.x = static_cast<std::int16_t>(-l.player.offsetX - 1); },
         "Invalid co-op player location"},
        {"the player past the grid's far edge",
         [](SnapshotLevel& l) { l.player.z = static_cast<std::int16_t>(16 * 512 - l.player.offsetZ); },
         "Invalid co-op player location"},
        {"a cell past the grid", [](SnapshotLevel& l) { l.player.cellIndex = 16 * 16; }, "Invalid co-op level state"},
        {"another grid origin", [](SnapshotLevel& l) { l.player.offsetX = static_cast<std::uint16_t>(l.player.offsetX + 1); },
         "Invalid co-op level state"},
        {"a weapon the guest does not own", [](SnapshotLevel& l) { l.hud.weapon = 3; },
         "Co-op HUD state names a weapon this player does not own"},
        {"a damaged image delta",
         [&](SnapshotLevel& l) {
             damaged.assign(l.imageDelta.begin(), l.imageDelta.end());
             // The delta's first byte is its reset mark, and 2 is refused before any of the delta
             // is used. The rest stays intact, so that byte is the single fault.
             damaged[0] = 2;
             l.imageDelta = damaged;
         },
         "Invalid co-op delta reset"},
        {"an image delta cut short",
         [&](SnapshotLevel& l) {
             // The last four bytes are left out, so the delta starts well and runs out later. The
             // guest must not have written the good part into its image by then.
             damaged.assign(l.imageDelta.begin(), l.imageDelta.end() - 4);
             l.imageDelta = damaged;
         },
         "Truncated co-op packet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pair.apply([&](HostSnapshot& s) { c.change(*s.level); }), c.failure);
    }
    // The host's baselines have not moved through all these cases, so this delta still fits what
    // the guest holds. It would fail if a refused packet had changed the guest's baseline.
    EXPECT_EQ(pair.applyChecked(pair.built()), "") << "the guest takes the host's own snapshot after all that";
}

// What the image a snapshot brings must hold before the guest takes it.
TEST(CoopSnapshotRefusal, AnImageWithBrokenListsOrAnotherGridIsRefusedWhole) {
    using P = original::ProjectileRecordLayout;
    // The addresses of records 0 and 1 of the projectile pool, used to link them by hand.
    constexpr std::uint32_t kFirst = layout::kProjectilePool;
    constexpr std::uint32_t kSecond = layout::kProjectilePool + P::kSize;
    // Gives a projectile record the pointers that belong to its place in the pool: vectors are 8
    // bytes each, so record 1 must point 8 bytes into both tables. Cases about the links call this
    // first, so that the vectors are not what is refused.
    const auto vectors = [](original::PlayerControlMemory mem, std::uint32_t index) {
        const std::uint32_t record = layout::kProjectilePool + index * P::kSize;
        mem.write32(record + P::kPosition, layout::kProjectilePositions + 8 * index);
        mem.write32(record + P::kVelocity, layout::kProjectileVelocities + 8 * index);
    };
    // The changes are made to the host's image before encoding, so the delta itself is well formed
    // and it is the resulting image that is wrong. A head at record 128 is the first address past
    // the pool, and one at record 0 plus 4 lies within the pool but on no record's start.
    struct Case {
        const char* name;
        std::function<void(original::PlayerControlMemory)> change;
        const char* failure;
    } cases[] = {
        {"the grid table moved",
         [](original::PlayerControlMemory mem) { mem.write32(layout::kGridCellTable, mem.read32(layout::kGridCellTable) + 16); },
         "Invalid co-op level state"},
        {"another grid width", [](original::PlayerControlMemory mem) { mem.write16(layout::kGridWidth, 17); },
         "Invalid co-op level state"},
        {"a projectile list that loops back",
         [&](original::PlayerControlMemory mem) {
             vectors(mem, 0);
             vectors(mem, 1);
             // The head leads to record 0, that to record 1, and that back to record 0. Both
             // addresses are valid, so the repeat alone gives the list away, and a walk that did
             // not look for it would not end.
             mem.write32(layout::kProjectileActiveHead, kFirst);
             mem.write32(kFirst + P::kNext, kSecond);
             mem.write32(kSecond + P::kNext, kFirst);
         },
         "Invalid co-op projectile chain"},
        {"a projectile outside the pool",
         [](original::PlayerControlMemory mem) { mem.write32(layout::kProjectileActiveHead, kFirst + 128 * P::kSize); },
         "Invalid co-op projectile chain"},
        {"a projectile between two records",
         [](original::PlayerControlMemory mem) { mem.write32(layout::kProjectileActiveHead, kFirst + 4); },
         "Invalid co-op projectile chain"},
        {"a projectile with another record's vectors",
         [&](original::PlayerControlMemory mem) {
             vectors(mem, 1);
             // The position points at record 1's vector while the velocity is record 0's own, so
             // one wrong pointer of the two is enough for a refusal.
             mem.write32(kFirst + P::kPosition, layout::kProjectilePositions + 8);
             mem.write32(kFirst + P::kVelocity, layout::kProjectileVelocities);
             mem.write32(layout::kProjectileActiveHead, kFirst);
             // The list ends after this record, which makes the chain itself valid and leaves the
             // vector as the fault.
             mem.write32(kFirst + P::kNext, 0);
         },
         "Invalid co-op projectile vector"},
        {"an enemy between two records",
         [](original::PlayerControlMemory mem) { mem.write32(layout::kEnemyActiveHead, layout::kEnemyPool + 1); },
         "Invalid co-op object chain"},
        {"an enemy list that loops back",
         [](original::PlayerControlMemory mem) {
             mem.write32(layout::kEnemyActiveHead, layout::kEnemyPool);
             // The shortest loop: the first enemy record is its own successor.
             mem.write32(layout::kEnemyPool + original::EnemyRecordLayout::kNext, layout::kEnemyPool);
         },
         "Invalid co-op object chain"},
    };
    // One pair serves all the cases. applyWithHostImage() puts the host's image back after each,
    // and a refusal leaves the guest as it was.
    SnapshotPair pair(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pair.applyWithHostImage(c.change), c.failure);
    }
    EXPECT_EQ(pair.applyChecked(pair.built()), "");
}

// The record lists a guest walks in a snapshot's image: 128 records at most, each once, each a
// whole record of its pool.
TEST(CoopObjectChain, AListIsTakenWhenEveryRecordIsAWholeRecordOfItsPoolAndComesOnce) {
    // A made-up pool, as the check takes its addresses and sizes as arguments. With a stride of
    // 48, record 127 starts at 0x3017D0 and record 128 at 0x301800, the first address past the
    // pool.
    constexpr std::uint32_t kHead = 0x200000, kBase = 0x300000, kStride = 48, kNext = 40;
    const auto record = [](std::uint32_t index) { return kBase + index * kStride; };
    struct Case {
        const char* name;
        std::vector<std::uint32_t> list;  // addresses in list order; the last one's next is 0
        bool taken;
    } cases[] = {
        {"an empty list", {}, true},
        {"records 0 and 127", {record(0), record(127)}, true},
        {"record 128", {record(128)}, false},
        {"below the pool", {kBase - kStride}, false},
        {"inside a record", {record(2) + 4}, false},
        {"a record twice", {record(3), record(5), record(3)}, false},
    };
    for (const Case& c : cases) {
        // A new image for each case, so that links written for one list cannot lengthen the next.
        // The last record's link is not written and has to read as 0.
        original::MappedGameData image;
        const original::PlayerControlMemory mem = image.view();
        // A head of 0 is the empty list.
        mem.write32(kHead, c.list.empty() ? 0 : c.list.front());
        // The list's links, as far as the addresses lie inside the image.
        for (std::size_t i = 0; i + 1 < c.list.size(); ++i) mem.write32(c.list[i] + kNext, c.list[i + 1]);
        const std::string error = [&] {
            try {
                checkCoopObjectChain(mem, kHead, kBase, kStride, kNext);
            } catch (const std::exception& e) {
                return std::string(e.what());
            }
            return std::string();
        }();
        EXPECT_EQ(error, c.taken ? "" : "Invalid co-op object chain") << c.name;
    }
    // All 128 records on one list pass; a link out of the image is the accessors' error.
    original::MappedGameData image;
    const original::PlayerControlMemory mem = image.view();
    mem.write32(kHead, record(0));
    // Writes 127 links, from record 0 to record 126. Record 127 keeps its 0 and ends the list, so
    // the limit of 128 is reached but not passed.
    for (std::uint32_t i = 0; i + 1 < 128; ++i) mem.write32(record(i) + kNext, record(i + 1));
    EXPECT_NO_THROW(checkCoopObjectChain(mem, kHead, kBase, kStride, kNext));
    // The record starts 8 bytes before the image's end and its link lies at +40, which is 32 bytes
    // past the end. The same address is passed as the pool's base, so it counts as record 0 and
    // the pool check lets it through to the read.
    constexpr std::uint32_t kLastBytes = original::kMappedImageSize - 8;
    mem.write32(kHead, kLastBytes);
    EXPECT_THROW(checkCoopObjectChain(mem, kHead, kLastBytes, kStride, kNext), std::out_of_range);
}

// A guest on its feet in play keeps its own view; down, or outside play, it takes the host's.
TEST(CoopSnapshotView, TheGuestKeepsItsOwnViewWhileItPlaysOnItsFeet) {
    SnapshotPair pair(true);
    Scene& guest = pair.guest.scene;
    const auto sendView = [](HostSnapshot& s) {
        s.level->yaw = 1000;
        s.level->pitch = -300;
    };
    // These values differ from those in sendView, so it is plain which view the guest ended up
    // with.
    guest.playerYaw = 2222;
    guest.playerPitch = 111;
    // The first half needs a guest that counts as present; otherwise the snapshot's view would be
    // taken at once.
    ASSERT_TRUE(guest.coopPlayers[1].present());
    EXPECT_EQ(pair.apply(sendView), "");
    EXPECT_EQ(guest.playerYaw, 2222);
    EXPECT_EQ(guest.playerPitch, 111);

    // The guest's own copy is set to 0 and the host's figure is left alone, so the choice rests on
    // what the guest held before this snapshot.
    guest.coopPlayers[1].health = 0;
    EXPECT_EQ(pair.apply(sendView), "");
    EXPECT_EQ(guest.playerYaw, 1000);
    EXPECT_EQ(guest.playerPitch, -300);
}

// The guest hears what the host queued for it: its own weapon on the exclusive channel, the
// world's sounds where they are, its own tracker, and nothing of the host's tracker.
TEST(CoopSnapshotEvents, TheQueuedSoundsPlayOnTheGuestAsTheyWereMade) {
    SnapshotPair pair(true);
    std::vector<KelvarinAudio::ReplayCue> cues;
    // Copies each cue in the order it is played, so the comparison below checks the order as well.
    pair.guest.scene.audio->cueHook = [&](const KelvarinAudio::ReplayCue& cue) { cues.push_back(cue); };
    using Cue = KelvarinAudio::ReplayCue;
    // Six events go in and five cues come out. Event 11 has its second value set and belongs to
    // player 1, the guest, so it plays on the exclusive channel and its place 5, 6 is dropped.
    // Event 33 has the same flag but is player 0's, so it is heard at 100, -200. Event 22 is the
    // one left silent.
    EXPECT_EQ(pair.apply([](HostSnapshot& s) {
        s.events = {{11, 1, 1, 5, 6}, {33, 1, 0, 100, -200}, {41, 0, 0, 65536, -65536},
                    {21, 0, 1, 0, 0},  {22, 0, 0, 0, 0},     {75, 0, 0, 7, 8}};
    }),
              "");
    EXPECT_EQ(cues, (std::vector<Cue>{{Cue::kExclusive, 11, 1.0f, 0.0f},
                                      {Cue::kPositioned, 33, 100.0f, -200.0f},
                                      {Cue::kPositioned, 41, 65536.0f, -65536.0f},
                                      {Cue::kSound, 21, 1.0f, 0.0f},
                                      {Cue::kPositioned, 75, 7.0f, 8.0f}}));
}

// The results follow the host's screens; the guest's menu follows the host's.
TEST(CoopSnapshotResults, TheGuestShowsTheHostsResultScreen) {
    SnapshotPair pair(true);
    Menu& menu = pair.guest.scene.menu;
    // The state and the screen are set together, as the state opens the guest's menu and the
    // host's screen names what it shows.
    EXPECT_EQ(pair.apply([](HostSnapshot& s) {
        s.header.state = kCoopStateResults;
        s.header.hostScreen = "results";
        s.header.row = 2;
        s.header.results = {50, 0, 100};
        s.header.objectivesMet = 1;
    }),
              "");
    EXPECT_TRUE(menu.menuOpen);
    EXPECT_EQ(menu.screen, "results");
    EXPECT_EQ(menu.selectedRow, 2u);
    EXPECT_EQ(menu.results, (std::array<std::uint32_t, 3>{50, 0, 100}));
    // The menu and the scene each hold this flag, and one objectivesMet value must set both.
    EXPECT_TRUE(menu.missionPassed);
    EXPECT_TRUE(pair.guest.scene.missionPassed);

    // The screen is not set here, so it is the host's own, which is empty during play. The guest
    // then falls back to its own screen for the final state.
    EXPECT_EQ(pair.apply([](HostSnapshot& s) {
        s.header.state = kCoopStateFinal;
        s.header.runFinished = 1;
    }),
              "");
    EXPECT_EQ(menu.screen, "coop-results") << "an empty host screen";
    EXPECT_TRUE(menu.coopCampaignOver);

    // The unaltered snapshot carries the host's state of play and so takes the guest out of the
    // final results, though the host itself was never in them.
    EXPECT_EQ(pair.apply([](HostSnapshot&) {}), "");
    EXPECT_FALSE(menu.menuOpen) << "play goes on";
}

}  // namespace
}  // namespace morvath::coop
