/*
 * Registers inputs for fuzz_disc_executable, each a built PSX executable joined to a mission text.
 * Most seeds vary one side and leave the other at its builder's defaults, so a change in behaviour
 * points to one cause.
 */
#include <string>

#include "../split_input.h"
#include "fixtures/mission_text_builder.h"
#include "fixtures/psx_executable_builder.h"
#include "seed_registry.h"

namespace morvath::fuzz {
namespace {

fixtures::Bytes seed(const fixtures::PsxExecutableBuilder& exe, const fixtures::MissionTextBuilder& missions) {
    // The text needs a name because the span below only points into it; it must live until
    // joinInput has returned.
    const std::string text = missions.build();
    return joinInput(exe.build(), std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

const SeedRegistration seeds("fuzz_disc_executable", [] {
    using fixtures::MissionTextBuilder;
    using fixtures::PsxExecutableBuilder;
    const MissionTextBuilder campaign;
    MissionTextBuilder oddLines = MissionTextBuilder().missionCount(34).lineEnding("\n").finalLineEnding(false);
    // Three lines that come close to a mission number: another leading number, a space in front,
    // and a letter directly behind.
    oddLines.preamble("4.1.1 no").preamble(" 1.1.1 no").preamble("1.1.1x");
    oddLines.mission(33).extraLines.push_back("3.9.0 last");
    // The body lengths sit around kTablesBodyLength: 4096 bytes over, one byte under, and zero.
    return std::vector<fixtures::Bytes>{
        seed(PsxExecutableBuilder(), campaign),
        seed(PsxExecutableBuilder().bodyLength(PsxExecutableBuilder::kTablesBodyLength + 4096).scatterPointers(5),
             oddLines),
        seed(PsxExecutableBuilder(), MissionTextBuilder().missionCount(36)),
        seed(PsxExecutableBuilder().bodyLength(0), campaign),
        seed(PsxExecutableBuilder().bodyLength(PsxExecutableBuilder::kTablesBodyLength - 1), campaign),
        seed(PsxExecutableBuilder().loadAddress(0x80000000), campaign),
        seed(PsxExecutableBuilder().truncateFile(100), campaign),
    };
});

}  // namespace
}  // namespace morvath::fuzz
