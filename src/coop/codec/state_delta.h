#pragma once
// The state delta: how a large byte state (the mapped image, the level's lights) travels to a
// receiver that holds the previous version of it. Each side keeps a baseline per stream; the
// sender writes the runs where the state differs from its baseline, the receiver applies them to
// its own, and both baselines then equal the state.
//
// Wire form, in a CoopPacket, all u32: reset (1: the receiver first replaces its baseline with
// zeros at the state's size), then runs of offset, length (at least 1) and the state's bytes, in
// ascending order without overlap and inside the state, then the end mark 0xFFFFFFFF. An empty
// baseline means nothing was sent yet, so the first delta of a stream always resets.

#include <cstdint>
#include <span>
#include <vector>

#include "coop/codec/coop_packet.h"

namespace morvath::coop {

inline constexpr std::uint32_t kDeltaKeep = 0;
inline constexpr std::uint32_t kDeltaReset = 1;
inline constexpr std::uint32_t kDeltaEnd = 0xFFFFFFFF;
inline constexpr std::uint32_t kDeltaRunLimit = 65536;  // bytes in one run
inline constexpr std::uint32_t kDeltaBridge = 16;       // equal bytes a run spans rather than end

// Appends the delta of `state` against `baseline` and makes `baseline` equal to `state`. Runs
// begin and end with a differing byte and span gaps of up to 16 equal bytes. Throws "Co-op packet
// too large" when a run would take the packet past 8 MiB; the packet and the baseline are then as
// they were.
void encodeStateDelta(CoopPacket& packet, std::span<const std::uint8_t> state, std::vector<std::uint8_t>& baseline);

// Applies one delta from `reader` to `baseline`, the receiver's copy of a state of
// `expectedLength` bytes, whatever encoder made it. Throws "Invalid co-op delta reset" (a reset
// word above 1), "Missing co-op state baseline" (no reset, and a baseline of another size),
// "Invalid co-op state delta" (an empty run, one that starts before the previous one ends, or one
// that does not lie inside the state) or "Truncated co-op packet". The whole delta is checked
// before anything is applied: a refused one leaves the baseline and the reader as they were.
void applyStateDelta(CoopPacketReader& reader, std::vector<std::uint8_t>& baseline, std::uint64_t expectedLength);

// What one applied delta replaced in a baseline, so that a receiver that refuses the rest of its
// message can put the baseline back as it was.
class StateDeltaUndo {
public:
    // Puts back what the last apply replaced (nothing when none was recorded) and forgets it.
    void restore(std::vector<std::uint8_t>& baseline);
    // Forgets what was recorded, keeping the storage.
    void clear();
    // Calls `each(offset, length)` for every run the last apply wrote into a kept baseline, in
    // order; false (and no call) when nothing was recorded or the delta started the baseline anew.
    template <typename Each>
    bool forEachRun(Each each) const {
        if (!recorded_ || reset_) return false;
        for (const std::uint64_t run : runs_) each(static_cast<std::size_t>(run >> 32), static_cast<std::size_t>(run & 0xFFFFFFFF));
        return true;
    }

private:
    friend void applyStateDelta(CoopPacketReader&, std::vector<std::uint8_t>&, std::uint64_t, StateDeltaUndo&);
    bool recorded_ = false;
    bool reset_ = false;
    std::vector<std::uint8_t> previous_;  // the whole old baseline after a reset, else the runs' old bytes
    std::vector<std::uint64_t> runs_;     // offset << 32 | length of each run, in order
};

// applyStateDelta, recording in `undo` what the delta replaces.
void applyStateDelta(CoopPacketReader& reader, std::vector<std::uint8_t>& baseline, std::uint64_t expectedLength,
                     StateDeltaUndo& undo);

// Reads one whole delta without applying it and returns its bytes, checking everything that needs
// no baseline: the reset word, runs that are not empty and come in ascending order without
// overlap, their bytes and the end mark. Throws what applyStateDelta throws for those; the reader
// stays where it was.
std::span<const std::uint8_t> takeStateDelta(CoopPacketReader& reader);

}  // namespace morvath::coop
