/*
 * Fixes the exact text of the checks' reports and how report files and audit logs reach the disk.
 * Reports are built from pairs of a name and a value that is already JSON text, then written in
 * one piece. An audit log grows line by line instead, so that a check that throws still leaves
 * what it had found.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "checks/harness/report_files.h"
#include "fixtures/file_contents.h"
#include "fixtures/temp_root.h"

namespace morvath::checks {
namespace {

TEST(ReportFiles, TheTwoLayoutsAreExact) {
    const std::vector<ReportMember> members = {
        {"status", jsonString("passed")}, {"checks", "14"}, {"ok", "true"}, {"scope", jsonString("a \"b\"\\c\n")}};
    EXPECT_EQ(compactReport(members), "{\"status\":\"passed\",\"checks\":14,\"ok\":true,\"scope\":\"a \\\"b\\\"\\\\c\\u000a\"}");
    EXPECT_EQ(indentedReport(members),
              "{\n  \"status\": \"passed\",\n  \"checks\": 14,\n  \"ok\": true,\n  \"scope\": \"a \\\"b\\\"\\\\c\\u000a\"\n}\n");
    // The second argument replaces the separator after a name, here dropping the space.
    EXPECT_EQ(indentedReport({{"status", jsonString("passed")}}, ":"), "{\n  \"status\":\"passed\"\n}\n");
    EXPECT_EQ(compactReport({}), "{}");
}

TEST(ReportFiles, DecimalsHaveSixSignificantDigitsAsAStreamWritesThem) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "0"}, {16.5, "16.5"}, {1.0 / 3.0, "0.333333"}, {1234567.0, "1.23457e+06"}, {60.0, "60"}, {-2.25, "-2.25"},
    };
    // Digits beyond the sixth are lost: 1234567 becomes 1.23457e+06, which reads back as 1234570.
    for (const Case& c : cases) EXPECT_EQ(decimal(c.value), c.text) << c.value;
}

TEST(ReportFiles, ReportsAreReplacedWholeAndAnUnwritableOneIsNamed) {
    fixtures::TempRoot root;
    const std::filesystem::path path = root.path() / "report.json";
    writeReport(path, "a much longer first text");
    // The second text is shorter, so any remainder of the first would show.
    writeReport(path, "short");
    EXPECT_EQ(fixtures::fileText(path), "short");

    // The parent folder does not exist and writeReport must not create it.
    const std::filesystem::path blocked = root.path() / "missing" / "report.json";
    try {
        writeReport(blocked, "x");
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot write " + blocked.string());
    }
}

TEST(ReportFiles, AnAuditLogKeepsTheLinesWrittenBeforeAFailure) {
    fixtures::TempRoot root;
    const std::filesystem::path path = root.path() / "audit.txt";
    root.writeText("audit.txt", "stale lines of an earlier run\n");
    try {
        AuditLog log(path);
        log.line("level L111LEV panels 3");
        log.line("level L121LEV panels 0");
        // Read while the log is still open, so each line must have left the program's buffers by
        // the time line() returns.
        EXPECT_EQ(fixtures::fileText(path), "level L111LEV panels 3\nlevel L121LEV panels 0\n") << "on disk as it goes";
        // Leaves the block by an exception, as a failing check would, so the log is closed by
        // unwinding.
        throw std::runtime_error("a check failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(fixtures::fileText(path), "level L111LEV panels 3\nlevel L121LEV panels 0\n");
    EXPECT_THROW(AuditLog(root.path() / "missing" / "audit.txt"), std::runtime_error);
}

}  // namespace
}  // namespace morvath::checks
