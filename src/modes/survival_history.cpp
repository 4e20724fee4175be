/*
 * Turns a run into one line of text and back, and keeps those lines in the history file. Writing
 * goes from the Scene through makeSurvivalRun and survivalHistoryLine to appendSurvivalHistory;
 * reading cuts the text at line feeds and hands each piece to parseSurvivalHistoryLine. Writer and
 * parser must agree on the order of the fields, so a change to one needs the same change in the
 * other. The `recorded` flag in the Scene's survival state keeps a run from being written twice.
 */
#include "modes/survival_history.h"

#include <system_error>

#include "modes/progress_fields.h"
#include "platform/system/append_file.h"
#include "platform/system/read_file.h"
#include "platform/system/utf8.h"
#include "scene/survival_arenas.h"
#include "world/assets/utf8_text.h"

namespace morvath {

namespace {

constexpr std::uint32_t kTicksPerSecond = 30;

std::string quote(std::wstring_view text) {
    std::string out = "\"";
    // Escaping byte by byte is sound in UTF-8, where each byte of a multi-byte character is above
    // 127 and cannot pass for a quote or a backslash. The text a"b is written as "a\"b".
    for (const char c : plat::toUtf8(text)) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + '"';
}

}  // namespace

std::filesystem::path survivalHistoryPath(const Menu& menu) { return menu.userRoot / kSurvivalHistoryFile; }

SurvivalRun makeSurvivalRun(const Scene& scene, std::wstring_view result) {
    const SurvivalState& state = scene.survival;
    SurvivalRun run;
    run.name = state.pack.isQueensRevenge()
                   ? std::wstring(L"Dirov'i Ravoder! - ") + survivalArenaInfo(scene.menu.survivalArena).name
                   : state.pack.name;
    run.kills = static_cast<std::uint32_t>(state.kills);
    run.deaths = state.deaths;
    // Whole seconds, rounded down: 629 ticks give 20.
    run.seconds = state.runTicks / kTicksPerSecond;
    if (scene.enemies) {
        run.ammoUsed = scene.enemies->ammoSpent;
        if (scene.enemies->shotsFired != 0) {
            // Widened to 64 bits before the multiplication, so a large hit count cannot overflow.
            // The division rounds down: 7 hits in 11 shots give 63.
            run.accuracy = static_cast<std::uint32_t>(std::uint64_t{scene.enemies->shotsHit} * 100 /
                                                      scene.enemies->shotsFired);
        }
    }
    run.wavesSurvived = state.wavesSurvived;
    run.skullMask = state.skullMask;
    run.score = static_cast<std::uint64_t>(survivalScore(state));
    run.result = result;
    return run;
}

std::string survivalHistoryLine(const SurvivalRun& run) {
    std::string line = quote(run.name);
    // Each count is widened to one type so that a single loop can print them along with the 64-bit
    // score.
    for (const std::uint64_t n : {std::uint64_t{run.kills}, std::uint64_t{run.deaths}, std::uint64_t{run.seconds},
                                  std::uint64_t{run.ammoUsed}, std::uint64_t{run.accuracy},
                                  std::uint64_t{run.wavesSurvived}, std::uint64_t{run.skullMask}, run.score}) {
        line += ' ' + std::to_string(n);
    }
    return line + ' ' + quote(run.result) + '\n';
}

std::optional<SurvivalRun> parseSurvivalHistoryLine(std::string_view line) {
    ProgressFields fields(line);
    SurvivalRun run;
    const auto name = fields.quoted();
    const auto kills = fields.number();
    const auto deaths = fields.number();
    const auto seconds = fields.number();
    const auto ammoUsed = fields.number();
    const auto accuracy = fields.number();
    const auto wavesSurvived = fields.number();
    const auto skullMask = fields.number();
    const auto score = fields.number64();
    const auto result = fields.quoted();
    if (!result) return std::nullopt;  // every read after a failure fails too
    // The values are matched to SurvivalRun's fields by position, so their order here must follow
    // its declaration.
    return SurvivalRun{utf8ToWide(*name), *kills,         *deaths,    *seconds, *ammoUsed,
                       *accuracy,         *wavesSurvived, *skullMask, *score,   utf8ToWide(*result)};
}

std::vector<SurvivalRun> parseSurvivalHistory(std::string_view text) {
    std::vector<SurvivalRun> runs;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line may lack a line feed. Then all that is left is removed; npos + 1 would
        // wrap to 0, remove nothing and loop for ever.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (auto run = parseSurvivalHistoryLine(line)) runs.push_back(std::move(*run));
    }
    return runs;
}

std::optional<std::vector<SurvivalRun>> readSurvivalHistoryFile(const std::filesystem::path& path) {
    const plat::FileRead file = plat::readRegularFile(path, kSurvivalHistoryLimit);
    if (file.status == plat::FileReadStatus::unreadable) return std::nullopt;
    return parseSurvivalHistory(file.text);
}

std::vector<SurvivalRun> readSurvivalHistory(const std::filesystem::path& path) {
    return readSurvivalHistoryFile(path).value_or(std::vector<SurvivalRun>{});
}

bool appendSurvivalHistory(Scene& scene, std::wstring_view result, const plat::FileWriter& writer) {
    SurvivalState& state = scene.survival;
    // With nothing to write, the answer is whether the line is already there: true after an
    // earlier success, false when no run was recorded.
    if (!state.runActive || state.recorded) return state.recorded;
    const std::filesystem::path path = survivalHistoryPath(scene.menu);
    std::error_code ignored;
    // An error here is dropped because the result of the append below decides what is returned.
    std::filesystem::create_directories(path.parent_path(), ignored);
    state.recorded = plat::appendRecord(path, survivalHistoryLine(makeSurvivalRun(scene, result)), writer);
    return state.recorded;
}

}  // namespace morvath
