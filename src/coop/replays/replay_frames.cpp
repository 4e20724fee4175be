/*
 * Turns a replay's header and step snapshots into packet bytes and back. Writer and reader are two
 * hand-kept lists of the same fields in the same order, with no tags between them, so a field
 * added, moved or resized in one must change alike in the other. The reading side bounds its
 * counts and demands that doors, lifts and lights be as many as the loaded level has. A failed
 * check throws and leaves the step partly filled, so a step may be used only once readReplayStep
 * has returned.
 */
#include "coop/replays/replay_frames.h"

#include <cmath>
#include <stdexcept>

#include "coop/codec/world_records.h"

namespace morvath::coop {

namespace {

// Both ends are valid: -1024 and 1024 pass, 1025 throws.
constexpr std::int32_t kPitchLimit = 1024;
// A full turn is 4096 units, so 4095 is the last yaw before it wraps to 0.
constexpr std::uint32_t kLastYaw = 4095;
constexpr std::uint32_t kLastLocalPlayer = 1;

// Texts travel as UTF-16 units; the game's texts are characters of the basic plane.
void writeUnits(CoopPacket& packet, std::wstring_view text) {
    writeCoop(packet, static_cast<std::uint32_t>(text.size()));
    // Each character must fit 16 bits, since the cast keeps only the low half of a wider wchar_t.
    for (const wchar_t c : text) writeCoop(packet, static_cast<std::uint16_t>(c));
}

// Widens each unit to one wchar_t without joining surrogate pairs, so the text gets as many
// characters as the packet held units. The maximum counts units, not bytes.
void readUnits(CoopPacketReader& reader, std::uint32_t maximum, std::wstring& text) {
    const std::vector<std::uint16_t> units = readCoopArray<std::uint16_t>(reader, maximum);
    text.assign(units.begin(), units.end());
}

// Takes the element type from the list it fills, so a call in readReplayStep cannot name a type
// other than the field's own.
template <typename T>
void readInto(CoopPacketReader& reader, std::uint32_t maximum, std::vector<T>& out) {
    out = readCoopArray<T>(reader, maximum);
}

}  // namespace

// Campaign gives 0 or 2, plain Survival 1 or 4 and Dirov'i Ravoder 3 or 5, alone first and co-op
// second. A plain Survival run in co-op has c = 1, hence 1 * 3 + 1 = 4. Recordings store these
// codes, so the formulas must keep matching the ReplayMode values. dirovRavoder has no effect
// unless survivalActive is set.
std::uint32_t replayModeCode(bool survivalActive, bool dirovRavoder, bool coop) {
    const std::uint32_t c = coop ? 1 : 0;
    if (!survivalActive) return c * 2;
    return dirovRavoder ? c * 2 + 3 : c * 3 + 1;
}

// Whatever is not one of the two campaign codes counts as Survival, even a code above the last
// mode, so the mode should have passed decodeReplayHeader's range check first.
bool isSurvivalReplay(std::uint32_t mode) { return mode != kReplayCampaign && mode != kReplayCoopCampaign; }
bool isDirovRavoderReplay(std::uint32_t mode) { return mode == kReplayDirovRavoder || mode == kReplayCoopDirovRavoder; }
bool isCoopReplay(std::uint32_t mode) {
    return mode == kReplayCoopCampaign || mode == kReplayCoopSurvival || mode == kReplayCoopDirovRavoder;
}

CoopPacket encodeReplayHeader(const ReplayHeader& header) {
    CoopPacket packet;
    writeCoop(packet, header.version);
    writeCoop(packet, header.mode);
    writeCoop(packet, header.arena);
    writeCoop(packet, header.difficulty);
    writeCoop(packet, header.skulls);
    writeCoopText(packet, header.levelStem);
    writeCoop(packet, header.levelHash);
    return packet;
}

ReplayHeader decodeReplayHeader(std::span<const std::uint8_t> payload) {
    CoopPacketReader reader(payload);
    ReplayHeader header;
    header.version = reader.read<std::uint32_t>();
    // Tested before the next read because another version may lay out the remaining fields
    // differently.
    if (header.version != kReplayVersion) throw std::runtime_error("Replay version differs");
    header.mode = reader.read<std::uint32_t>();
    header.arena = reader.read<std::uint32_t>();
    header.difficulty = reader.read<std::uint32_t>();
    header.skulls = reader.read<std::uint32_t>();
    header.levelStem = readCoopText(reader);
    header.levelHash = reader.read<std::uint64_t>();
    reader.requireEnd();
    // The ranges come after requireEnd, so a frame that is too short or too long is reported as
    // such even if its mode is bad too. The arena bound matters beyond this function: playback
    // indexes the arena table with it.
    if (header.mode > kLastReplayMode || header.arena > kLastReplayArena || header.difficulty > kLastReplayDifficulty) {
        throw std::runtime_error("Invalid replay header");
    }
    return header;
}

void writeReplayStep(CoopPacket& packet, const ReplayStep& step) {
    writeCoop(packet, PlayerStateRecord{step.player});
    const auto hud = step.hud.encode();
    writeCoopBytes(packet, hud);
    for (const std::uint32_t word : step.leaperHold) writeCoop(packet, word);
    writeCoop(packet, step.yaw);
    writeCoop(packet, step.pitch);
    writeCoop(packet, step.tickCounter);
    writeCoop(packet, step.muzzleFlash);
    writeCoop(packet, step.bobPhase);
    writeCoop(packet, step.bobAmount);
    writeCoop(packet, step.alarm);
    writeCoop(packet, step.exitFade);
    writeCoop(packet, step.exitFadeStep);
    writeCoop(packet, step.localPlayer);
    for (const CoopPlayerLocation& location : step.locations) writeCoop(packet, location);
    writeCoop(packet, step.score);
    writeCoop(packet, step.wave);
    writeCoop(packet, step.enemiesLeft);
    writeCoop(packet, step.lives);
    writeCoop(packet, step.nextWave);
    writeCoop(packet, step.startPause);
    writeCoop(packet, step.baseScore);
    writeCoop(packet, step.runOver);
    writeCoopArray<float>(packet, step.doors);
    // The count is written by hand because each lift is wrapped in LiftRecordWire on its way out.
    // The result is still a count followed by records, which the reader takes with one
    // readCoopArray call.
    writeCoop(packet, static_cast<std::uint32_t>(step.lifts.size()));
    for (const LiftRecord& lift : step.lifts) writeCoop(packet, LiftRecordWire{lift});
    writeCoopArray<std::uint8_t>(packet, step.objectFlags);
    writeCoopArray<ExplosionRecord>(packet, step.explosions);
    writeCoopArray<std::uint32_t>(packet, step.textureFrames);
    writeCoop(packet, step.lightingVariant);
    writeCoopArray<LightRecord>(packet, step.lights);
    writeUnits(packet, step.message);
    writeCoop(packet, step.messageCountdown);
    writeCoop(packet, static_cast<std::uint32_t>(step.pickupMessages.size()));
    for (const PickupMessage& message : step.pickupMessages) {
        writeUnits(packet, message.text);
        writeCoop(packet, message.hold);
        writeCoop(packet, message.age);
    }
    writeCoopArray<KelvarinAudio::ReplayCue>(packet, step.cues);
}

void readReplayStep(CoopPacketReader& reader, const ReplayCatalogue& catalogue, ReplayStep& step) {
    step.player = reader.read<PlayerStateRecord>().state;
    step.hud = CoopWeaponHudState::decode(reader.take(CoopWeaponHudState::kSize));
    for (std::uint32_t& word : step.leaperHold) word = reader.read<std::uint32_t>();
    step.yaw = reader.read<std::uint32_t>();
    step.pitch = reader.read<std::int32_t>();
    step.tickCounter = reader.read<std::uint32_t>();
    step.muzzleFlash = reader.read<std::uint32_t>();
    step.bobPhase = reader.read<double>();
    step.bobAmount = reader.read<double>();
    step.alarm = reader.read<std::uint32_t>();
    step.exitFade = reader.read<std::uint32_t>();
    step.exitFadeStep = reader.read<std::uint32_t>();
    step.localPlayer = reader.read<std::uint32_t>();
    for (CoopPlayerLocation& location : step.locations) location = reader.read<CoopPlayerLocation>();
    step.score = reader.read<CoopScore>();
    // Yaw is unsigned, so its upper bound also rejects a negative value, which would read back as
    // a huge number.
    if (step.localPlayer > kLastLocalPlayer || step.yaw > kLastYaw || step.pitch < -kPitchLimit ||
        step.pitch > kPitchLimit) {
        throw std::runtime_error("Invalid replay camera");
    }

    step.wave = reader.read<std::uint32_t>();
    step.enemiesLeft = reader.read<std::uint32_t>();
    step.lives = reader.read<std::uint32_t>();
    step.nextWave = reader.read<std::uint32_t>();
    step.startPause = reader.read<std::uint32_t>();
    step.baseScore = reader.read<std::int64_t>();
    step.runOver = reader.read<std::uint32_t>();

    // Any count but the level's own fails before the openness values are read.
    if (reader.read<std::uint32_t>() != catalogue.doors) throw std::runtime_error("Replay door catalogue differs");
    step.doors.resize(catalogue.doors);
    for (float& openness : step.doors) {
        openness = reader.read<float>();
        // isfinite is what stops a NaN: both range comparisons are false for it and would let it
        // through. Exactly 0 and exactly 1 pass.
        if (!std::isfinite(openness) || openness < 0.0f || openness > 1.0f) {
            throw std::runtime_error("Invalid replay door");
        }
    }

    const std::vector<LiftRecordWire> lifts = readCoopArray<LiftRecordWire>(reader, kReplayLiftLimit);
    // The exact match lets playback walk the step's lifts and the level's with one index.
    if (lifts.size() != catalogue.lifts) throw std::runtime_error("Replay lift catalogue differs");
    step.lifts.resize(lifts.size());
    for (std::size_t i = 0; i < lifts.size(); ++i) step.lifts[i] = lifts[i].lift;

    readInto(reader, kReplayObjectFlagLimit, step.objectFlags);
    readInto(reader, kReplayExplosionLimit, step.explosions);
    readInto(reader, kReplayTextureFrameLimit, step.textureFrames);

    step.lightingVariant = reader.read<std::uint32_t>();
    // Must precede the call of catalogue.lights, which may load the light file of whatever variant
    // it is given.
    if (step.lightingVariant >= kReplayLightingVariants) throw std::runtime_error("Invalid replay lighting bank");
    readInto(reader, kReplayLightLimit, step.lights);
    // An empty callback counts as a mismatch, since calling it would throw std::bad_function_call
    // instead.
    if (!catalogue.lights || step.lights.size() != catalogue.lights(step.lightingVariant)) {
        throw std::runtime_error("Co-op lighting catalogue differs");
    }

    readUnits(reader, kReplayMessageLimit, step.message);
    step.messageCountdown = reader.read<std::uint32_t>();

    const std::uint32_t messages = reader.read<std::uint32_t>();
    // Bounded before the resize, so a damaged count cannot ask for billions of entries.
    if (messages > kReplayPickupMessageLimit) throw std::runtime_error("Invalid replay pickup messages");
    step.pickupMessages.resize(messages);
    for (PickupMessage& message : step.pickupMessages) {
        readUnits(reader, kReplayPickupTextLimit, message.text);
        message.hold = reader.read<std::uint32_t>();
        message.age = reader.read<std::uint32_t>();
    }

    // Slots, kinds and values of the cues are not judged here; ReplayPlayer::apply skips the ones
    // it cannot play.
    readInto(reader, kReplayCueLimit, step.cues);
}

}  // namespace morvath::coop
