/*
 * Plays the level's texture command sequences and keeps one current frame word per group. Loading
 * splits the command table into sequences, ties each group to one and steps it to its first frame;
 * the tick then counts delays and steps again. Groups and frames are parallel vectors, so both
 * must come from the same load. Sequence positions are image offsets, and the commands are read
 * from the image each time.
 */
#include "world/level/texture_animation.h"

#include <stdexcept>

#include "original/level/level_definition.h"
#include "original/level/level_header.h"
#include "original/runtime/random_state.h"

namespace morvath {

namespace {

using original::LevelHeaderView;
namespace cmd = texture_command;

constexpr std::uint32_t kCommandSize = original::LevelDefinitionLayout::kTextureCommandSize;
constexpr std::uint32_t kGroupSize = original::LevelDefinitionLayout::kTextureGroupSize;
constexpr std::int32_t kEntryStep = kCommandSize;
constexpr std::int32_t kWordOffset = 2;    // command entry: key, then word
constexpr int kMaxEntriesPerStep = 1024;   // a sequence without a frame or a stop must not hang

std::int32_t delayFor(std::uint16_t command, original::PlayerControlMemory mem) {
    // Commands 2 to 5 give 1 to 4 ticks: command 4 is 4 - 2 + 1 = 3.
    if (command <= cmd::kDelay1 + 3) return command - cmd::kDelay1 + 1;
    if (command == cmd::kDelay16) return 16;
    // Command 7 gives the mask 3 and so 1 to 4 ticks; command 10 gives 31 and so 1 to 32. The
    // added 1 keeps a delay from being 0.
    const std::uint32_t mask = (1u << (command - 5)) - 1;
    return static_cast<std::int32_t>((original::nextRandom(mem) & mask) + 1);
}

}  // namespace

void stepTextureAnimation(TextureAnimationGroup& group, original::PlayerControlMemory mem, std::uint32_t& frame) {
    for (int examined = 0; examined < kMaxEntriesPerStep; ++examined) {
        // Running off the end stops the group and leaves the frame word as it was, so the last
        // frame stays up.
        if (group.current >= group.end) {
            group.stopped = 1;
            return;
        }
        const std::uint16_t word = mem.read16(static_cast<std::uint32_t>(group.current + kWordOffset));
        // The position stays on the frame entry, which is why the tick moves one entry on before
        // stepping again.
        if (!(word & cmd::kCommandBit)) {
            frame = word;
            return;
        }
        const std::uint16_t command = word & 0x7FFF;
        if (command < cmd::kLoop || command > cmd::kStop) {
            throw std::runtime_error("Unknown original texture animation command");
        }
        if (command == cmd::kLoop) {
            // Looping costs no time by itself, so a sequence holding only a loop goes round until
            // the entry limit throws.
            group.current = group.start;
        } else if (command == cmd::kStop) {
            group.stopped = 1;
            return;
        } else {
            // The delay is also the reload value, so it holds for all following frames until
            // another delay command: after a delay of 3, two frames in a row last 3 ticks each.
            group.delayCounter = group.delay = delayFor(command, mem);
            group.current += kEntryStep;
        }
    }
    throw std::runtime_error("Cyclic original texture animation commands");
}

void loadTextureAnimations(std::vector<TextureAnimationGroup>& groups, original::PlayerControlMemory mem,
                           std::vector<std::uint32_t>& frames) {
    // Emptied up front while the new data is built in local vectors, so a throw leaves no
    // half-built groups behind.
    groups.clear();
    frames.clear();
    const LevelHeaderView header(mem);

    // A sequence starts wherever the key differs from the previous entry's. Offsets in unsigned
    // 32-bit arithmetic: a table the image does not hold fails at its first read.
    const std::uint32_t commandTable = header.textureCommandTable();
    const std::uint32_t commandCount = header.textureCommandCount();
    const auto tableEnd = static_cast<std::int32_t>(commandTable + kCommandSize * commandCount);
    std::vector<std::int32_t> sequenceStarts;
    for (std::uint32_t i = 0; i < commandCount; ++i) {
        const std::uint32_t entry = commandTable + kCommandSize * i;
        const std::uint16_t key = mem.read16(entry);
        // Keys 5, 5, 9, 5 make three sequences, starting at entries 0, 2 and 3. The first entry is
        // tested by index, so nothing before the table is read.
        if (i == 0 || key != mem.read16(entry - kCommandSize)) sequenceStarts.push_back(static_cast<std::int32_t>(entry));
    }

    std::vector<TextureAnimationGroup> newGroups;
    std::vector<std::uint32_t> newFrames;
    const std::uint32_t groupTable = header.textureGroupTable();
    const std::uint32_t groupCount = header.textureGroupCount();
    newGroups.reserve(groupCount);
    newFrames.reserve(groupCount);
    for (std::uint32_t j = 0; j < groupCount; ++j) {
        const std::uint32_t entry = groupTable + kGroupSize * j;
        const std::uint16_t sequence = mem.read16(entry);
        TextureAnimationGroup group;
        group.state = mem.read8(entry + 2);
        group.limit = mem.read8(entry + 3);
        std::uint32_t frame = 0;
        if (sequence == cmd::kNoSequence) {
            group.stopped = 1;
        } else {
            // A group names its sequence by position in the table, not by key.
            if (sequence >= sequenceStarts.size()) throw std::runtime_error("Invalid original texture animation group");
            group.start = group.current = sequenceStarts[sequence];
            group.end = sequence + 1u < sequenceStarts.size() ? sequenceStarts[sequence + 1] : tableEnd;
            // Shows the first frame at once and takes in any delay placed before it. Random delays
            // are drawn here too, in group order.
            stepTextureAnimation(group, mem, frame);
        }
        newGroups.push_back(group);
        newFrames.push_back(frame);
    }
    groups = std::move(newGroups);
    frames = std::move(newFrames);
}

void tickTextureAnimations(std::vector<TextureAnimationGroup>& groups, original::PlayerControlMemory mem,
                           std::vector<std::uint32_t>& frames) {
    for (std::size_t i = 0; i < groups.size(); ++i) {
        TextureAnimationGroup& group = groups[i];
        // Below its limit a group is frozen, and its delay counter does not move either.
        if (group.stopped || group.state < group.limit) continue;
        // The counter starts at 1, so a group without a delay command moves on every tick.
        if (--group.delayCounter != 0) continue;
        group.delayCounter = group.delay;
        group.current += kEntryStep;
        stepTextureAnimation(group, mem, frames.at(i));
    }
}

}  // namespace morvath
