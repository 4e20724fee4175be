#pragma once
// Image offsets shared by many routines: the console game's globals, the level header fields
// most routines read, and the record pools with their list heads. Offsets below 0x400000 are the
// program's own layout; a record kind's field offsets live in that record's own header.

#include <cstdint>

#include "original/level/level_header.h"

namespace morvath::original::layout {

// Console address of the executable body; the body lies in the image at 0x400000.
inline constexpr std::uint32_t kBodyConsoleAddress = 0x80010000;
inline constexpr std::uint32_t kBodyImageOffset = 0x400000;
inline constexpr std::uint32_t kConsoleToImage = 0x7FC10000;  // console address - this = image offset

// Globals
inline constexpr std::uint32_t kCheatFlags = 609180;            // u8: 0x04 no damage, 0x20 unlimited ammunition
inline constexpr std::uint8_t kCheatNoDamage = 0x04;
inline constexpr std::uint8_t kCheatUnlimitedAmmo = 0x20;
inline constexpr std::uint32_t kMissionPaletteNames = 609500;   // + 12·i: u32 offset of mission i's palette name
inline constexpr std::uint32_t kMissionIndices = 614310;        // 8 × u16
inline constexpr std::uint32_t kMissionObjectives = 614689;     // + 5·i: 5 tally indices, 255 = none
inline constexpr std::uint32_t kDifficulty = 614964;            // u16, 0 to 2
inline constexpr std::uint32_t kArctangentTable = 618612;       // 740 × i16
inline constexpr std::uint32_t kSineTable = 620092;             // 4096 × i16, 4.12 fixed point
inline constexpr std::uint32_t kInnerNeighbourCells = 641332;   // 8 (dx, dz) i16 pairs
inline constexpr std::uint32_t kOuterNeighbourCells = 641364;   // 16 (dx, dz) i16 pairs
inline constexpr std::uint32_t kSquareRootTable = 644578;       // 256 × u16
inline constexpr std::uint32_t kMissionOrder = 645120;          // + 2·i: u16 mission index i
inline constexpr std::uint32_t kNonCampaignModeFlag = 647336;   // u8, dormant: cleared at load, never set
inline constexpr std::uint32_t kNonCampaignModeCompanion = 4166974;  // u8, dormant: never set; some mode branches also need it
inline constexpr std::uint32_t kRandomState = 657840;           // 6 × u32
inline constexpr std::uint32_t kEyePosition = 657952;           // x, y, z: 3 × i16
inline constexpr std::uint32_t kRotationMatrix = 657960;        // 3 × 3 i16, 4.12 fixed point
inline constexpr std::uint32_t kPlayerPosition = 657992;        // x, y, z: 3 × i16
inline constexpr std::uint32_t kShooterForwardSpeed = 658020;   // i16
inline constexpr std::uint32_t kWeaponSelectState = 658092;     // u16
inline constexpr std::uint32_t kSelectedWeapon = 658094;        // u16
inline constexpr std::uint32_t kCarriedLoot = 658100;           // 50 bytes
inline constexpr std::uint32_t kIdTagsRecovered = 658146;       // u16
inline constexpr std::uint32_t kTallies = 658150;               // + 2·k: u16 tally of kind k
// The tallies of the door and lift kinds: doors unlocked (by a switch or from the level start)
// and lifts whose switches were completed once.
inline constexpr std::uint32_t kUnlockedDoorCount = kTallies + 2 * LevelHeaderLayout::kDoorKind;  // 658216
inline constexpr std::uint32_t kStartedLiftCount = kTallies + 2 * LevelHeaderLayout::kLiftKind;   // 658218
static_assert(kUnlockedDoorCount == 658216 && kStartedLiftCount == 658218);
inline constexpr std::uint32_t kViewAngles = 658336;            // 3 × i16, 12-bit
inline constexpr std::uint32_t kViewAngle = kViewAngles + 2;    // u16, 12-bit: the view's heading
inline constexpr std::uint32_t kViewPitch = 658344;             // i16, 12-bit
inline constexpr std::uint32_t kLevelHeader = LevelHeaderLayout::kImageOffset;  // 180 bytes
inline constexpr std::uint32_t kPlayerStateFlags = 658576;      // u32
inline constexpr std::uint32_t kNoiseWord = 658140;             // u16, nonzero while the player makes noise
inline constexpr std::uint32_t kVisibilityMask = 658624;        // u16: a cell is visible when its visibility bits meet it
inline constexpr std::uint32_t kRenderGate = 614300;            // u8, 1 from each level start: the per-frame routines run
inline constexpr std::uint32_t kDamagePause = 658224;           // i16 ticks: the player takes no damage while not 0
inline constexpr std::uint32_t kLastDamageKind = 2282408;       // u16
inline constexpr std::uint32_t kPlayerEventWord = 2319848;      // u16: 4 hurt, 5 dead (only in the non-campaign mode)
inline constexpr std::uint32_t kDamageMarker = 4166904;         // u32, set to all ones before every damage
inline constexpr std::uint32_t kSecretsFound = 2312064;         // 256 × u8, entry s = 255 once secret s is found
inline constexpr std::uint32_t kDoorTableCopy = 2312404;        // u32, the door routines' copy of the door table address
inline constexpr std::uint32_t kDoorCountCopy = 2312412;        // u16
inline constexpr std::uint32_t kLiftTableCopy = 2322080;        // u32, the lift routines' copy of the lift table address
inline constexpr std::uint32_t kLiftCountCopy = 2322090;        // u16

// Level header fields most routines read (the whole header: level_header.h).
inline constexpr std::uint32_t kPickupPlacementCount = kLevelHeader + LevelHeaderLayout::kPickupPlacementCount;  // u16
inline constexpr std::uint32_t kDoorCount = kLevelHeader + LevelHeaderLayout::kDoorCount;                        // u16
inline constexpr std::uint32_t kLiftCount = kLevelHeader + LevelHeaderLayout::kLiftCount;                        // u16
inline constexpr std::uint32_t kGridWidth = kLevelHeader + LevelHeaderLayout::kGridWidth;                        // u16, cells
inline constexpr std::uint32_t kGridHeight = kLevelHeader + LevelHeaderLayout::kGridHeight;                      // u16, cells
inline constexpr std::uint32_t kGridOriginX = kLevelHeader + LevelHeaderLayout::kGridOriginX;                    // u16
inline constexpr std::uint32_t kGridOriginZ = kLevelHeader + LevelHeaderLayout::kGridOriginZ;                    // u16
inline constexpr std::uint32_t kGridCellTable = kLevelHeader + LevelHeaderLayout::kCellTable;                    // u32 image offset
inline constexpr std::uint32_t kDoorTable = kLevelHeader + LevelHeaderLayout::kDoorTable;                        // u32 image offset
inline constexpr std::uint32_t kLiftTable = kLevelHeader + LevelHeaderLayout::kLiftTable;                        // u32 image offset
inline constexpr std::uint32_t kLevelDefinitionOffset = kLevelHeader + LevelHeaderLayout::kDefinition;          // u32, holds 0x100000

// Record pools and list heads (32-bit image offsets)
inline constexpr std::uint32_t kLevelDefinition = 0x100000;
inline constexpr std::uint32_t kMissionPaletteNameBase = 0x2B0000;  // + 32·i
inline constexpr std::uint32_t kEnemyPool = 0x300000;               // 128 × 208 bytes
inline constexpr std::uint32_t kEnemyFreeHead = 2319832;
inline constexpr std::uint32_t kEnemyActiveHead = 2319840;
inline constexpr std::uint32_t kEnemyPoolBase = 2319844;
inline constexpr std::uint32_t kTaskPool = 0x310000;                // 256 × 32 bytes
inline constexpr std::uint32_t kTaskPoolBase = 2281140;
inline constexpr std::uint32_t kTaskActiveHead = 2281144;
inline constexpr std::uint32_t kTaskFreeHead = 2281148;
inline constexpr std::uint32_t kTaskCursor = 2281152;               // the record the task walk visits next
inline constexpr std::uint32_t kObjectTable = 0x320000;             // 40-byte records
inline constexpr std::uint32_t kObjectTableAddress = 2320380;
inline constexpr std::uint32_t kDoorSwitchTable = 0x330000;         // 32-byte records, one per door
inline constexpr std::uint32_t kDoorSwitchTableAddress = 2312408;
inline constexpr std::uint32_t kPickupPool = 0x340000;              // 128 × 48 bytes
inline constexpr std::uint32_t kPickupFreeHead = 2321464;
inline constexpr std::uint32_t kPickupPoolBase = 2321472;
inline constexpr std::uint32_t kPickupActiveHead = 2321476;
inline constexpr std::uint32_t kProjectilePool = 0x350000;
inline constexpr std::uint32_t kProjectileActiveHead = 2319104;
inline constexpr std::uint32_t kProjectilePoolBase = 2319108;
inline constexpr std::uint32_t kProjectileFreeHead = 2319112;
inline constexpr std::uint32_t kProjectilePositions = 2316032;      // + 8·k: position vector of record k
inline constexpr std::uint32_t kProjectileVelocities = 2318080;     // + 8·k: velocity vector of record k
inline constexpr std::uint32_t kSpawnTableAddress = 2319828;
inline constexpr std::uint32_t kWeaponSlots = 2320632;              // + 4·i, five slots
inline constexpr std::uint32_t kCurrentWeaponSlot = 2320954;
inline constexpr std::uint32_t kGteState = 2338056;
inline constexpr std::uint32_t kGteSavedState = 2338088;

}  // namespace morvath::original::layout
