#pragma once
// The level header: 180 bytes of the image that the level routines fill from the level
// definition and every other routine reads: counts, grid size and origin, table addresses.

#include <cstdint>

#include "original/image/player_control_memory.h"

namespace morvath::original {

struct LevelHeaderLayout {
    static constexpr std::uint32_t kImageOffset = 658376;
    static constexpr std::uint32_t kSize = 180;

    static constexpr std::uint32_t kTotals = 0;  // 37 × u16 per-kind totals (mission totals)
    static constexpr std::uint32_t kTotalCount = 37;
    static constexpr std::uint32_t kDoorKind = 33;  // total(33): the level's doors; its tally, the unlocked ones
    static constexpr std::uint32_t kLiftKind = 34;  // total(34): the level's lifts; its tally, the started ones
    static constexpr std::uint32_t kVertexCount = 76;          // u16
    static constexpr std::uint32_t kFaceCount = 78;            // u16
    static constexpr std::uint32_t kWaypointCount = 80;        // u16, zone waypoints (8-byte records)
    static constexpr std::uint32_t kSpawnCount = 82;           // u16, spawn entries, at most 128
    static constexpr std::uint32_t kPickupPlacementCount = 84; // u16, at most 128
    static constexpr std::uint32_t kObjectCount = 86;          // u16, object entries, at most 128
    static constexpr std::uint32_t kDoorCount = 88;            // u16, at most 64
    static constexpr std::uint32_t kLiftCount = 90;            // u16, lift records, at most 32
    static constexpr std::uint32_t kStartColumn = 92;          // u16
    static constexpr std::uint32_t kStartRow = 94;             // u16
    static constexpr std::uint32_t kStartDirection = 96;       // u16, 0..7
    static constexpr std::uint32_t kActionCount = 98;          // u8, level actions, at most 128
    static constexpr std::uint32_t kCommandCount = 99;         // u8, level commands, at most 128
    static constexpr std::uint32_t kDefinitionWord = 100;      // u32 copied from the definition, unused
    static constexpr std::uint32_t kGridWidth = 104;           // u16, cells
    static constexpr std::uint32_t kGridHeight = 106;          // u16, cells
    static constexpr std::uint32_t kGridOriginX = 108;         // u16, width × 256
    static constexpr std::uint32_t kGridOriginZ = 110;         // u16, height × 256
    static constexpr std::uint32_t kTextureGroupCount = 112;   // u16, at most 256
    static constexpr std::uint32_t kTextureCommandCount = 114; // u16
    static constexpr std::uint32_t kLightCount = 116;          // u16
    static constexpr std::uint32_t kSecretCount = 118;         // u16, highest secret area number
    static constexpr std::uint32_t kCellTable = 120;           // u32 image offsets from here on
    static constexpr std::uint32_t kFaceTable = 124;
    static constexpr std::uint32_t kSpawnTable = 128;
    static constexpr std::uint32_t kVertexTable = 132;
    static constexpr std::uint32_t kWaypointTable = 136;
    static constexpr std::uint32_t kPickupPlacementTable = 140;
    static constexpr std::uint32_t kObjectTable = 144;
    static constexpr std::uint32_t kDoorTable = 148;
    static constexpr std::uint32_t kLiftTable = 152;
    static constexpr std::uint32_t kActionTable = 156;
    static constexpr std::uint32_t kCommandTable = 160;
    static constexpr std::uint32_t kDefinition = 164;          // the level definition (0x100000)
    static constexpr std::uint32_t kTextureGroupTable = 168;
    static constexpr std::uint32_t kTextureCommandTable = 172; // just past the other tables
    static constexpr std::uint32_t kLightTable = 176;

    // Caps the level routines put on the counts (the tables keep their full size).
    static constexpr std::uint16_t kMaxSpawns = 128;
    static constexpr std::uint16_t kMaxPickupPlacements = 128;
    static constexpr std::uint16_t kMaxObjects = 128;
    static constexpr std::uint16_t kMaxDoors = 64;
    static constexpr std::uint16_t kMaxLifts = 32;
    static constexpr std::uint16_t kMaxTextureGroups = 256;
    static constexpr std::uint8_t kMaxActions = 128;
    static constexpr std::uint8_t kMaxCommands = 128;
};

// The header at `address` (the image's own at 658376 unless a routine is handed another).
class LevelHeaderView {
public:
    using L = LevelHeaderLayout;
    explicit LevelHeaderView(PlayerControlMemory mem, std::uint32_t address = L::kImageOffset)
        : mem_(mem), address_(address) {}

    std::uint32_t address() const { return address_; }
    std::uint32_t fieldAddress(std::uint32_t field) const { return address_ + field; }

    std::uint16_t total(std::uint32_t kind) const { return u16(L::kTotals + 2 * kind); }
    void setTotal(std::uint32_t kind, std::uint16_t v) const { setU16(L::kTotals + 2 * kind, v); }
    std::uint16_t vertexCount() const { return u16(L::kVertexCount); }
    std::uint16_t faceCount() const { return u16(L::kFaceCount); }
    std::uint16_t waypointCount() const { return u16(L::kWaypointCount); }
    std::uint16_t spawnCount() const { return u16(L::kSpawnCount); }
    std::uint16_t pickupPlacementCount() const { return u16(L::kPickupPlacementCount); }
    std::uint16_t objectCount() const { return u16(L::kObjectCount); }
    std::uint16_t doorCount() const { return u16(L::kDoorCount); }
    std::uint16_t liftCount() const { return u16(L::kLiftCount); }
    std::uint16_t startColumn() const { return u16(L::kStartColumn); }
    std::uint16_t startRow() const { return u16(L::kStartRow); }
    std::uint16_t startDirection() const { return u16(L::kStartDirection); }
    std::uint8_t actionCount() const { return mem_.read8(address_ + L::kActionCount); }
    std::uint8_t commandCount() const { return mem_.read8(address_ + L::kCommandCount); }
    std::uint32_t definitionWord() const { return u32(L::kDefinitionWord); }
    std::uint16_t gridWidth() const { return u16(L::kGridWidth); }
    std::uint16_t gridHeight() const { return u16(L::kGridHeight); }
    std::uint16_t gridOriginX() const { return u16(L::kGridOriginX); }
    std::uint16_t gridOriginZ() const { return u16(L::kGridOriginZ); }
    std::uint16_t textureGroupCount() const { return u16(L::kTextureGroupCount); }
    std::uint16_t textureCommandCount() const { return u16(L::kTextureCommandCount); }
    std::uint16_t lightCount() const { return u16(L::kLightCount); }
    std::uint16_t secretCount() const { return u16(L::kSecretCount); }
    std::uint32_t cellTable() const { return u32(L::kCellTable); }
    std::uint32_t faceTable() const { return u32(L::kFaceTable); }
    std::uint32_t spawnTable() const { return u32(L::kSpawnTable); }
    std::uint32_t vertexTable() const { return u32(L::kVertexTable); }
    std::uint32_t waypointTable() const { return u32(L::kWaypointTable); }
    std::uint32_t pickupPlacementTable() const { return u32(L::kPickupPlacementTable); }
    std::uint32_t objectTable() const { return u32(L::kObjectTable); }
    std::uint32_t doorTable() const { return u32(L::kDoorTable); }
    std::uint32_t liftTable() const { return u32(L::kLiftTable); }
    std::uint32_t actionTable() const { return u32(L::kActionTable); }
    std::uint32_t commandTable() const { return u32(L::kCommandTable); }
    std::uint32_t definition() const { return u32(L::kDefinition); }
    std::uint32_t textureGroupTable() const { return u32(L::kTextureGroupTable); }
    std::uint32_t textureCommandTable() const { return u32(L::kTextureCommandTable); }
    std::uint32_t lightTable() const { return u32(L::kLightTable); }

    // Generic field access for the routines that fill the header.
    std::uint16_t u16(std::uint32_t field) const { return mem_.read16(address_ + field); }
    std::uint32_t u32(std::uint32_t field) const { return mem_.read32(address_ + field); }
    std::uint8_t u8(std::uint32_t field) const { return mem_.read8(address_ + field); }
    void setU16(std::uint32_t field, std::uint16_t value) const { mem_.write16(address_ + field, value); }
    void setU32(std::uint32_t field, std::uint32_t value) const { mem_.write32(address_ + field, value); }
    void setU8(std::uint32_t field, std::uint8_t value) const { mem_.write8(address_ + field, value); }

private:
    PlayerControlMemory mem_;
    std::uint32_t address_;
};

}  // namespace morvath::original
