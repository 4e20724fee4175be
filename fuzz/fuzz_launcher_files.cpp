// Arbitrary bytes as the files the launcher reads from other processes: the importer's progress
// and error files, and two names from the game's log folder.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "launcher/failed_run_report.h"
#include "launcher/import_progress.h"
#include "launcher/text_files.h"
#include "split_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace morvath::launcher;
    const std::vector<std::uint8_t> bytes(data, data + size);
    if (const auto progress = parseImportProgress(bytes)) {
        if (progress->percent < 0 || progress->percent > 100) __builtin_trap();
        if (decodeUtf8(progress->text) != progress->text) __builtin_trap();  // shown text is valid UTF-8
    }
    const std::string text = decodeUtf8(bytes);
    if (decodeUtf8(text) != text || text.find('\0') != std::string::npos) __builtin_trap();

    const auto [first, second] = morvath::fuzz::splitInput(data, size);
    const std::string_view a(reinterpret_cast<const char*>(first.data()), first.size());
    const std::string_view b(reinterpret_cast<const char*>(second.data()), second.size());
    // A strict order: never both ways, never a name before itself.
    if (earlierRunFolder(a, a) || (earlierRunFolder(a, b) && earlierRunFolder(b, a))) __builtin_trap();
    if (a != b && !earlierRunFolder(a, b) && !earlierRunFolder(b, a)) __builtin_trap();
    return 0;
}
