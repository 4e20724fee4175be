#pragma once
// The console's projectile renderer: projects a moving object of the projectile list and writes
// draw packets (lines, point quads, textured sprite quads) into the image, sorted by depth into an
// ordering table; models go to a GeometryHook. The running game draws projectiles with its own
// renderer and nothing reads the packets; this belongs to the runtime's interface
// (withDropRendering).

#include <array>
#include <cstdint>

#include "original/image/image_layout.h"
#include "original/image/player_control_memory.h"
#include "original/runtime/hook_chain.h"
#include "original/weapons/weapon_state.h"

namespace morvath::original {

// Image words of the renderer.
struct ProjectedPrimitiveLayout {
    static constexpr std::uint32_t kProjectionFlag = 658588;    // u32, cleared by each projection
    static constexpr std::uint32_t kSortDepth = 658592;         // i32, depth of the object drawn (the sort key)
    static constexpr std::uint32_t kFogDistance = 658604;       // i32, of the current sprite
    static constexpr std::uint32_t kNextPacket = 2281132;       // u32, where the next packet is written
    static constexpr std::uint32_t kOrderingTable = 2281136;    // u32, address of the OrderingTable
    static constexpr std::uint32_t kSpriteTextures = 2290028;   // + 16·frame: 4 × u32 texture word, one per corner
    static constexpr std::uint32_t kSpriteTextureSize = 16;
    static constexpr std::uint32_t kColourTable = WeaponAnimationLayout::kColourTableAddress;  // u32
    static constexpr std::uint32_t kModelTextures = 2335892;    // u32, address of 16-byte entries by a model's +16
    static constexpr std::uint32_t kScaledModelRoutine6 = 618348;   // u32 routine id, models of type 6
    static constexpr std::uint32_t kScaledModelRoutine15 = 618380;  // u32 routine id, models of type 15
    static constexpr std::uint32_t kGreyWidths = 638788;        // 32 × i32 by age
    static constexpr std::uint32_t kGreyHeights = 638916;       // 32 × i32 by age
    static constexpr std::uint32_t kGreyFrames = 639108;        // i16, read backwards by age
    static constexpr std::uint32_t kTintWidths = 639116;        // 32 × i32 by age
    static constexpr std::uint32_t kTintHeights = 639244;       // 32 × i32 by age
    static constexpr std::uint32_t kTintFrames = 639436;        // i16, read backwards by age
    static constexpr std::uint8_t kSpriteColourSwitch = 0x80;   // bit of the player state flags' first byte
};

// 12-byte slots; slot n lists the packets of depth 32n .. 32n + 31, newest first, through the
// packets' link words.
struct OrderingTableLayout {
    static constexpr std::uint32_t kSlotSize = 12;
    static constexpr std::uint32_t kDepthShift = 5;
};

// The three packet forms. Every packet starts with its link word and its draw routine id.
struct PrimitivePacketLayout {
    static constexpr std::uint32_t kLink = 0;      // u32
    static constexpr std::uint32_t kRoutine = 4;   // u32
    static constexpr std::uint32_t kColour = 8;    // r, g, b, then the code byte
    static constexpr std::uint32_t kCode = 11;

    static constexpr std::uint32_t kLineSize = 24;
    static constexpr std::uint32_t kLineFirstPoint = 12;    // i16 x, y
    static constexpr std::uint32_t kLineSecondColour = 16;  // r, g, b
    static constexpr std::uint32_t kLineSecondPoint = 20;

    static constexpr std::uint32_t kPointQuadSize = 28;
    static constexpr std::uint32_t kPointQuadCorners = 12;  // 4 × (i16 x, y)

    static constexpr std::uint32_t kTexturedQuadSize = 44;
    static constexpr std::uint32_t kTexturedQuadCorners = 12;  // 4 × (i16 x, y, u32 texture word)
    static constexpr std::uint32_t kTexturedCornerStride = 8;
    static constexpr std::uint32_t kTextureWord = 4;           // in a corner
    static constexpr std::uint32_t kTextureHighHalf = 6;       // the clut or page half of it
};

// A projected point: screen x and y.
using ScreenPoint = std::array<std::int16_t, 2>;

// Packet link := the slot's head; the slot's head := packet.
void linkPrimitive(PlayerControlMemory mem, std::uint32_t slot, std::uint32_t packet);
// Names the packet's draw routine, lists it in the slot of the current sort depth and moves the
// packet pointer past it.
void submitPrimitive(PlayerControlMemory mem, std::uint32_t packet, std::uint32_t size, std::uint32_t routine);

// The depth cue: 255 below 13600, then falling by one every 80 units to 0 at 34000.
std::uint8_t depthCueFade(std::int32_t distance);
// Fades a colour triple by depthCueFade(distance).
void depthCueFactor(std::int32_t distance, std::array<std::uint8_t, 3>& colour);

// Draws the projectile record through packets or, for model types, through `geometry`. Nothing
// unless the render gate is exactly 1; nothing for type 1; types 11..13 and 19..21 are spinning
// models; the others are projected first and drawn by type when on screen and near enough.
void renderProjectile(PlayerControlMemory mem, std::uint32_t record, const GeometryHook& geometry);

// The steps of renderProjectile, one per kind of drawing (S is the projected position; the sort
// depth is already stored).
void drawProjectileTrail(PlayerControlMemory mem, std::uint32_t record, const ScreenPoint& s);
// Throws std::domain_error "Original point renderer divides by zero" for a sort depth of 0,
// before it writes anything.
void drawPointProjectile(PlayerControlMemory mem, std::uint32_t record, const ScreenPoint& s);
void drawDiamondSprite(PlayerControlMemory mem, std::uint32_t record, const ScreenPoint& s);
void drawFlameSprite(PlayerControlMemory mem, std::uint32_t record, const ScreenPoint& s, const GeometryHook& geometry);
void drawGreySprite(PlayerControlMemory mem, std::uint32_t record, const ScreenPoint& s);
void drawTintedSprite(PlayerControlMemory mem, std::uint32_t record, const ScreenPoint& s);
void drawSpinningModel(PlayerControlMemory mem, std::uint32_t record, const GeometryHook& geometry);
void drawScaledModel(PlayerControlMemory mem, std::uint32_t record, const GeometryHook& geometry);

}  // namespace morvath::original
