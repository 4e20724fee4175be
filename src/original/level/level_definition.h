#pragma once
// The level definition (a level file's MAP0 chunk, placed in the image at 0x100000): a 36-byte
// header of counts, then its tables one after another without gaps, in the order below.

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/little_endian.h"

namespace morvath::original {

struct LevelDefinitionLayout {
    static constexpr std::uint32_t kHeaderSize = 36;
    static constexpr std::uint32_t kVertexCount = 0;         // u16, bit 15 clear
    static constexpr std::uint32_t kFaceCount = 2;           // u16, not 0, bit 15 clear
    static constexpr std::uint32_t kGridWidth = 4;           // u16, cells
    static constexpr std::uint32_t kGridHeight = 6;          // u16, cells
    static constexpr std::uint32_t kStartColumn = 8;         // u16
    static constexpr std::uint32_t kStartRow = 10;           // u16
    static constexpr std::uint32_t kWaypointCount = 12;      // u8
    static constexpr std::uint32_t kLightCount = 13;         // u8
    static constexpr std::uint32_t kSpawnCount = 14;         // u16
    static constexpr std::uint32_t kPickupPlacementCount = 16;  // u16
    static constexpr std::uint32_t kObjectCount = 18;        // u16
    static constexpr std::uint32_t kDoorCount = 20;          // u16
    static constexpr std::uint32_t kLiftCount = 22;          // u16
    static constexpr std::uint32_t kStartDirection = 24;     // u16, 0..7
    static constexpr std::uint32_t kTextureGroupCount = 26;  // u16
    static constexpr std::uint32_t kActionCount = 28;        // u8
    static constexpr std::uint32_t kCommandCount = 29;       // u8
    static constexpr std::uint32_t kTextureCommandCount = 30;  // u16
    static constexpr std::uint32_t kDefinitionWord = 32;     // u32, copied to the header, unused

    // Record sizes, in table order.
    static constexpr std::uint32_t kVertexSize = 8;
    static constexpr std::uint32_t kFaceSize = 20;
    static constexpr std::uint32_t kCellSize = 16;
    static constexpr std::uint32_t kWaypointSize = 8;
    static constexpr std::uint32_t kSpawnSize = 20;
    static constexpr std::uint32_t kPickupPlacementSize = 8;
    static constexpr std::uint32_t kObjectSize = 16;
    static constexpr std::uint32_t kDoorSize = 8;
    static constexpr std::uint32_t kLiftSize = 16;
    static constexpr std::uint32_t kActionSize = 4;
    static constexpr std::uint32_t kCommandSize = 4;
    static constexpr std::uint32_t kLightSize = 28;
    static constexpr std::uint32_t kTextureGroupSize = 4;
    static constexpr std::uint32_t kTextureCommandSize = 4;
};

// Vertex record: i16 x, y, z and two bytes not read.
struct VertexRecordLayout {
    static constexpr std::uint32_t kX = 0, kY = 2, kZ = 4;
};

// Face record: four vertex references (indices in the file, image offsets once linked; a
// negative fourth one makes a triangle), then a u16 and two bytes read by the renderer and the
// lighting (byte 19 bits 0-6 name the face's light record).
struct FaceRecordLayout {
    static constexpr std::uint32_t kVertex0 = 0, kVertex1 = 4, kVertex2 = 8, kVertex3 = 12;
    static constexpr std::uint32_t kSurface = 16;  // u16
    static constexpr std::uint32_t kShade = 18;    // u8
    static constexpr std::uint32_t kLight = 19;    // u8
    static constexpr std::uint8_t kLightIndexMask = 0x7F;  // of the kLight byte: the light record
};

// The spawn entry's fields: original/enemies/spawn_entry.h.

// Object entry (level object placement, 16 bytes): the level objects turn it into an object
// record; the level logic reads the panels' entries.
struct ObjectEntryLayout {
    static constexpr std::uint32_t kColumn = 0, kRow = 1, kType = 2;
    static constexpr std::uint32_t kFlags = 3;              // copied into the record's flags
    static constexpr std::uint32_t kHitPoints = 4;          // hit points / 16
    static constexpr std::uint32_t kContents = 6;           // placement or spawn entry, 255 none
    static constexpr std::uint32_t kSecondContents = 7;     // placement entry, 255 none
    static constexpr std::uint32_t kWidthCells = 8, kDepthCells = 9;
    static constexpr std::uint32_t kFirstTextureGroup = 10;  // u16
    static constexpr std::uint32_t kTextureGroupCount = 12;  // u16
    static constexpr std::uint32_t kFacing = 14;             // u16, eighths of a turn (the panels use its low byte)
    static constexpr std::uint32_t kHitPointUnit = 16;
};

// The two record kinds the level routines touch beyond the geometry.
struct DoorEntryLayout {
    static constexpr std::uint32_t kColumn = 0, kRow = 1, kFlags = 2, kHold = 3, kSwitchesRequired = 4;
    static constexpr std::uint32_t kClosedHeight = 5;  // closed height / 32: the door's cell floor at load
    static constexpr std::uint32_t kOrientation = 6;
};

struct LiftEntryLayout {
    static constexpr std::uint32_t kColumn = 0, kRow = 1, kWidth = 2, kDepth = 3;
    static constexpr std::uint32_t kStop0 = 4;  // / 32; the cell's floor at load
    static constexpr std::uint32_t kStop1 = 5;  // / 32; in the file a raise over the floor, made absolute at load
    static constexpr std::uint32_t kFlags = 7, kCycle = 8, kReturnDelay = 9, kSwitchesRequired = 10;
    static constexpr std::uint32_t kInitialSwitchCount = 11, kKept = 12;
};

// Bits of a lift entry's flags byte; the level logic sets bits 5 to 7 itself.
inline constexpr std::uint8_t kLiftStartsAtStop1 = 0x01;
inline constexpr std::uint8_t kLiftFast = 0x10;          // 64 units a tick instead of 32
inline constexpr std::uint8_t kLiftStartStop1 = 0x20;    // its starting stop is stop 1
inline constexpr std::uint8_t kLiftCycles = 0x40;        // keeps its return delay at both stops
inline constexpr std::uint8_t kLiftCounted = 0x80;       // counted in the started-lift tally

// The counts of a definition, and the size its tables take (the size rule of the level load).
struct LevelDefinitionCounts {
    std::uint32_t vertices = 0, faces = 0, width = 0, height = 0;
    std::uint32_t waypoints = 0, lights = 0, spawns = 0, pickupPlacements = 0, objects = 0;
    std::uint32_t doors = 0, lifts = 0, textureGroups = 0, actions = 0, commands = 0, textureCommands = 0;

    // The counts of a definition's 36-byte header (`header` must hold at least 36 bytes).
    static LevelDefinitionCounts fromHeader(std::span<const std::uint8_t> header) {
        using L = LevelDefinitionLayout;
        auto u16 = [&](std::size_t at) { return std::uint32_t{le::u16(header.data() + at)}; };
        LevelDefinitionCounts c;
        c.vertices = u16(L::kVertexCount);
        c.faces = u16(L::kFaceCount);
        c.width = u16(L::kGridWidth);
        c.height = u16(L::kGridHeight);
        c.waypoints = header[L::kWaypointCount];
        c.lights = header[L::kLightCount];
        c.spawns = u16(L::kSpawnCount);
        c.pickupPlacements = u16(L::kPickupPlacementCount);
        c.objects = u16(L::kObjectCount);
        c.doors = u16(L::kDoorCount);
        c.lifts = u16(L::kLiftCount);
        c.textureGroups = u16(L::kTextureGroupCount);
        c.actions = header[L::kActionCount];
        c.commands = header[L::kCommandCount];
        c.textureCommands = u16(L::kTextureCommandCount);
        return c;
    }

    // In 64 bits: the counts come from outside data.
    // Where the light table starts: after every table from the vertices to the commands.
    std::uint64_t lightTableOffset() const {
        using L = LevelDefinitionLayout;
        return std::uint64_t{L::kHeaderSize} + std::uint64_t{L::kVertexSize} * vertices +
               std::uint64_t{L::kFaceSize} * faces + std::uint64_t{L::kCellSize} * width * height +
               std::uint64_t{L::kWaypointSize} * waypoints + std::uint64_t{L::kSpawnSize} * spawns +
               std::uint64_t{L::kPickupPlacementSize} * pickupPlacements + std::uint64_t{L::kObjectSize} * objects +
               std::uint64_t{L::kDoorSize} * doors + std::uint64_t{L::kLiftSize} * lifts +
               std::uint64_t{L::kActionSize} * actions + std::uint64_t{L::kCommandSize} * commands;
    }
    std::uint64_t definitionSize() const {
        using L = LevelDefinitionLayout;
        return lightTableOffset() + std::uint64_t{L::kLightSize} * lights +
               std::uint64_t{L::kTextureGroupSize} * textureGroups +
               std::uint64_t{L::kTextureCommandSize} * textureCommands;
    }
};

}  // namespace morvath::original
