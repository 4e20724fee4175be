/*
 * Draws one projectile by turning its record into drawing packets in console memory or by handing
 * a model to the console's own routines. renderProjectile() is the way in: it projects the
 * position, stores the sort depth, drops what is off screen or too deep, and picks a drawer by
 * type. A flat drawer fills the packet at the shared next-packet pointer, and submitPrimitive()
 * links it by the stored depth and moves the pointer on. The depth must therefore be stored before
 * a flat drawer runs. Model drawers work between saving and restoring the GTE state instead.
 */
#include "original/geometry/projected_primitives.h"

#include <algorithm>
#include <initializer_list>
#include <stdexcept>

#include "original/geometry/render_geometry.h"
#include "original/image/difficulty.h"
#include "original/projectiles/projectile_record.h"
#include "original/runtime/random_state.h"
#include "original/runtime/routine_ids.h"

namespace morvath::original {
namespace {

using PPL = ProjectedPrimitiveLayout;
using PK = PrimitivePacketLayout;
using RL = RenderGeometryLayout;

constexpr std::int32_t kFarDepth = 512;       // most kinds are drawn from this sort depth on
constexpr std::int32_t kDeepestDrawn = 6144;
constexpr std::uint16_t kScreenWidth = 320;   // screen x and y are compared unsigned: negatives fail
constexpr std::uint16_t kScreenHeight = 240;
// Caps the age that indexes the smoke tables, so their entries 0 to 31 are used however large the
// life value is.
constexpr std::uint8_t kMaxSpriteAge = 31;
// Measured in four times the sort depth, so fog distance counts from depth 1152.
constexpr std::int32_t kFogStart = 4608;

std::int16_t i16(std::int32_t v) { return static_cast<std::int16_t>(v); }
// Products as the console forms them: 32 bits, wrapping.
std::int32_t times(std::int32_t a, std::int32_t b) {
    // Signed overflow is undefined in C++, so the product is formed unsigned. 70000 times 70000
    // comes out as 605032704, the low 32 bits.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

std::int32_t sortDepth(PlayerControlMemory mem) { return mem.readI32(PPL::kSortDepth); }
std::uint8_t colourTableByte(PlayerControlMemory mem, std::uint32_t i) {
    return mem.read8(mem.read32(PPL::kColourTable) + i);
}
bool spriteColoursSwitched(PlayerControlMemory mem) {
    return (mem.read8(layout::kPlayerStateFlags) & PPL::kSpriteColourSwitch) != 0;
}

void writeRgb(PlayerControlMemory mem, std::uint32_t at, std::array<std::uint8_t, 3> rgb) {
    for (std::uint32_t i = 0; i < 3; ++i) mem.write8(at + i, rgb[i]);
}
void writePoint(PlayerControlMemory mem, std::uint32_t at, std::int32_t x, std::int32_t y) {
    // Only the low 16 bits are kept, so -1 is stored as 0xFFFF.
    mem.write16(at, static_cast<std::uint16_t>(x));
    mem.write16(at + 2, static_cast<std::uint16_t>(y));
}

// The four corners of a textured quad, in the order top left, top right, bottom left, bottom
// right, each with its texture word from the sprite frame's table entry.
void writeSpriteCorners(PlayerControlMemory mem, std::uint32_t packet, const std::array<ScreenPoint, 4>& corners,
                        std::int32_t frame) {
    const std::uint32_t textures = PPL::kSpriteTextures + static_cast<std::uint32_t>(frame) * PPL::kSpriteTextureSize;
    for (std::uint32_t k = 0; k < 4; ++k) {
        const std::uint32_t corner = packet + PK::kTexturedQuadCorners + PK::kTexturedCornerStride * k;
        writePoint(mem, corner, corners[k][0], corners[k][1]);
        // The whole texture word is written, so a caller that changes its high half must do so
        // after this function, or the change is lost.
        mem.write32(corner + PK::kTextureWord, mem.read32(textures + 4 * k));
    }
}
std::uint32_t textureHighHalf(std::uint32_t corner) {
    return PK::kTexturedQuadCorners + PK::kTexturedCornerStride * corner + PK::kTextureHighHalf;
}
// Sizes are measured from the centre: a point at 100, 80 with halves 10 and 5 gives x from 90 to
// 110 and y from 75 to 85.
std::array<ScreenPoint, 4> box(const ScreenPoint& s, std::int32_t halfWidth, std::int32_t halfHeight) {
    return {{{i16(s[0] - halfWidth), i16(s[1] - halfHeight)},
             {i16(s[0] + halfWidth), i16(s[1] - halfHeight)},
             {i16(s[0] - halfWidth), i16(s[1] + halfHeight)},
             {i16(s[0] + halfWidth), i16(s[1] + halfHeight)}}};
}

// A frame of the grey or tinted smoke: the frame table read backwards by age, from a random one
// of four starting points.
std::int32_t agedFrame(PlayerControlMemory mem, std::uint32_t frames, std::uint8_t age) {
    const std::uint32_t start = frames + 2 * (nextRandom(mem) & 3);
    // Entries are two bytes and the address given is near the end of the table. With start 2 and
    // age 5 the entry lies 6 bytes before that address; with start 0 and age 31 it lies 62 bytes
    // before it.
    return mem.readI16(start - 2u * age);
}

std::uint32_t call(PlayerControlMemory mem, const GeometryHook& geometry, std::uint32_t routine,
                   std::initializer_list<std::uint32_t> args) {
    PlayerControlMemory view = mem;
    // The span only looks into the caller's braced list, which ends with the calling statement, so
    // the hook must not keep it.
    return geometry(view, routine, std::span<const std::uint32_t>(args.begin(), args.size()));
}

// The model placement both model kinds share: relative position, saved state, view space.
struct ViewPosition {
    std::int32_t x, z;
};
ViewPosition placeInView(PlayerControlMemory mem, const ProjectileRecordView& p) {
    // The weights are 1 and -1 in fixed point with 4096 as one, giving the position minus the eye.
    blendVectors(mem, p.positionAddress(), layout::kEyePosition, 4096, -4096, RL::kRelativePosition);
    // Every caller has to match this with restoreGteState(), also when the model turns out to be
    // out of range and is not drawn.
    saveGteState(mem);
    viewSpacePosition(mem);
    return {mem.readI32(RL::kViewSpaceX), mem.readI32(RL::kViewSpaceZ)};
}

void loadModelMatrix(PlayerControlMemory mem, const ProjectileRecordView& p, const GeometryHook& geometry,
                     const std::int32_t* scale) {
    // The matrix is a shared one in console memory and is built in place: own rotation, then view,
    // then scale. Scaling must come before the rotation is loaded, or the model would be drawn at
    // full size.
    const std::uint32_t m = layout::kRotationMatrix;
    call(mem, geometry, kRoutineRotationFromAngles, {p.address() + ProjectileRecordLayout::kOrientation, m});
    call(mem, geometry, kRoutineMultiplyMatrices, {RL::kViewMatrix, m});
    if (scale != nullptr) {
        const auto s = static_cast<std::uint32_t>(*scale);
        call(mem, geometry, kRoutineScaleMatrix, {m, s, s, s});
    }
    call(mem, geometry, kRoutineLoadGeometryRotation, {m});
    call(mem, geometry, kRoutineSetMatrixTranslation, {m, RL::kViewSpaceX});
    call(mem, geometry, kRoutineLoadGeometryTranslation, {m});
}

void turn(const ProjectileRecordView& p, std::uint32_t axis, std::int32_t by) {
    // A full turn is 4096, and the mask wraps the angle: 4080 plus 32 gives 16.
    p.setOrientation(axis, i16((p.orientation(axis) + by) & 0xFFF));
}

bool isSpinningModel(std::uint8_t type) { return (type >= 11 && type <= 13) || (type >= 19 && type <= 21); }

}  // namespace

void linkPrimitive(PlayerControlMemory mem, std::uint32_t slot, std::uint32_t packet) {
    // The old head is saved in the packet before the slot is overwritten; the other way round, the
    // packets already in the slot would be lost. The newest packet becomes the first of its chain.
    mem.write32(packet + PK::kLink, mem.read32(slot));
    mem.write32(slot, packet);
}

void submitPrimitive(PlayerControlMemory mem, std::uint32_t packet, std::uint32_t size, std::uint32_t routine) {
    mem.write32(packet + PK::kRoutine, routine);
    // Depths that differ only in the shifted-out bits share a slot. The depth must not be negative
    // here, since the cast would turn it into a huge index.
    const auto slotIndex = static_cast<std::uint32_t>(sortDepth(mem) >> OrderingTableLayout::kDepthShift);
    linkPrimitive(mem, mem.read32(PPL::kOrderingTable) + OrderingTableLayout::kSlotSize * slotIndex, packet);
    // The packet counts as used only from here on. A drawer that makes several packets must read
    // the pointer again after each.
    mem.write32(PPL::kNextPacket, packet + size);
}

std::uint8_t depthCueFade(std::int32_t distance) {
    if (distance < 13600) return 255;
    // The fade falls by one for every 80 units: 13600 gives 255, 14000 gives 250, and from 34000
    // on it is 0.
    const std::int32_t k = std::max(distance, 0) / 80 - 170;
    return k < 255 ? static_cast<std::uint8_t>(255 - k) : 0;
}

void depthCueFactor(std::int32_t distance, std::array<std::uint8_t, 3>& colour) {
    const std::uint32_t fade = depthCueFade(distance);
    // Dividing by 256 and not 255 means that even the full fade darkens a little: 105 becomes 104.
    for (std::uint8_t& c : colour) c = static_cast<std::uint8_t>(c * fade >> 8);
}

void drawProjectileTrail(PlayerControlMemory mem, std::uint32_t record, const ScreenPoint& s) {
    const ProjectileRecordView p(mem, record);
    const std::uint8_t type = p.type();
    const auto position = p.position();
    const auto velocity = p.velocity();
    // A pistol shot's trail is half its step long.
    const int shift = type == 0 ? 1 : 0;
    // The shift rounds downward for negative steps, so -5 becomes -3. The far end is the position
    // one step ahead, or half a step for type 0.
    const Vector3i16 far{i16(position.x() + (velocity.x() >> shift)), i16(position.y() + (velocity.y() >> shift)),
                         i16(position.z() + (velocity.z() >> shift))};
    // The console fills the far end with the point's world x and y before projecting it; a far
    // point nearer than 32 is not projected and keeps them (dormant, kept as the console does).
    ScreenPoint end{far[0], far[1]};
    projectPoint(mem, far, end, PPL::kProjectionFlag);

    const auto t = [&](std::uint32_t i) { return colourTableByte(mem, i); };
    // This is the colour at the projectile itself; the far end has the same colour for all types,
    // and the line runs from one to the other.
    std::array<std::uint8_t, 3> first{};
    switch (type) {
        case 0: first = {t(16), t(17), 0}; break;
        case 2: first = {0, t(1), t(18)}; break;
        case 4: first = {0, t(17), t(18)}; break;
        case 5: first = {t(0), 0, 0}; break;
        default: break;
    }
    const std::array<std::uint8_t, 3> second{t(16), t(17), t(18)};

    // The autogun's trail is doubled, one pixel down and right.
    for (std::int32_t offset = 0; offset <= (type == 4 ? 1 : 0); ++offset) {
        // Read inside the loop because submitPrimitive() moves the pointer. Read once outside, the
        // second line would overwrite the first, which is already linked.
        const std::uint32_t packet = mem.read32(PPL::kNextPacket);
        writeRgb(mem, packet + PK::kColour, first);
        writePoint(mem, packet + PK::kLineFirstPoint, s[0] + offset, s[1] + offset);
        writeRgb(mem, packet + PK::kLineSecondColour, second);
        writePoint(mem, packet + PK::kLineSecondPoint, end[0] + offset, end[1] + offset);
        submitPrimitive(mem, packet, PK::kLineSize, kRoutineDrawLinePacket);
    }
}

void drawPointProjectile(PlayerControlMemory mem, std::uint32_t record, const ScreenPoint& s) {
    // renderProjectile() comes here only from depth 512 on, so a zero can reach this check only
    // through a direct call.
    if (sortDepth(mem) == 0) throw std::domain_error("Original point renderer divides by zero");
    const ProjectileRecordView p(mem, record);
    const std::int16_t damage = p.damage();
    std::uint32_t red = damage == 1 ? 104 : damage == 2 ? 71 : 86;
    // In the last 8 counts of life the red is one step darker: 104 becomes 103.
    if (p.life() <= 8) red = red * 255 >> 8;  // green and blue are 0 and stay 0

    const std::uint32_t packet = mem.read32(PPL::kNextPacket);
    writeRgb(mem, packet + PK::kColour, {static_cast<std::uint8_t>(red), 0, 0});
    mem.write8(packet + PK::kCode, 0);
    // The corners are one pixel apart, the smallest quad that still has an area.
    const std::array<ScreenPoint, 4> corners{
        {{s[0], s[1]}, {i16(s[0] + 1), s[1]}, {s[0], i16(s[1] + 1)}, {i16(s[0] + 1), i16(s[1] + 1)}}};
    for (std::uint32_t k = 0; k < 4; ++k) {
        writePoint(mem, packet + PK::kPointQuadCorners + 4 * k, corners[k][0], corners[k][1]);
    }
    submitPrimitive(mem, packet, PK::kPointQuadSize, kRoutineDrawPointPacket);
}

void drawDiamondSprite(PlayerControlMemory mem, std::uint32_t record, const ScreenPoint& s) {
    const ProjectileRecordView p(mem, record);
    // The size follows life and shrinks with depth. At depth 1024 a life of 20 gives 20 when an
    // initial life is set and 5 when it is not. The depth must not be 0.
    const std::int32_t e = (std::int32_t{p.life()} << (p.initialLife() != 0 ? 10 : 8)) / sortDepth(mem);
    // Three frames of a burst (32, 33, 34), then frame 24 for good.
    const std::uint8_t counter = p.diamondFrame();
    std::int32_t frame = 24;
    if (counter != 3) {
        frame = counter + 32;
        // The counter moves on only when the sprite is drawn, so a burst that is off screen waits
        // with its remaining frames.
        p.setDiamondFrame(static_cast<std::uint8_t>(counter + 1));
    }

    const std::uint32_t packet = mem.read32(PPL::kNextPacket);
    std::uint32_t colour = mem.read32(mem.read32(PPL::kColourTable));  // with its code byte
    // Type 8 keeps only the first colour byte and type 9 only the second. Both masks leave the top
    // byte alone, because it is the code.
    if (p.type() == 8) colour &= 0xFF0000FF;
    if (p.type() == 9) colour &= 0xFF00FF00;
    mem.write32(packet + PK::kColour, colour);
    // Top, right, left and bottom points take the places of the four box corners, which sets the
    // square texture on its tip.
    writeSpriteCorners(mem, packet,
                       {{{s[0], i16(s[1] - e)}, {i16(s[0] + e), s[1]}, {i16(s[0] - e), s[1]}, {s[0], i16(s[1] + e)}}},
                       frame);
    mem.write16(packet + textureHighHalf(2), 0);
    submitPrimitive(mem, packet, PK::kTexturedQuadSize, kRoutineDrawSpritePacket);
}

void drawFlameSprite(PlayerControlMemory mem, std::uint32_t record, const ScreenPoint& s, const GeometryHook& geometry) {
    // Drawn before anything else, once per flame, and used for one of eight frames. Each draw
    // moves the shared random state on.
    const std::uint32_t random = nextRandom(mem);
    const ProjectileRecordView p(mem, record);
    const std::int32_t life = p.life();
    const std::int32_t depth = sortDepth(mem);
    // The lower the life, the larger the flame, with a jump below 4. At depth 640 a life of 8
    // gives 19, a life of 2 gives 56, and a life of 16 gives 0.
    const std::int32_t half = times(life < 4 ? 2560 : 1536, 16 - life) / depth;

    const std::uint32_t packet = mem.read32(PPL::kNextPacket);
    mem.write32(packet + PK::kColour, mem.read32(mem.read32(PPL::kColourTable)));
    // Must follow the word above, which would otherwise put the table's red back.
    mem.write8(packet + PK::kColour, 250);
    writeSpriteCorners(mem, packet, box(s, half, half), static_cast<std::int32_t>(random & 7));
    const std::uint32_t page = call(mem, geometry, kRoutineFlameTexturePage, {0, 1, 960, 256});
    mem.write16(packet + textureHighHalf(1), static_cast<std::uint16_t>(page));
    // Flames sort nearer than they are, so that they cover what burns.
    mem.write32(PPL::kSortDepth, static_cast<std::uint32_t>(depth <= kFarDepth ? 64 : depth - kFarDepth));
    submitPrimitive(mem, packet, PK::kTexturedQuadSize, kRoutineDrawFadedSpritePacket);
}

void drawGreySprite(PlayerControlMemory mem, std::uint32_t record, const ScreenPoint& s) {
    const ProjectileRecordView p(mem, record);
    const std::uint8_t age = std::min(p.life(), kMaxSpriteAge);
    // The random numbers are taken in a fixed order, first the frame's start and then the two size
    // changes. Swapping these calls would give different pictures from the same random state.
    const std::int32_t frame = agedFrame(mem, PPL::kGreyFrames, age);
    const std::int32_t depth = sortDepth(mem);
    const std::int32_t w = times(mem.readI32(PPL::kGreyWidths + 4u * age), 15000) / depth;
    const std::int32_t h = times(mem.readI32(PPL::kGreyHeights + 4u * age), 15000) / depth;
    const std::int32_t r1 = static_cast<std::int32_t>(nextRandom(mem) & 7);
    const std::int32_t r2 = static_cast<std::int32_t>(nextRandom(mem) & 7);
    const bool upright = p.type() == 14;

    const std::uint32_t packet = mem.read32(PPL::kNextPacket);
    // Type 14 uses the tables as they are, the other type swaps width and height. The random part
    // changes each half size by 3 down to -4, so the smoke flickers.
    writeSpriteCorners(mem, packet, box(s, (upright ? w : h) - r1 + 3, (upright ? h : w) - r2 + 3), frame);
    mem.write16(packet + textureHighHalf(0), 6);
    // Without the colour switch the shade is 0 and the smoke is black at every distance; with it,
    // half of the table's first byte is used.
    const std::uint32_t shade = spriteColoursSwitched(mem) ? colourTableByte(mem, 0) >> 1 : 0;
    // The fade sets in only when this reaches 13600, at depth 4552. At the deepest drawn depth,
    // 6144, it is 19968 and the fade is 176.
    const std::int32_t fog = times(depth, 4) - kFogStart;
    mem.write32(PPL::kFogDistance, static_cast<std::uint32_t>(fog));
    const auto grey = static_cast<std::uint8_t>(shade * depthCueFade(fog) >> 8);
    writeRgb(mem, packet + PK::kColour, {grey, grey, grey});
    submitPrimitive(mem, packet, PK::kTexturedQuadSize, kRoutineDrawFadedSpritePacket);
}

void drawTintedSprite(PlayerControlMemory mem, std::uint32_t record, const ScreenPoint& s) {
    const ProjectileRecordView p(mem, record);
    const std::uint8_t age = std::min(p.life(), kMaxSpriteAge);
    const std::int32_t frame = agedFrame(mem, PPL::kTintFrames, age);
    const std::int32_t depth = sortDepth(mem);
    const std::int32_t o = mem.readI32(PPL::kTintWidths + 4u * age);
    const std::int32_t u = mem.readI32(PPL::kTintHeights + 4u * age);
    const bool wide = p.type() == 16;
    // Type 16 takes its width from the first table and its height from the second; the other type
    // exchanges them and uses other factors.
    const std::int32_t w = wide ? times(16000, o) / depth : times(12000, u) / depth;
    const std::int32_t h = wide ? times(8000, u) / depth : times(16000, o) / depth;

    const std::uint32_t packet = mem.read32(PPL::kNextPacket);
    writeSpriteCorners(mem, packet, box(s, w, h), frame);
    std::array<std::uint8_t, 3> colour{105, 105, 105};
    if (spriteColoursSwitched(mem)) colour = {colourTableByte(mem, 0), colourTableByte(mem, 1), colourTableByte(mem, 2)};
    std::int32_t fog = times(depth, 4);
    // True from depth 1152 on. Nearer sprites get a colour word of all ones, and the stored fog
    // distance is then the plain one, without the start taken off.
    if (fog > kFogStart - 1) {
        fog -= kFogStart;
        depthCueFactor(fog, colour);
        writeRgb(mem, packet + PK::kColour, colour);
    } else {
        mem.write32(packet + PK::kColour, 0xFFFFFFFF);
    }
    mem.write32(PPL::kFogDistance, static_cast<std::uint32_t>(fog));
    // The choice of routine uses the true life, not the capped age: below 28 the sprite is drawn
    // faded, from 28 on it is drawn plain.
    submitPrimitive(mem, packet, PK::kTexturedQuadSize,
                    p.life() < 28 ? kRoutineDrawFadedSpritePacket : kRoutineDrawSpritePacket);
}

void drawSpinningModel(PlayerControlMemory mem, std::uint32_t record, const GeometryHook& geometry) {
    const ProjectileRecordView p(mem, record);
    const std::uint8_t type = p.type();
    // The colour source is shared by all models, so it is switched for this one and set back
    // below, whether or not the model was drawn.
    mem.write32(RL::kModelColourSource, RL::kSpinningModelColours);
    const ViewPosition v = placeInView(mem, p);
    if (v.z > 512 && v.z < 7680 && v.x < 7680) {
        // Half of 4096, the full scale; only type 21 is drawn at this size, the others pass no
        // scale at all.
        const std::int32_t half = 2048;
        loadModelMatrix(mem, p, geometry, type == 21 ? &half : nullptr);
        call(mem, geometry, kRoutineDrawModel, {p.graphic(), p.cell()});
    }
    mem.write32(RL::kModelColourSource, RL::kPlainModelColours);
    restoreGteState(mem);
    // The turning is done outside the range test, so a model keeps spinning while it is too far
    // away to be drawn. Types 11 to 13 are not turned here.
    if (type == 19) turn(p, 0, 32);
    if (type == 20 || type == 21) {
        turn(p, 0, 64);
        turn(p, 1, 96);
    }
}

void drawScaledModel(PlayerControlMemory mem, std::uint32_t record, const GeometryHook& geometry) {
    const ProjectileRecordView p(mem, record);
    const std::uint8_t type = p.type();
    const ViewPosition v = placeInView(mem, p);
    if (v.z >= 513 && v.z <= 8191 && v.x <= 8191) {
        // A life of 64 gives 4096, the full size, and a life of 32 gives half of it.
        const std::int32_t scale = p.life() * 64;  // the model shrinks as it ages
        loadModelMatrix(mem, p, geometry, &scale);
        const std::uint32_t model = p.graphic();
        // Type 6 finds its colour number in the model, without the top bit; type 15 takes it from
        // the record's cell data. Each number stands for 16 bytes of the colour table.
        const std::uint32_t colour = type == 6 ? mem.read8(model + 18) & 127u : mem.read8(p.cell() + 14);
        // The model's texture entry: the table's address plus 16 per index (+16 of the model).
        const std::uint32_t textures = mem.read32(PPL::kModelTextures) + 16u * mem.read16(model + 16);
        const std::uint32_t routine = mem.read32(type == 6 ? PPL::kScaledModelRoutine6 : PPL::kScaledModelRoutine15);
        call(mem, geometry, routine, {model, mem.read32(PPL::kColourTable) + 16 * colour, textures});
    }
    restoreGteState(mem);
    // Turned after the drawing, so the new angle shows the next time; type 15 keeps its angle.
    if (type != 15) turn(p, 2, 64);
}

void renderProjectile(PlayerControlMemory mem, std::uint32_t record, const GeometryHook& geometry) {
    // Any value but 1 stops everything, including the spinning of models and the frame counters,
    // which advance only while drawing.
    if (mem.read8(layout::kRenderGate) != 1) return;
    const ProjectileRecordView p(mem, record);
    const std::uint8_t type = p.type();
    // These models leave before the projection: they test their range in view space and do not use
    // the sort depth stored below.
    if (isSpinningModel(type)) {
        drawSpinningModel(mem, record, geometry);
        return;
    }
    if (type == 1) return;

    const auto position = p.position();
    ScreenPoint s{0, 0};
    // A point nearer than 32 gives depth -4, which every branch below refuses.
    const std::int32_t depth =
        times(projectPoint(mem, {position.x(), position.y(), position.z()}, s, PPL::kProjectionFlag), 4);
    // Stored before the tests because the flat drawers and submitPrimitive() read it from memory,
    // not from an argument.
    mem.write32(PPL::kSortDepth, static_cast<std::uint32_t>(depth));
    if (depth > kDeepestDrawn || static_cast<std::uint16_t>(s[0]) > kScreenWidth ||
        static_cast<std::uint16_t>(s[1]) > kScreenHeight) {
        return;
    }
    const bool far = depth >= kFarDepth;
    switch (type) {
        case 0:
        case 2:
        case 4:
            // Types 0, 2 and 4 lose their trail at difficulty 2, while type 5 has one only at
            // difficulty 0.
            if (far && readDifficulty(mem) != 2) drawProjectileTrail(mem, record, s);
            break;
        case 5:
            if (far && readDifficulty(mem) == 0) drawProjectileTrail(mem, record, s);
            break;
        case 3:
            // Flames are drawn much nearer than the other kinds. The limit of 16 also keeps the
            // division by depth in the drawer away from zero.
            if (depth >= 16) drawFlameSprite(mem, record, s, geometry);
            break;
        case 6:
        case 15:
            if (far) drawScaledModel(mem, record, geometry);
            break;
        case 7:
            if (far) drawPointProjectile(mem, record, s);
            break;
        case 8:
        case 9:
        case 10:
            if (far) drawDiamondSprite(mem, record, s);
            break;
        case 14:
        case 18:
            if (far) drawGreySprite(mem, record, s);
            break;
        case 16:
        case 17:
            if (far) drawTintedSprite(mem, record, s);
            break;
        default:
            break;
    }
}

}  // namespace morvath::original
