#pragma once
// The pickup component: sets the level's pickups up at every load and runs them once a tick with
// the console pickup routines, counts what the player takes, runs out the lamp and goggles, keeps
// the queue of pickup messages the Scene shows as its banner, and makes pickups appear for level
// commands, broken objects, dying enemies, the game modes and co-op. Movable and swappable: co-op
// keeps one per player and exchanges them whole.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "original/enemies/enemy_movement.h"
#include "original/image/player_control_memory.h"

namespace morvath {

struct PickupMessage {
    std::wstring text;
    std::uint32_t hold = 0;  // the text's length in characters
    std::uint32_t age = 0;   // ticks at the front of the queue

    bool operator==(const PickupMessage&) const = default;
};

// The name a pickup kind shows when taken; kind 5 has none, kinds above 27 are "Item".
std::wstring pickupItemName(std::uint32_t kind);

// The message lines the console game keeps for its pickup messages, mirrored from the queue.
struct PickupMessageLineLayout {
    static constexpr std::uint32_t kLines = 641428;    // 4 lines of 12 bytes
    static constexpr std::uint32_t kLineSize = 12;
    static constexpr std::uint32_t kX = 0;             // u16
    static constexpr std::uint32_t kY = 2;             // u16
    static constexpr std::uint32_t kHold = 4;          // u16
    static constexpr std::uint32_t kAge = 6;           // u16
    static constexpr std::uint32_t kTextId = 8;        // u32: names the line, not a text in the image
    static constexpr std::uint32_t kFirstLine = 641476;    // u32: kLines while a message is queued, else 0
    static constexpr std::uint32_t kLineCount = 641480;    // u16
    static constexpr std::uint32_t kFirstTextId = 4167924;  // + 4 per line
    static constexpr std::uint16_t kLineX = 16;
    static constexpr std::uint16_t kLineY = 58;
};

class KelvarinPickups {
public:
    static constexpr std::size_t kMaxMessages = 4;
    static constexpr std::uint32_t kMessageLinger = 40;    // ticks a message stays past its length
    static constexpr std::size_t kMaxMessageLength = 128;  // a restored message's text, at most
    static constexpr std::uint16_t kGearTicks = 900;       // the lamp and the goggles, once taken
    static constexpr std::uint32_t kGearOffSound = 25;
    // The task record handed to the pickup update; only its next link is used.
    static constexpr std::uint32_t kTask = 0x343000;

    std::function<void(std::uint32_t sound)> soundHook;
    std::int32_t takenCount = 0;      // since the last load
    std::int32_t lastTakenKind = 255;
    std::int32_t lastTakenX = 0;
    std::int32_t lastTakenZ = 0;
    original::PlayerControlMemory memory;
    std::vector<PickupMessage> messages;  // at most kMaxMessages, oldest first

    // Per-level set-up after the level's data is in the image: a fresh pool with the level-start
    // pickups placed.
    void load(original::PlayerControlMemory mem);
    // One simulation tick with the player at (x, y, z); returns the message to show, empty for
    // none.
    std::wstring tick(int x, int y, int z);
    // Empties the pool and the message queue.
    void reset();
    // The image offsets of the active pickup records, head first. Throws "Invalid active pickup
    // list" when the list leaves the pool, is misaligned or loops.
    std::vector<std::uint32_t> activePickups() const;
    // The same into `list`, whose storage is reused.
    void activePickups(std::vector<std::uint32_t>& list) const;

    // Counts `amount` on placement entry `entry` and places its pickup once the count reaches the
    // entry's limit (a limit of 0 places at every call). A full pool places nothing.
    void advancePlacement(std::uint32_t amount, std::uint32_t entry);
    // Places a pickup of `kind` with amounts a and b on the centre of a grid cell.
    void placeItem(std::uint32_t kind, int a, int b, std::uint32_t column, std::uint32_t row);
    // The item a dying enemy carries, thrown the way it faces.
    void dropEnemyItem(std::uint32_t enemy);
    // The contents of a destroyed object (placement entry `entry`), thrown out of it in the
    // object's direction.
    void spawnAtObject(std::uint32_t object, std::uint32_t entry);

    // Replaces the queue with one from a co-op snapshot or a replay frame. Every message is
    // checked first ("Invalid co-op pickup messages", "Invalid co-op pickup message age"); a
    // rejected list changes nothing.
    void restoreMessages(const std::vector<PickupMessage>& list);
    // Throws what restoreMessages would for `list`.
    static void checkMessages(const std::vector<PickupMessage>& list);

    // Ages the front message, drops the ones that have run out, and returns the front's text.
    std::wstring currentMessage();
    // Mirrors the queue into the console game's message lines (nothing before the first load).
    void syncMessageLines();

private:
    // The tick's lists and grid copy, kept so that a steady tick allocates nothing.
    std::vector<std::uint32_t> tickBefore, tickAfter;
    original::LevelGridCopy tickGrid;

    // Takes the free head, clears it and places a resting pickup on the centre of (column, row),
    // at the head of the active list; the caller has checked that a record is free.
    void placeRecord(std::uint8_t kind, std::uint8_t a, std::uint8_t b, std::uint32_t column, std::uint32_t row);
};

}  // namespace morvath
