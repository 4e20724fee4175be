#pragma once
// The report forms the checks write under decompilation/reports: JSON verdicts in the compact
// (one line, no line end) or the indented layout, and audit logs of observation lines written as
// the check goes. Values are given already formatted: jsonString for texts, std::to_string for
// integers, decimal for floating-point numbers, "true"/"false" for flags.

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace morvath::checks {

struct ReportMember {
    std::string key;
    std::string value;  // JSON text as it is written
};

// "{" + "\"key\":value" joined by "," + "}", no line end.
std::string compactReport(const std::vector<ReportMember>& members);
// "{\n" + "  \"key\"" + colon + value, joined by ",\n", + "\n}\n". The checks' own texts say
// whether a blank follows the colon.
std::string indentedReport(const std::vector<ReportMember>& members, std::string_view colon = ": ");

// The text in double quotes, with quotes, backslashes and control characters escaped.
std::string jsonString(std::string_view text);
// A floating-point number as a text stream writes it by default: six significant digits.
std::string decimal(double value);

// Creates or replaces the report at `path` with `text`. Throws std::runtime_error
// "Cannot write <path>" when it cannot: a check that passed without its report would leave no trace.
void writeReport(const std::filesystem::path& path, std::string_view text);

// An audit log: opened (replacing the file) when its check starts, one line ("\n"-ended) at a
// time, each on disk before the next, so that a check that fails leaves the lines written so far.
class AuditLog {
public:
    // Throws "Cannot write <path>" when the file cannot be made.
    explicit AuditLog(const std::filesystem::path& path);
    void line(std::string_view text);

private:
    std::filesystem::path path_;
    std::ofstream out_;
};

}  // namespace morvath::checks
