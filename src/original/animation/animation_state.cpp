/*
 * Advances an animation program tick by tick inside the console game's memory image. stepAnimation
 * counts the timer down and, when a frame is due, moves one word on and hands over to
 * runAnimationCommands, which executes command words until it meets a frame word or a stop. All
 * state lives in the 64-byte sub-record, so the two work together through its program counter and
 * flags; the stop flags tell stepAnimation whether a new frame may be shown.
 */
#include "original/animation/animation_state.h"

#include <cstdio>
#include <stdexcept>
#include <string>

namespace morvath::original {
namespace {

[[noreturn]] void throwEndlessProgram(const AnimationStateView& a) {
    char text[128];
    std::snprintf(text, sizeof text,
                  "Animation program at image offset 0x%06X loops without a frame word (animation state 0x%06X)",
                  static_cast<unsigned>(a.loopStart() - AnimationStateLayout::kProgramFirstWord),
                  static_cast<unsigned>(a.address()));
    throw std::runtime_error(text);
}

}  // namespace

void runAnimationCommands(PlayerControlMemory mem, std::uint32_t state) {
    const AnimationStateView a(mem, state);
    a.setFlags(a.flags() & ~kAnimationEvent);
    for (std::uint32_t executed = 0;; ++executed) {
        const std::uint32_t pc = a.programCounter();
        const std::uint16_t word = mem.read16(pc);
        if ((word & 0x8000) == 0) return;  // a frame word: the caller shows it
        // Tested after the frame-word check, so a frame word that follows exactly
        // kAnimationCommandLimit commands still returns normally.
        if (executed == kAnimationCommandLimit) throwEndlessProgram(a);

        const auto command = static_cast<AnimationCommand>((word >> 8) & 0x7F);
        const std::uint8_t argument = word & 0xFF;
        std::uint32_t next = pc + 2;
        switch (command) {
            case AnimationCommand::Event:
                a.setEventArgument(argument);
                a.setFlags(a.flags() | kAnimationEvent);
                break;
            case AnimationCommand::Loop:
                // A counter of 0 means the loop is not yet counting, so the argument is loaded.
                // Argument 3 jumps back with the counter at 3, 2 and 1 and stops on the fourth
                // arrival, so the body runs four times; argument 0 leaves the counter at 0 and
                // repeats for good.
                if (a.loopCounter() == 0) {
                    a.setLoopCounter(argument);
                } else {
                    a.setLoopCounter(static_cast<std::uint16_t>(a.loopCounter() - 1));
                    if (a.loopCounter() == 0) {
                        a.setFlags(a.flags() | kAnimationStopped);
                        return;
                    }
                }
                next = a.loopStart();
                break;
            case AnimationCommand::SetFlag:
                a.setFlags(a.flags() | kAnimationFlagSet);
                break;
            case AnimationCommand::ClearFlag:
                a.setFlags(a.flags() & ~kAnimationFlagSet);
                break;
            case AnimationCommand::Stop:
                a.setFlags(a.flags() | kAnimationStopped);
                return;
            case AnimationCommand::StopOther:
                a.setFlags(a.flags() | kAnimationStoppedOther);
                return;
            case AnimationCommand::Mark:
                a.setFlags(a.flags() | kAnimationMarker);
                break;
            default:
                break;  // commands 0, 5, 7 and 10..127 do nothing
        }
        a.setProgramCounter(next);
    }
}

void stepAnimation(PlayerControlMemory mem, std::uint32_t state) {
    const AnimationStateView a(mem, state);
    a.setTimer(static_cast<std::uint16_t>(a.timer() - 1));
    if (a.timer() != 0) return;
    a.setTimer(a.frameDuration());
    // One word past the current one; startAnimationSequence leaves the counter at program + 2, so
    // the first step lands on word 2.
    a.setProgramCounter(a.programCounter() + 2);
    runAnimationCommands(mem, state);
    if (a.hasFlag(kAnimationStopped | kAnimationStoppedOther)) return;  // the last frame stays
    const std::uint16_t word = mem.read16(a.programCounter());
    // Bit 15 is clear in a frame word, so the index is 0..32767; word 5 gives frame table + 60.
    const auto index = static_cast<std::int16_t>(word);
    a.setFrameRecord(a.frameTable() +
                     static_cast<std::uint32_t>(static_cast<std::int32_t>(index)) *
                         AnimationStateLayout::kFrameRecordSize);
    a.setFrameWord(word);
}

}  // namespace morvath::original
