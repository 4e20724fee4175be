/*
 * Builds small command programs for the level command fuzzer. Each one is a fixed-size header
 * followed by four bytes per command, and the seeds vary the start index, the options and how
 * commands link to each other.
 */
#include "fixtures/level_program.h"
#include "seed_registry.h"

namespace morvath::fuzz {
namespace {

// Options, first command, batteries, the player's x, z and yaw, then commands (see
// fuzz_level_commands.cpp). The player stands in the room's middle, looking along +z.
fixtures::Bytes program(std::uint8_t options, std::uint8_t start, std::uint8_t batteries,
                        std::initializer_list<fixtures::CommandSpec> commands) {
    // The header takes 9 bytes: three single bytes, then three 16-bit values. Command n therefore
    // starts at byte 9 + 4n, and a new header field would shift them all.
    fixtures::Bytes out = fixtures::ByteWriter().u8(options).u8(start).u8(batteries).i16(-256).i16(-256).u16(0).take();
    for (const fixtures::CommandSpec& c : commands) out.insert(out.end(), {c.opcode, c.next, c.amount, c.target});
    return out;
}

const SeedRegistration seeds("fuzz_level_commands", [] {
    namespace cmd = fixtures::cmd;
    using cmd::linkedTo;
    // The first program chains commands 0 to 9, each linked to the next index. The third links
    // command 0 to its own index, and the fourth starts at command 1, ahead of a link from 2 to 3.
    return std::vector<fixtures::Bytes>{
        program(0x05, 0, 1,
                {linkedTo(cmd::light(1, 3), 1), linkedTo(cmd::doorSwitch(0), 2), linkedTo(cmd::panel(0), 3),
                 linkedTo(cmd::liftSwitch(0), 4), linkedTo(cmd::liftLastSwitch(0), 5), linkedTo(cmd::pickup(1), 6),
                 linkedTo(cmd::enemyTrigger(0), 7), linkedTo(cmd::textureStep(9), 8), linkedTo(cmd::nothing(), 9),
                 cmd::extraction()}),
        program(0x01, 0, 0, {linkedTo(cmd::doorLastSwitch(0), 1), linkedTo(cmd::panel(2, 1), 2), cmd::unsupported(12)}),
        program(0x02, 0, 0, {linkedTo(cmd::light(0), 0)}),
        program(0x19, 1, 0, {cmd::panel(0), cmd::panel(1), linkedTo(cmd::panel(3), 3), cmd::doorSwitch(3)}),
        program(0x50, 2, 2, {cmd::extraction(), cmd::light(0), cmd::doorSwitch(2, 4)}),
    };
});

}  // namespace
}  // namespace morvath::fuzz
