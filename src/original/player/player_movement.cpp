/*
 * Moves the player one step through the level grid and supplies the fixed-point rotation that step
 * uses. Local velocity becomes a world displacement, ramp and impulse pushes are added, the X and
 * Z moves run in turn, and y is then set from the floor reached. The cell index kept in the state
 * links one step to the next: it names the cell to free first, and the new cell is marked last.
 * Zone changes and floor effects leave through the callback, which may change the state in the
 * middle of a step. The walking-speed code at the end stands apart and works on its own record.
 */
#include "original/player/player_movement.h"

#include <algorithm>
#include <stdexcept>

#include "original/image/image_layout.h"

namespace morvath::original {

SineTableCopy imageSineTable(PlayerControlMemory mem) {
    SineTableCopy table;
    // The image is little-endian like the host (level_grid.h), so the i16 entries copy as bytes.
    mem.readBytes(layout::kSineTable, std::span(reinterpret_cast<std::uint8_t*>(table.data()), sizeof table));
    return table;
}

namespace {

// The lookups mask the angle but do not check the span's length, so a shorter table would be read
// past its end.
void requireFullSineTable(SineTable sine) {
    if (sine.size() < kSineTableEntries) throw std::invalid_argument("Sine table needs 4096 entries");
}

// The mask wraps any angle into the table: 5000 reads entry 904. The cosine adds its quarter turn
// before masking, so 3500 reads entry 428.
std::int32_t sinOf(SineTable sine, std::uint32_t angle) { return sine[angle & 4095]; }
std::int32_t cosOf(SineTable sine, std::uint32_t angle) { return sine[(angle + 1024) & 4095]; }

// A product of two 4.12 values, back in 4.12 (arithmetic shift keeps the sign).
std::int32_t fixedProduct(std::int32_t p, std::int32_t q) { return (p * q) >> 12; }

// Keeps the low 16 bits without clamping: 40000 becomes -25536.
std::int16_t narrow(std::int32_t v) { return static_cast<std::int16_t>(v); }

// Angles of the push a sliding ramp gives, for types '5' to '8'.
constexpr std::uint16_t kSlideAngles[] = {2048, 3072, 1024, 0};

constexpr std::int32_t kImpulseDecay = 8;

}  // namespace

RotationMatrix rotationMatrix(SineTable sine, std::uint16_t a, std::uint16_t b, std::uint16_t c) {
    requireFullSineTable(sine);
    return rotationMatrix({sinOf(sine, a), cosOf(sine, a)}, {sinOf(sine, b), cosOf(sine, b)},
                          {sinOf(sine, c), cosOf(sine, c)});
}

// Must pick the same entries as sinOf and cosOf, or the two rotationMatrix overloads would
// disagree. The factor 2 turns an entry index into a byte offset.
AngleSines imageAngleSines(PlayerControlMemory mem, std::uint16_t angle) {
    return {mem.readI16(layout::kSineTable + 2u * (angle & 4095u)),
            mem.readI16(layout::kSineTable + 2u * ((angle + 1024u) & 4095u))};
}

RotationMatrix rotationMatrix(AngleSines a, AngleSines b, AngleSines c) {
    const std::int32_t sa = a.sine, ca = a.cosine;
    const std::int32_t sb = b.sine, cb = b.cosine;
    const std::int32_t sc = c.sine, cc = c.cosine;
    // Each product is shifted back to 4.12 before it is added or used again, so the rounding
    // happens per product; merging the terms would change low bits. With sines 0 and cosines 4096
    // the result is the identity, 4096 on the diagonal.
    const std::int32_t e = fixedProduct(sa, sb);
    const std::int32_t f = fixedProduct(ca, sb);
    RotationMatrix m;
    m[0] = {narrow(fixedProduct(cb, cc)), narrow(fixedProduct(-cb, sc)), narrow(-sb)};
    m[1] = {narrow(fixedProduct(ca, sc) - fixedProduct(cc, e)), narrow(fixedProduct(ca, cc) + fixedProduct(sc, e)),
            narrow(fixedProduct(-sa, cb))};
    m[2] = {narrow(fixedProduct(cc, f) + fixedProduct(sa, sc)), narrow(fixedProduct(sa, cc) - fixedProduct(sc, f)),
            narrow(fixedProduct(ca, cb))};
    return m;
}

Vector3Wide multiplyMatrix(const RotationMatrix& m, const Vector3& v) {
    Vector3Wide out;
    for (std::size_t row = 0; row < 3; ++row) {
        // Here the three products are summed first and shifted once, so a row is rounded a single
        // time. The result stays 32 bits wide because a rotated component can exceed the 16-bit
        // range.
        out[row] = (m[row][0] * v[0] + m[row][1] * v[1] + m[row][2] * v[2]) >> 12;
    }
    return out;
}

Vector3 rotateVector(SineTable sine, const Vector3& angles, const Vector3& v) {
    const auto wide = multiplyMatrix(
        rotationMatrix(sine, static_cast<std::uint16_t>(angles[0]), static_cast<std::uint16_t>(angles[1]),
                       static_cast<std::uint16_t>(angles[2])),
        v);
    return {narrow(wide[0]), narrow(wide[1]), narrow(wide[2])};
}

Vector3 rotateVectorAndAdd(SineTable sine, const Vector3& angles, const Vector3& v, const Vector3& add) {
    const Vector3 r = rotateVector(sine, angles, v);
    return {narrow(r[0] + add[0]), narrow(r[1] + add[1]), narrow(r[2] + add[2])};
}

void playerMoveWithWorld(WorldPlayerState& state, LevelGrid& grid, SineTable sine, const WorldEventCallback& report) {
    requireFullSineTable(sine);

    // 1. The player leaves its cell.
    GridCell* const left = grid.cellAtIndex(state.cellIndex);
    if (left) left->occupant = 0;

    // 2. World displacement of the local velocity.
    state.matrix = rotationMatrix(sine, state.angleA, state.angleB, state.angleC);
    const Vector3 local = {state.vx, state.vy, state.vz};
    const Vector3Wide world = multiplyMatrix(state.matrix, local);
    // The vertical component is dropped: y is taken from the floor height in stage 9.
    std::int16_t dx = narrow(world[0]);
    std::int16_t dz = narrow(world[2]);

    // 3-4. Sliding ramps push downhill; the push is smaller while walking.
    std::int32_t slide;
    // A player at rest or moving backward is still pushed: vz 0 gives 128 and -50 gives 32. At 100
    // the push is 100, or 68 with kMoveSlideSlower.
    if (state.vz == 0) slide = 128;
    else if (state.vz < 32) slide = 32;
    else slide = (state.moveFlags & kMoveSlideSlower) ? state.vz - 32 : state.vz;
    if (left && cell_type::isSlide(left->type)) {
        // The ramp is the one under the player at the start of the step, not the one reached. The
        // subtraction needs the four slide types to be consecutive. The first has angle 2048,
        // whose cosine is -4096, so a slide of 128 lowers dz by 128.
        const std::uint16_t p = kSlideAngles[left->type - cell_type::kSlideUpZ];
        dx = narrow(dx + fixedProduct(-sinOf(sine, p), slide));
        dz = narrow(dz + fixedProduct(cosOf(sine, p), slide));
        // Replaces the orientation only; the displacement was already computed from the earlier
        // matrix.
        state.matrix = rotationMatrix(sine, 0, p, 0);
    }

    // 5. An impulse pushes and decays.
    if (state.impulseStrength != 0) {
        const std::int32_t strength = state.impulseStrength;
        dx = narrow(dx + fixedProduct(-sinOf(sine, state.impulseAngle), strength));
        dz = narrow(dz + fixedProduct(cosOf(sine, state.impulseAngle), strength));
        const std::int32_t decayed = strength - kImpulseDecay;
        // This step's push used the strength before decay. A strength of 20 pushes with 20, 12 and
        // 4, then stops at 0 instead of going negative.
        state.impulseStrength = decayed < 1 ? std::int16_t{0} : narrow(decayed);
        state.matrix = rotationMatrix(sine, 0, state.impulseAngle, 2048);
    }

    // 6-8. Axis moves, then the zone of the cell reached.
    std::uint32_t gx = static_cast<std::uint32_t>(state.x + state.offsetX);
    std::uint32_t gz = static_cast<std::uint32_t>(state.z + state.offsetZ);
    if (dx != 0 || dz != 0) {
        // The Z move starts from the gx the X move returned, so swapping the two could end in a
        // different cell.
        MoveVector vector{dx, grid.floorHeight(gx, gz), dz};
        if (dx != 0) gx = grid.moveAlongX(gx, gz, vector, state.axisMoveFlags);
        if (dz != 0) gz = grid.moveAlongZ(gx, gz, vector, state.axisMoveFlags);
        // The unsigned subtraction may wrap, and the cast restores the sign: grid 200 with offset
        // 300 gives -100.
        state.x = narrow(static_cast<std::int32_t>(gx - state.offsetX));
        state.z = narrow(static_cast<std::int32_t>(gz - state.offsetZ));

        const GridCell* reached = grid.cellAt(gx, gz);
        if (reached && reached->zone != state.zone) {
            // Stored before both reports, so the callback already sees the new zone while handling
            // the one left.
            state.zone = reached->zone;
            report(kRoutineZoneLeft, 0, 0, state, grid);
            report(kRoutineZoneEntered, state.zone, 0, state, grid);
            // The callback may have moved the player.
            gx = static_cast<std::uint32_t>(state.x + state.offsetX);
            gz = static_cast<std::uint32_t>(state.z + state.offsetZ);
        }
    }

    // 9. Stand on the floor reached.
    const std::int16_t oldY = state.y;
    state.y = grid.floorHeight(gx, gz);
    // Cleared on every step, so the flag never outlives the step that set it.
    state.statusFlags &= static_cast<std::uint8_t>(~kStatusOnDamagingFloor);
    const std::uint32_t newIndex = grid.cellIndex(gx, gz);
    GridCell* standing = grid.cellAtIndex(newIndex);

    // 10. Floor effects act only on a player standing on the floor it stood on.
    if (state.y == oldY && standing) {
        // Guard B is dropped before the report, so the callback sees it cleared; guard A is left
        // as it is.
        auto lethal = [&] {
            state.floorGuardB = 0;
            state.floorGuardBExtra = 0;
            report(kRoutineLethalFloor, static_cast<std::uint32_t>(std::int32_t{state.health}), 5, state, grid);
        };
        const std::uint8_t type = standing->type;
        // A guard stops the point damage and keeps the status flag clear, but a lethal floor still
        // acts.
        if (state.floorGuardA != 0 || state.floorGuardB != 0) {
            if (type == cell_type::kLethalFloor) lethal();
        } else {
            std::uint32_t points = 0;
            if (type == cell_type::kCorrosiveFloor) points = 5;
            if (type == cell_type::kMoltenFloor) points = 10;
            if (type == cell_type::kMildCorrosiveFloor) points = 1;
            if (points != 0) {
                state.statusFlags |= kStatusOnDamagingFloor;
                report(kRoutineApplyPlayerDamage, points, 5, state, grid);
            }
            if (type == cell_type::kLethalFloor) lethal();
        }
    }

    // 11. The player occupies its new cell.
    state.cellIndex = newIndex;
    // The value is sign-extended before masking: -1 with mask 0xFF reports 255. The cell index is
    // already the new one when the callback runs.
    report(kRoutineStepReport, static_cast<std::uint32_t>(std::int32_t{state.reportValue}) & state.reportMask, 0, state,
           grid);
    if (GridCell* cell = grid.cellAtIndex(newIndex)) cell->occupant = kOccupantPlayer;
}

namespace {

// Adds the acceleration and caps at the maximum, both shifted right by `shift`, one more on a
// slow floor.
void accelerate(PlayerSpeed& s, int shift) {
    const bool slowed =
        s.noSlowdown == 0 && (s.floorType == cell_type::kSlowFloor || s.floorType == cell_type::kQuietSlowFloor);
    const int k = slowed ? shift + 1 : shift;
    // The cap applies at once. With maximum 100, speed 100 and shift 0, stepping on a slow floor
    // gives 50 in one call. With shift 1 there, acceleration 16 adds 4 and the cap is 25.
    const std::int32_t next = static_cast<std::int16_t>(s.speed) + (s.acceleration >> k);
    s.speed = static_cast<std::uint16_t>(std::min<std::int32_t>(s.maximum >> k, next));
}

}  // namespace

void PlayerSpeed::accelerateForward() { accelerate(*this, 0); }

void PlayerSpeed::accelerateSlow() { accelerate(*this, 1); }

}  // namespace morvath::original
