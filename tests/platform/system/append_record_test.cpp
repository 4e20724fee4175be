/*
 * Tests appendRecord against real files in a temporary folder made anew by each test. A call gets
 * a path, one record and, in some tests, a FileWriter that stands in for the default write step so
 * a failure can be placed exactly. The returned bool is then compared with the bytes on the disk,
 * because the two must agree: false means the file is as it was, true means the record is there.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fixtures/failing_writers.h"
#include "fixtures/file_contents.h"
#include "fixtures/read_only_folder.h"
#include "fixtures/temp_root.h"
#include "fixtures/unreadable_entry.h"
#include "platform/system/append_file.h"

namespace morvath::plat {
namespace {

using fixtures::fileText;

TEST(AppendRecord, AddsWholeRecordsAndStartsOnANewLineAfterADamagedTail) {
    struct Case {
        const char* name;
        const char* before;  // nullptr: no file
        const char* after;
    } cases[] = {
        {"a new file", nullptr, "7\n"},
        {"after whole records", "1\n2\n", "1\n2\n7\n"},
        {"an empty file", "", "7\n"},
        {"after a record cut short by an older writer", "1\n2", "1\n2\n7\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::TempRoot root;
        const std::filesystem::path path = root.path() / "records.txt";
        // A null before skips the file altogether, while "" still creates an empty one, so the two
        // rows start from different states.
        if (c.before) root.writeText("records.txt", c.before);
        EXPECT_TRUE(appendRecord(path, "7\n"));
        EXPECT_EQ(fileText(path), c.after);
    }
}

TEST(AppendRecord, AWriterThatStopsPartWayLeavesTheFileAsItWas) {
    fixtures::TempRoot root;
    const std::filesystem::path path = root.writeText("history.txt", "\"Colony Hive\" 1 2 3 4 5 6 7 8 \"Quit\"\n");
    const std::string before = fileText(path);
    const std::string record = "\"Foundry Lair\" 9 9 9 9 9 9 9 9 \"Victory\"\n";
    // The range includes record.size(), so the last round has the whole record on the disk and
    // still reports failure; even then it must be taken back.
    for (std::size_t n = 0; n <= record.size(); ++n) {
        SCOPED_TRACE(n);
        // n bytes reach the disk, then the disk is full (at the full length: the flush fails).
        const FileWriter stopsAfterN = [n](int fd, std::string_view all) {
            // The && false turns a successful short write into a failure after the bytes are out.
            return writeAndFlushAll(fd, all.substr(0, n)) && false;
        };
        EXPECT_FALSE(appendRecord(path, record, stopsAfterN));
        EXPECT_EQ(fileText(path), before);
    }
    // The same file still takes the record after the failed rounds, so none of them left anything
    // that blocks a later append.
    EXPECT_TRUE(appendRecord(path, record));
    EXPECT_EQ(fileText(path), before + record);
}

TEST(AppendRecord, ARecordOnTheDiskCountsAsAddedEvenWhenClosingFails) {
    fixtures::TempRoot root;
    const std::filesystem::path path = root.writeText("achievements.txt", "5\n");
    EXPECT_TRUE(appendRecord(path, "7\n", fixtures::closeFailsAfterWriting()));
    EXPECT_EQ(fileText(path), "5\n7\n") << "reported as on the disk, so no caller appends it twice";
}

TEST(AppendRecord, OnlyARegularFileTakesRecords) {
    for (const fixtures::UnreadableEntry entry : {fixtures::UnreadableEntry::folder, fixtures::UnreadableEntry::pipe}) {
        SCOPED_TRACE(fixtures::nameOf(entry));
        fixtures::TempRoot root;
        const std::filesystem::path path = root.path() / "records.txt";
        fixtures::placeUnreadable(path, entry);
        EXPECT_FALSE(appendRecord(path, "1\n"));
        // Refusing is not enough: the folder or pipe must not have been replaced by a regular file
        // either.
        EXPECT_TRUE(fixtures::stillUnreadable(path, entry));
    }
}

TEST(AppendRecord, AFileThatCannotBeOpenedIsNoRecord) {
    fixtures::TempRoot root;
    // The parent folder does not exist, and appendRecord does not create it.
    EXPECT_FALSE(appendRecord(root.path() / "missing" / "records.txt", "1\n"));
    std::filesystem::create_directory(root.path() / "a folder");
    EXPECT_FALSE(appendRecord(root.path() / "a folder", "1\n"));

    const std::filesystem::path locked = root.path() / "locked";
    std::filesystem::create_directory(locked);
    fixtures::ReadOnlyFolder readOnly(locked);
    // Permission bits do not bind some users, such as root, and the refusal below would then not
    // happen.
    if (!readOnly.enforced()) GTEST_SKIP() << "cannot make a folder read-only here";
    EXPECT_FALSE(appendRecord(locked / "records.txt", "1\n"));
    EXPECT_FALSE(std::filesystem::exists(locked / "records.txt"));
}

}  // namespace
}  // namespace morvath::plat
