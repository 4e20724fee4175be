// The host snapshot's bytes: writing its fields in order, and reading them back with every bound
// that needs nothing of the guest's world. What the guest's world must agree with (its doors,
// lifts, objects, lights, image and weapons) is checked where the snapshot is applied.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "coop/codec/state_delta.h"
#include "coop/codec/world_records.h"
#include "coop/runtime/host_snapshot.h"
#include "enemies/weapons/kelvarin_weapons.h"

namespace morvath::coop {

namespace {

namespace bound = snapshot_bound;

// A failed bound leaves by exception, so readHostSnapshot's half-filled result is dropped and its
// caller never sees part of a snapshot.
[[noreturn]] void fail(const char* message) { throw std::runtime_error(message); }

// The order and width of these writes are the format: readHeader takes the fields back by position
// and type alone. A field added, moved or widened here needs the same change there, or all that
// follows it is misread.
void writeHeader(CoopPacket& packet, const SnapshotHeader& h) {
    writeCoop(packet, h.runSerial);
    writeCoop(packet, h.state);
    writeCoop(packet, h.runActive);
    writeCoop(packet, h.guestReady);
    writeCoop(packet, h.difficulty);
    writeCoop(packet, h.acknowledgedInputTick);
    writeCoop(packet, h.score);
    // No count goes ahead of the players, nor of the results below: both sides loop over the same
    // fixed arrays, so the array sizes are part of the format.
    for (const CoopPlayerLocation& where : h.players) writeCoop(packet, where);
    writeCoop(packet, h.mode);
    writeCoop(packet, h.arena);
    writeCoop(packet, h.wave);
    writeCoop(packet, h.enemiesLeft);
    writeCoop(packet, h.lives);
    writeCoop(packet, h.startCountdown);
    writeCoop(packet, h.nextWaveCountdown);
    writeCoop(packet, h.baseScore);
    writeCoopText(packet, h.levelCode);
    writeCoopText(packet, h.hostScreen);
    writeCoop(packet, h.row);
    writeCoop(packet, h.resultsRevealed);
    for (const std::uint32_t result : h.results) writeCoop(packet, result);
    writeCoop(packet, h.objectivesMet);
    writeCoop(packet, h.runFinished);
    writeCoop(packet, h.startReady);
}

// Writes all of the level but its two deltas, which encodeHostSnapshot appends straight after the
// reserved words. readLevel expects them there, so a new field belongs before the end of this
// function, never after the deltas.
void writeLevel(CoopPacket& packet, const SnapshotLevel& l) {
    writeCoop(packet, PlayerStateRecord{l.player});
    writeCoopBytes(packet, l.hud.encode());
    for (const std::uint32_t word : l.overlay) writeCoop(packet, word);
    writeCoop(packet, l.tickCounter);
    writeCoop(packet, l.alarm);
    writeCoop(packet, l.exitFadeStep);
    writeCoop(packet, l.muzzleFlash);
    writeCoopWideText(packet, l.message);
    writeCoop(packet, l.messageFrames);
    writeCoop(packet, l.yaw);
    writeCoop(packet, l.pitch);
    writeCoop(packet, static_cast<std::uint32_t>(l.pickupMessages.size()));
    for (const PickupMessage& m : l.pickupMessages) {
        writeCoopWideText(packet, m.text);
        writeCoop(packet, m.hold);
        writeCoop(packet, m.age);
    }
    writeCoop(packet, static_cast<std::uint32_t>(l.doors.size()));
    // Each door is two floats and three 32-bit words, 20 bytes in all. readLevel multiplies the
    // count by that size, so a change to this loop must change kDoorBytes too.
    for (const SnapshotDoor& d : l.doors) {
        writeCoop(packet, d.openness);
        writeCoop(packet, d.previousOpenness);
        writeCoop(packet, d.entryByte4);
        writeCoop(packet, d.holdCounter);
        writeCoop(packet, d.opening);
    }
    writeCoop(packet, static_cast<std::uint32_t>(l.lifts.size()));
    for (const LiftRecord& lift : l.lifts) writeCoop(packet, LiftRecordWire{lift});
    writeCoopArray<std::uint8_t>(packet, l.objectFlags);
    writeCoopArray<ExplosionRecord>(packet, l.explosions);
    writeCoopArray<std::uint32_t>(packet, l.textureFrames);
    writeCoop(packet, l.lightingBank);
    for (const std::uint32_t word : l.reserved) writeCoop(packet, word);
}

// Compares content, not pointers, and the whole name must match: a different case or an extra
// character fails.
bool isHostScreen(const std::string& screen) {
    return std::any_of(kHostScreens.begin(), kHostScreens.end(), [&](const char* s) { return screen == s; });
}

void readHeader(CoopPacketReader& reader, SnapshotHeader& h) {
    h.runSerial = reader.read<std::uint32_t>();
    h.state = reader.read<std::uint32_t>();
    h.runActive = reader.read<std::uint32_t>();
    h.guestReady = reader.read<std::uint32_t>();
    h.difficulty = reader.read<std::uint32_t>();
    // These four are checked before the rest of the header is read, so a bad one is reported as
    // such even when the packet is cut off later. runActive matters most: it decides whether a
    // level is read at all.
    if (h.guestReady > 1 || h.runActive > 1 || h.state > bound::kSessionState || h.difficulty > bound::kDifficulty) {
        fail("Invalid co-op session state");
    }
    h.acknowledgedInputTick = reader.read<std::int32_t>();
    h.score = reader.read<CoopScore>();
    for (CoopPlayerLocation& where : h.players) where = reader.read<CoopPlayerLocation>();
    h.mode = reader.read<std::uint32_t>();
    h.arena = reader.read<std::uint32_t>();
    h.wave = reader.read<std::uint32_t>();
    h.enemiesLeft = reader.read<std::uint32_t>();
    h.lives = reader.read<std::uint32_t>();
    h.startCountdown = reader.read<std::uint32_t>();
    h.nextWaveCountdown = reader.read<std::uint32_t>();
    h.baseScore = reader.read<std::int64_t>();
    h.levelCode = readCoopText(reader);
    h.hostScreen = readCoopText(reader);
    h.row = reader.read<std::uint32_t>();
    h.resultsRevealed = reader.read<std::uint32_t>();
    for (std::uint32_t& result : h.results) result = reader.read<std::uint32_t>();
    h.objectivesMet = reader.read<std::uint32_t>();
    h.runFinished = reader.read<std::uint32_t>();
    h.startReady = reader.read<std::uint32_t>();
}

// The header's groups, checked once the events are read.
void checkHeader(const SnapshotHeader& h) {
    // The values were read as unsigned, so one upper bound is enough: a -1 written by the peer
    // would arrive as 4294967295. Each limit itself is still allowed.
    if (h.mode > bound::kMode || h.arena > bound::kArena || h.wave > bound::kWave ||
        h.enemiesLeft > bound::kEnemiesLeft || h.lives > bound::kLives || h.startCountdown > bound::kStartCountdown ||
        h.nextWaveCountdown > bound::kNextWaveCountdown) {
        fail("Invalid co-op Survival state");
    }
    // The score compares as unsigned, so a negative one is as wrong as one too large.
    if (static_cast<std::uint64_t>(h.score.score) >= bound::kScoreLimit || h.row > bound::kRow ||
        h.resultsRevealed > 1 || h.objectivesMet > 1 || h.runFinished > 1 || h.startReady > 1 ||
        std::any_of(h.results.begin(), h.results.end(), [](std::uint32_t r) { return r > bound::kResult; })) {
        fail("Invalid co-op assessment");
    }
    if (!isHostScreen(h.hostScreen)) fail("Invalid host menu");
    // Both summaries are checked whether or not a run is active, as the header carries them in
    // either case.
    for (const CoopPlayerLocation& where : h.players) {
        if (where.yaw > bound::kYaw || where.health > bound::kHealth || where.armour > bound::kArmour ||
            where.weapon > bound::kWeapon) {
            fail("Invalid co-op player summary");
        }
    }
}

// Both ends are included, so 0.0 and 1.0 pass. NaN and the infinities are refused, which keeps
// them out of any later arithmetic on the door.
bool validOpenness(float value) { return std::isfinite(value) && value >= 0.0f && value <= 1.0f; }

// Mirrors writeLevel field by field and then takes the two deltas. Bounds are tested between the
// reads, so a bad group stops the read before the lists after it are taken.
void readLevel(CoopPacketReader& reader, SnapshotLevel& l) {
    l.player = reader.read<PlayerStateRecord>().state;
    // The HUD state has no length ahead of it. Exactly kSize bytes are taken, so encode must yield
    // that many or every later field shifts.
    l.hud = CoopWeaponHudState::decode(reader.take(CoopWeaponHudState::kSize));
    for (std::uint32_t& word : l.overlay) word = reader.read<std::uint32_t>();
    l.tickCounter = reader.read<std::uint32_t>();
    l.alarm = reader.read<std::uint32_t>();
    l.exitFadeStep = reader.read<std::uint32_t>();
    l.muzzleFlash = reader.read<std::uint32_t>();
    l.message = readCoopWideText(reader);
    l.messageFrames = reader.read<std::uint32_t>();
    l.yaw = reader.read<std::uint32_t>();
    l.pitch = reader.read<std::int32_t>();
    const auto messages = reader.read<std::uint32_t>();
    // The count is bounded before resize, so a wrong one fails here instead of claiming memory for
    // up to four billion messages.
    if (messages > bound::kPickupMessages) fail("Invalid co-op pickup queue");
    l.pickupMessages.resize(messages);
    for (PickupMessage& m : l.pickupMessages) {
        m.text = readCoopWideText(reader);
        m.hold = reader.read<std::uint32_t>();
        m.age = reader.read<std::uint32_t>();
    }
    // Pitch is signed and needs a limit on both sides; the other values are unsigned and need only
    // the upper one.
    if (l.alarm > bound::kAlarm || l.exitFadeStep > bound::kExitFadeStep || l.muzzleFlash > bound::kMuzzleFlash ||
        l.messageFrames > bound::kMessageFrames || l.yaw > bound::kYaw || l.pitch < -bound::kPitch ||
        l.pitch > bound::kPitch) {
        fail("Invalid co-op view state");
    }

    // Every door's bytes must be there before any is kept: a count is the peer's word.
    constexpr std::uint64_t kDoorBytes = 20;
    const auto doors = reader.read<std::uint32_t>();
    // The product is 64-bit, so it cannot wrap: 3 doors need 60 bytes, and a count of 4294967295
    // needs 85899345900, which no packet holds. In 32 bits a large count could wrap to a small
    // need and pass.
    if (reader.remaining() < doors * kDoorBytes) fail("Truncated co-op packet");
    l.doors.resize(doors);
    for (SnapshotDoor& d : l.doors) {
        d.openness = reader.read<float>();
        d.previousOpenness = reader.read<float>();
        d.entryByte4 = reader.read<std::uint32_t>();
        d.holdCounter = reader.read<std::uint32_t>();
        d.opening = reader.read<std::uint32_t>();
        if (!validOpenness(d.openness) || !validOpenness(d.previousOpenness) || d.opening > 1) {
            fail("Invalid co-op door animation");
        }
    }

    const std::vector<LiftRecordWire> lifts = readCoopArray<LiftRecordWire>(reader, bound::kLifts);
    l.lifts.resize(lifts.size());
    // The wire type only wraps a LiftRecord, so each one is unwrapped into the plain list that the
    // level keeps.
    std::transform(lifts.begin(), lifts.end(), l.lifts.begin(), [](const LiftRecordWire& w) { return w.lift; });
    l.objectFlags = readCoopArray<std::uint8_t>(reader, bound::kObjectFlags);
    l.explosions = readCoopArray<ExplosionRecord>(reader, bound::kExplosions);
    l.textureFrames = readCoopArray<std::uint32_t>(reader, bound::kTextureFrames);
    l.lightingBank = reader.read<std::uint32_t>();
    // The reserved words carry no bound here, but they must still be consumed: the deltas start
    // right behind them.
    for (std::uint32_t& word : l.reserved) word = reader.read<std::uint32_t>();
    if (l.lightingBank > bound::kLightingBank) fail("Invalid co-op lighting bank");
    // Light comes before image, as encodeHostSnapshot appends them. Nothing marks the border
    // between the two, so takeStateDelta must stop exactly at the end of the first for the second
    // to start right.
    l.lightDelta = takeStateDelta(reader);
    l.imageDelta = takeStateDelta(reader);
}

// Widened to 64 bits before abs, because the lowest 32-bit value has no positive counterpart:
// -2147483648 becomes 2147483648 here and is found too far. A distance of exactly kSoundReach
// passes.
bool beyondReach(std::int32_t v) { return std::abs(std::int64_t{v}) > bound::kSoundReach; }

}  // namespace

// Tells which events are exempt from the place and player checks in readHostSnapshot. Sound 101 is
// exempt in modes other than 0 but not in mode 0, while the two tracker sounds are exempt in every
// mode.
bool isUnpositionedEvent(const CoopEvent& event, std::uint32_t runMode) {
    constexpr std::int32_t kDirovRavoderHiss = 101;
    // Any nonzero value counts as a weapon sound here, even one that is not a valid flag. A value
    // of 2 is therefore not exempt and goes on to the check that refuses it.
    if (event.weaponSound != 0) return false;
    if (runMode != 0 && (event.sound == kDirovRavoderHiss || event.sound == kSurvivalStartSound)) return true;
    return event.sound == KelvarinWeapons::kTrackerClickSound || event.sound == KelvarinWeapons::kTrackerPingSound;
}

// No flag of its own says whether a level follows; the reader goes by the header's runActive. The
// caller must therefore set the level exactly when runActive is 1, or the packet is refused or
// misread.
void writeSnapshotFields(CoopPacket& packet, const HostSnapshot& snapshot) {
    writeHeader(packet, snapshot.header);
    writeCoopArray<CoopEvent>(packet, snapshot.events);
    if (snapshot.level) writeLevel(packet, *snapshot.level);
}

CoopPacket encodeHostSnapshot(const HostSnapshot& snapshot) {
    CoopPacket packet;
    writeSnapshotFields(packet, snapshot);
    if (snapshot.level) {
        writeCoopBytes(packet, snapshot.level->lightDelta);
        writeCoopBytes(packet, snapshot.level->imageDelta);
    }
    return packet;
}

// Reads in the order the writer used, then checks the events last, because the mode that decides
// which of them have a place must itself have passed checkHeader.
HostSnapshot readHostSnapshot(std::span<const std::uint8_t> payload) {
    CoopPacketReader reader(payload);
    HostSnapshot s;
    readHeader(reader, s.header);
    s.events = readCoopArray<CoopEvent>(reader, kMaxCoopEvents);
    checkHeader(s.header);
    // The level is created only for an active run, so in the result an empty level and a runActive
    // of 0 go together.
    if (s.header.runActive != 0) readLevel(reader, s.level.emplace());

    // The guest plays the events under the mode the snapshot leaves it in.
    const std::uint32_t runMode = s.header.runActive != 0 ? s.header.mode : 0;
    for (const CoopEvent& e : s.events) {
        if (isUnpositionedEvent(e, runMode)) continue;
        // The casts turn a negative number into a huge one, so one comparison refuses both ends:
        // player -1 becomes 4294967295 and fails, and only 0 and 1 pass.
        if (static_cast<std::uint32_t>(e.sound) > bound::kSoundSlot || e.weaponSound > 1 ||
            static_cast<std::uint32_t>(e.player) > 1 || beyondReach(e.x) || beyondReach(e.z)) {
            fail("Invalid co-op sound event");
        }
    }
    // Leftover bytes are an error too. This catches a packet whose level was written although
    // runActive is 0.
    reader.requireEnd();
    return s;
}

}  // namespace morvath::coop
