/*
 * Passes each sprite failure to the session sink, then uses the set of keys already seen to decide
 * whether the error file gets a line too.
 */
#include "enemies/sprites/sprite_failure_reports.h"

#include "platform/system/append_file.h"
#include "platform/diagnostics/session_log.h"

namespace morvath {

void SpriteFailureReports::report(const std::filesystem::path& dataRoot, std::uint32_t frameKey,
                                  const std::string& message) {
    if (sessionError) sessionError(message);
    // The key is recorded before the file is opened, so a key whose first write fails is not tried
    // again.
    if (!reportedSpriteFailures.insert(frameKey).second) return;
    plat::AppendFile file(runtimeErrorLogPath(dataRoot));
    if (file.isOpen()) file.append(message + "\n");
}

SpriteFailureReports& spriteFailureReports() {
    static SpriteFailureReports reports{{}, [](std::string_view text) { plat::logSessionError(text); }};
    return reports;
}

std::filesystem::path runtimeErrorLogPath(const std::filesystem::path& dataRoot) {
    return dataRoot / "decompilation" / "reports" / "runtime-errors.log";
}

}  // namespace morvath
