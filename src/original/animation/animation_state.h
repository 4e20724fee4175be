#pragma once
// The console game's 64-byte animation sub-record and the interpreter of its animation programs.
// Every enemy record carries one at +128; the player's weapon animation is the one at 658024.
//
// An animation program is a run of u16 words: word 0 is the frame duration in ticks, word 1 is
// not read, and from word 2 on each word is a frame word (bit 15 clear: an index into the frame
// table) or a command word (bit 15 set: command in bits 8..14, argument in bits 0..7).

#include <cstdint>

#include "original/image/player_control_memory.h"

namespace morvath::original {

struct AnimationStateLayout {
    static constexpr std::uint32_t kSize = 64;

    // Sprite packet fields that the weapon routines fill (their meaning belongs to the sprite
    // routines): bytes +0, +1, +4, +5, +8, +9, +12, +13 and words +2, +6.
    static constexpr std::uint32_t kSpriteByte0 = 0;        // u8
    static constexpr std::uint32_t kSpriteByte1 = 1;        // u8
    static constexpr std::uint32_t kSpriteSourceWord = 2;   // u16, copied from the address at +32
    static constexpr std::uint32_t kSpriteByte4 = 4;        // u8
    static constexpr std::uint32_t kSpriteByte5 = 5;        // u8
    static constexpr std::uint32_t kSpriteWord6 = 6;        // u16
    static constexpr std::uint32_t kSpriteByte8 = 8;        // u8
    static constexpr std::uint32_t kSpriteByte9 = 9;        // u8
    static constexpr std::uint32_t kSpriteByte12 = 12;      // u8
    static constexpr std::uint32_t kSpriteByte13 = 13;      // u8

    static constexpr std::uint32_t kFrameRecord = 16;       // u32: frame table + 12 × frame index
    static constexpr std::uint32_t kFrameTable = 20;        // u32: 12-byte frame records
    static constexpr std::uint32_t kProgramCounter = 24;    // u32: address of the current program word
    static constexpr std::uint32_t kLoopStart = 28;         // u32: program + 4
    static constexpr std::uint32_t kSourceAddress = 32;     // u32: an address whose u16 goes to +2
    static constexpr std::uint32_t kSpriteObject = 36;      // u32: second address (weapon sprite object)
    static constexpr std::uint32_t kSpriteScreenX = 40;     // u16
    static constexpr std::uint32_t kSpriteScreenY = 42;     // u16
    static constexpr std::uint32_t kTimer = 48;             // u16: ticks until the next frame
    static constexpr std::uint32_t kFrameDuration = 50;     // u16
    static constexpr std::uint32_t kSpriteScale = 52;       // u16, 1/256 units (enemy sprites)
    static constexpr std::uint32_t kFlags = 54;             // u8 (the byte after it is cleared with it)
    static constexpr std::uint32_t kEventArgument = 56;     // u16: argument of the last event command
    static constexpr std::uint32_t kLoopCounter = 58;       // u16
    static constexpr std::uint32_t kFrameWord = 60;         // u16: the frame word shown

    static constexpr std::uint32_t kFrameRecordSize = 12;
    // Offsets inside an animation program.
    static constexpr std::uint32_t kProgramDuration = 0;    // u16 word 0
    static constexpr std::uint32_t kProgramFirstWord = 4;   // word 2: the loop start
};

// An entry of a sequence table (an enemy's, the weapon's): where one sequence's frames and
// program lie.
struct AnimationSequenceLayout {
    static constexpr std::uint32_t kSize = 8;
    static constexpr std::uint32_t kFrameTable = 0;  // u32: 12-byte frame records
    static constexpr std::uint32_t kProgram = 4;     // u32: the animation program
};

// Bits of the flags byte (+54).
inline constexpr std::uint8_t kAnimationFlagSet = 0x01;       // set and cleared by commands 3 and 4
inline constexpr std::uint8_t kAnimationStopped = 0x02;       // stop, loop end
inline constexpr std::uint8_t kAnimationStoppedOther = 0x04;  // second kind of stop
inline constexpr std::uint8_t kAnimationMarker = 0x08;        // set by command 9 (enemies: fire event)
inline constexpr std::uint8_t kAnimationEvent = 0x10;         // an event command ran in this step
inline constexpr std::uint8_t kAnimationMirrored = 0x20;      // enemy sprites: draw mirrored

// Commands of an animation program's command words.
enum class AnimationCommand : std::uint8_t {
    Event = 1,
    Loop = 2,
    SetFlag = 3,
    ClearFlag = 4,
    Stop = 6,
    StopOther = 8,
    Mark = 9,
};

// A command word: bit 15 set, command in bits 8..14, argument in bits 0..7.
constexpr std::uint16_t animationCommandWord(AnimationCommand command, std::uint8_t argument = 0) {
    return static_cast<std::uint16_t>(0x8000 | (static_cast<unsigned>(command) << 8) | argument);
}

// A typed view of one animation sub-record: the image view plus the record's address.
class AnimationStateView {
public:
    using L = AnimationStateLayout;

    AnimationStateView(PlayerControlMemory mem, std::uint32_t address) : mem_(mem), address_(address) {}

    std::uint32_t address() const { return address_; }
    PlayerControlMemory memory() const { return mem_; }

    std::uint32_t frameRecord() const { return mem_.read32(address_ + L::kFrameRecord); }
    void setFrameRecord(std::uint32_t v) const { mem_.write32(address_ + L::kFrameRecord, v); }
    std::uint32_t frameTable() const { return mem_.read32(address_ + L::kFrameTable); }
    void setFrameTable(std::uint32_t v) const { mem_.write32(address_ + L::kFrameTable, v); }
    std::uint32_t programCounter() const { return mem_.read32(address_ + L::kProgramCounter); }
    void setProgramCounter(std::uint32_t v) const { mem_.write32(address_ + L::kProgramCounter, v); }
    std::uint32_t loopStart() const { return mem_.read32(address_ + L::kLoopStart); }
    void setLoopStart(std::uint32_t v) const { mem_.write32(address_ + L::kLoopStart, v); }
    std::uint32_t sourceAddress() const { return mem_.read32(address_ + L::kSourceAddress); }
    void setSourceAddress(std::uint32_t v) const { mem_.write32(address_ + L::kSourceAddress, v); }
    std::uint32_t spriteObject() const { return mem_.read32(address_ + L::kSpriteObject); }
    void setSpriteObject(std::uint32_t v) const { mem_.write32(address_ + L::kSpriteObject, v); }
    std::uint16_t timer() const { return mem_.read16(address_ + L::kTimer); }
    void setTimer(std::uint16_t v) const { mem_.write16(address_ + L::kTimer, v); }
    std::uint16_t frameDuration() const { return mem_.read16(address_ + L::kFrameDuration); }
    void setFrameDuration(std::uint16_t v) const { mem_.write16(address_ + L::kFrameDuration, v); }
    std::uint16_t spriteScale() const { return mem_.read16(address_ + L::kSpriteScale); }
    void setSpriteScale(std::uint16_t v) const { mem_.write16(address_ + L::kSpriteScale, v); }
    std::uint8_t flags() const { return mem_.read8(address_ + L::kFlags); }
    void setFlags(std::uint8_t v) const { mem_.write8(address_ + L::kFlags, v); }
    bool hasFlag(std::uint8_t bits) const { return (flags() & bits) != 0; }
    std::uint16_t eventArgument() const { return mem_.read16(address_ + L::kEventArgument); }
    void setEventArgument(std::uint16_t v) const { mem_.write16(address_ + L::kEventArgument, v); }
    std::uint16_t loopCounter() const { return mem_.read16(address_ + L::kLoopCounter); }
    void setLoopCounter(std::uint16_t v) const { mem_.write16(address_ + L::kLoopCounter, v); }
    std::uint16_t frameWord() const { return mem_.read16(address_ + L::kFrameWord); }
    void setFrameWord(std::uint16_t v) const { mem_.write16(address_ + L::kFrameWord, v); }

private:
    PlayerControlMemory mem_;
    std::uint32_t address_;
};

// Runs the command words at the program counter until a frame word (left under the program
// counter) or a stopping command (left under it too). Clears the event flag first.
// A program that loops without ever reaching a frame word would never return; after
// kAnimationCommandLimit command words this throws std::runtime_error naming the program.
void runAnimationCommands(PlayerControlMemory mem, std::uint32_t state);

// One tick: counts the timer down; when it reaches 0, reloads it, moves to the next program word,
// runs the commands and, unless the program stopped, shows the frame word reached.
void stepAnimation(PlayerControlMemory mem, std::uint32_t state);

// Command words run by one call before it gives up on the program. A legitimate program runs a
// loop at most 256 times (the argument is 8 bits), so this leaves room for 4096 commands per pass.
inline constexpr std::uint32_t kAnimationCommandLimit = 1u << 20;

}  // namespace morvath::original
