// The motion tracker: its eight scope images built from the tracker bundle, the blips of moving
// enemies, the sweep cycle and its sounds.

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <stdexcept>

#include "enemies/weapons/kelvarin_weapons.h"
#include "original/enemies/enemy_record.h"

namespace morvath {

namespace {

// Builds the scope pictures by mirroring one quarter image and a border strip, and turns enemy
// positions into points relative to the player's heading. The sweep is a small counter machine
// driven by advanceTracker, which raises trackerSweepPending when the step wraps to 0.
// takeTrackerSound consumes that flag, so one finished sweep gives at most one click. Finding
// blips is const and leaves the sweep alone; the caller passes the number in view to
// takeTrackerSound.
constexpr const char* kTrackerFolder = "GameData/PS1/CD/GFX";
constexpr const char* kTrackerBundle = "PANELGFX.BND";
constexpr const char* kAlternativeTrackerBundle = "PANEL3GF.BND";
constexpr int kNoColourKey = -1;
constexpr std::uint32_t kBorderRect = 203;
constexpr std::uint32_t kFirstQuarterRect = 205;  // + frame
constexpr std::uint32_t kQuarterWidth = 40;
constexpr std::uint32_t kQuarterHeight = 32;

// Enemies the tracker shows.
constexpr std::uint8_t kLastTrackedKind = 14;
constexpr std::uint8_t kLastTrackedState = 6;
constexpr std::uint8_t kColonist = 10;
constexpr std::uint8_t kColonistHiddenState = 4;
constexpr std::uint8_t kLastStandingState = 2;
constexpr std::int32_t kTrackerRange = 0x3000;
constexpr double kTrackerUnit = 256.0;

[[noreturn]] void missingDescriptor() { throw std::runtime_error("Missing original motion tracker descriptor"); }

}  // namespace

// The images are built in a local array and moved into trackerFrames at the end, so a missing
// rectangle throws before the earlier frames are replaced.
void KelvarinWeapons::loadTrackerFrames(const std::filesystem::path& root, bool alternative) {
    TextureSet tracker;
    tracker.load(root / kTrackerFolder / (alternative ? kAlternativeTrackerBundle : kTrackerBundle), kNoColourKey);
    if (tracker.rectangles.size() < kBorderRect + 1) missingDescriptor();
    const TextureRect border = tracker.rectangles[kBorderRect];

    std::array<SpriteImage, kTrackerFrameCount> frames;
    for (std::uint32_t i = 0; i < kTrackerFrameCount; ++i) {
        if (tracker.rectangles.size() <= kFirstQuarterRect + i) missingDescriptor();
        const TextureRect quarter = tracker.rectangles[kFirstQuarterRect + i];
        SpriteImage& frame = frames[i];
        frame.width = kTrackerWidth;
        frame.height = kTrackerHeight;
        frame.x = kTrackerX;
        frame.y = kTrackerY;
        frame.pixels.assign(kTrackerWidth * kTrackerHeight, 0);
        const auto put = [&](std::uint32_t column, std::uint32_t row, const TextureRect& rect, std::int64_t x,
                             std::int64_t y) {
            const std::uint32_t p = tracker.pixel(rect.key, static_cast<int>(x), static_cast<int>(y));
            if ((p >> 24) == 0) return;
            // Halves each colour channel and sets the top byte to 0x80. The mask drops the bit
            // that shifts in from the neighbouring channel: 0xFFC08040 becomes 0x80604020.
            frame.pixels[row * kTrackerWidth + column] = ((p >> 1) & 0x7F7F7F) | 0x80000000u;
        };
        const std::int64_t bx = border.x, by = border.y, qx = quarter.x, qy = quarter.y;
        for (std::uint32_t column = 0; column < kTrackerWidth; ++column) {
            for (std::uint32_t row = 0; row <= 4; ++row) put(column, row, border, bx + column, by + 4 - row);
            for (std::uint32_t row = 69; row <= 73; ++row) put(column, row, border, bx + column, by + row - 69);
        }
        for (std::uint32_t row = 5; row <= 68; ++row) {
            const std::int64_t y = row <= 36 ? qy + row - 5 : qy + 68 - row;
            for (std::uint32_t column = 1; column <= 80; ++column) {
                const std::int64_t x = column <= kQuarterWidth ? qx + column - 1 : qx + 80 - column;
                put(column, row, quarter, x, y);
            }
        }
        static_assert(kQuarterHeight == 32 && kQuarterWidth == 40, "the scope is four mirrored 40 x 32 quarters");
    }
    trackerFrames = std::move(frames);
}

// Acts on every second call. A step normally lasts two acting calls, or four ticks; step 0 lasts
// kTrackerRest more acting calls, because the pause runs out before the delay does.
void KelvarinWeapons::advanceTracker() {
    const std::uint32_t old = tickCount++;
    if (old % 2 != 0) return;
    if (trackerPause > 0) {
        --trackerPause;
    } else if (trackerDelay > 0) {
        --trackerDelay;
    } else {
        trackerStep = (trackerStep + 1) & 7;
        trackerDelay = 1;
        if (trackerStep == 0) {
            trackerPause = kTrackerRest;
            trackerSweepPending = 1;
        }
    }
}

// A full turn is 4096 units. Sine and cosine are worked out once here and reused for each enemy.
TrackerTurn::TrackerTurn(std::int32_t yaw) {
    const double a = yaw * 2.0 * std::numbers::pi / 4096.0;
    cos_ = std::cos(a);
    sin_ = std::sin(a);
}

TrackerBlip TrackerTurn::operator()(double dx, double dz) const {
    return {(dx * cos_ + dz * sin_) / kTrackerUnit, (dz * cos_ - dx * sin_) / kTrackerUnit};
}

std::vector<TrackerBlip> KelvarinWeapons::trackerBlips(original::PlayerControlMemory view,
                                                       const std::vector<std::uint32_t>& enemies, std::int16_t x,
                                                       std::int16_t y, std::int16_t z, std::int32_t yaw) const {
    std::vector<TrackerBlip> blips;
    trackerBlips(view, enemies, x, y, z, yaw, blips);
    return blips;
}

void KelvarinWeapons::trackerBlips(original::PlayerControlMemory view, const std::vector<std::uint32_t>& enemies,
                                   std::int16_t x, std::int16_t, std::int16_t z, std::int32_t yaw,
                                   std::vector<TrackerBlip>& blips) const {
    using E = original::EnemyRecordLayout;
    const TrackerTurn turn(yaw);
    blips.clear();
    for (const std::uint32_t enemy : enemies) {
        const std::uint8_t kind = view.read8(enemy + E::kKind);
        const std::uint8_t state = view.read8(enemy + E::kAiState);
        if (kind == 0 || kind > kLastTrackedKind || state > kLastTrackedState) continue;
        if (kind == kColonist && state == kColonistHiddenState) continue;
        // A colonist shows even when still. Other kinds need some velocity or a state above 2.
        if (kind != kColonist && view.readI16(enemy + E::kVelocityX) == 0 && view.readI16(enemy + E::kVelocityY) == 0 &&
            state <= kLastStandingState && view.readI16(enemy + E::kVelocityZ) == 0) {
            continue;  // standing enemies do not show
        }
        const std::int32_t dx = std::int32_t{x} - view.readI16(enemy + E::kX);
        const std::int32_t dz = std::int32_t{z} - view.readI16(enemy + E::kZ);
        // The limit is tested per axis and includes 0x3000 itself, which is 48 tracker units
        // before the turn.
        if (std::abs(dx) > kTrackerRange || std::abs(dz) > kTrackerRange) continue;
        blips.push_back(turn(dx, dz));
    }
}

std::int32_t KelvarinWeapons::takeTrackerSound(std::int32_t blipsInView) {
    const bool sweep = trackerSweepPending != 0;
    // Blips take priority: the ping also clears a pending sweep, so no click follows for it.
    if (blipsInView != 0) {
        trackerSweepPending = 0;
        return kTrackerPingSound;
    }
    if (sweep) {
        trackerSweepPending = 0;
        return kTrackerClickSound;
    }
    return -1;
}

}  // namespace morvath
