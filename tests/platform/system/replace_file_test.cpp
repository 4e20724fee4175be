/*
 * Tests replacing a file as a whole: the new bytes go to a temporary file beside the target, which
 * then takes the target's place. After success or failure the tests read the target and, in most
 * cases, list the folder, because a caller relies on seeing either the old content or the new and
 * no leftover. replaceFile gives a plain yes or no, while replaceFileWith takes the write step as
 * a parameter and tells failed creation from a failed finish. The flush functions at the end are
 * for files written by other means.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/file_contents.h"
#include "fixtures/read_only_folder.h"
#include "fixtures/temp_root.h"
#include "platform/system/replace_file.h"

namespace morvath::plat {
namespace {

using fixtures::fileText;
using fixtures::folderEntries;

TEST(ReplaceFile, WritesANewFileAndReplacesAnOldOneWhole) {
    fixtures::TempRoot root;
    const std::filesystem::path target = root.path() / "settings.cfg";
    EXPECT_EQ(replacementPath(target), root.path() / "settings.cfg.tmp");
    ASSERT_TRUE(replaceFile(target, "first version, longer than the second\n"));
    EXPECT_EQ(fileText(target), "first version, longer than the second\n");
    // The second text is shorter on purpose, so writing over the old file in place would leave a
    // visible tail.
    ASSERT_TRUE(replaceFile(target, "second\n"));
    EXPECT_EQ(fileText(target), "second\n");
    // Empty content is a valid replacement and must not be taken for nothing to do.
    ASSERT_TRUE(replaceFile(target, ""));
    EXPECT_EQ(fileText(target), "");
    EXPECT_EQ(folderEntries(root.path()), std::vector<std::string>{"settings.cfg"});
}

TEST(ReplaceFile, AStaleTemporaryFileOrALinkInItsPlaceIsReplacedNotWrittenThrough) {
    fixtures::TempRoot root;
    const std::filesystem::path target = root.path() / "slot1.sav";
    const std::filesystem::path elsewhere = root.writeText("elsewhere.txt", "not ours to change");
    // Opening this path for writing in the usual way would follow the link and change
    // elsewhere.txt. Renaming the link itself would turn the target into a link, hence the
    // is_symlink check.
    std::filesystem::create_symlink(elsewhere, replacementPath(target));
    ASSERT_TRUE(replaceFile(target, "new"));
    EXPECT_EQ(fileText(target), "new");
    EXPECT_EQ(fileText(elsewhere), "not ours to change");
    EXPECT_FALSE(std::filesystem::is_symlink(target));

    // A leftover from an interrupted run must neither block the next replacement nor add its bytes
    // to it.
    root.writeText("slot1.sav.tmp", "half a save from a crash");
    ASSERT_TRUE(replaceFile(target, "newer"));
    EXPECT_EQ(fileText(target), "newer");
    EXPECT_EQ(folderEntries(root.path()), (std::vector<std::string>{"elsewhere.txt", "slot1.sav"}));
}

TEST(ReplaceFile, AFailureLeavesTheTargetAndNoTemporaryFile) {
    struct Case {
        const char* name;
        const char* target;
    } cases[] = {
        {"a missing folder", "missing/settings.cfg"},
        {"a folder in the target's place", "occupied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::TempRoot root;
        // Made for both rows. In the second, the target is this folder, and a file cannot be
        // renamed over a folder.
        root.writeText("occupied/keep.txt", "kept");
        const std::filesystem::path target = root.path() / c.target;
        EXPECT_FALSE(replaceFile(target, "new"));
        // For the first row this shows that the missing folder was not created, for the second
        // that no occupied.tmp stayed behind.
        EXPECT_EQ(folderEntries(root.path()), std::vector<std::string>{"occupied"});
        EXPECT_EQ(fileText(root.path() / "occupied" / "keep.txt"), "kept");
    }
}

TEST(ReplaceFile, AReadOnlyFolderKeepsTheOldFile) {
    fixtures::TempRoot root;
    const std::filesystem::path target = root.writeText("user/settings.cfg", "old\n");
    {
        fixtures::ReadOnlyFolder locked(target.parent_path());
        if (!locked.enforced()) GTEST_SKIP() << "cannot make a folder read-only here";
        // Creating and renaming files needs write permission on the folder, so this fails even if
        // the old file itself is writable.
        EXPECT_FALSE(replaceFile(target, "new\n"));
    }
    EXPECT_EQ(fileText(target), "old\n");
    EXPECT_EQ(folderEntries(target.parent_path()), std::vector<std::string>{"settings.cfg"});
}

TEST(ReplaceFile, AWriterThatStopsPartWayLeavesTheOldFileAndSaysSo) {
    fixtures::TempRoot root;
    const std::filesystem::path target = root.writeText("slot1.sav", "old\n");
    const std::string bytes = "the new save, a little longer\n";
    // The text is 30 bytes long, so this makes 31 rounds, from nothing written to everything
    // written but not confirmed.
    for (std::size_t n = 0; n <= bytes.size(); ++n) {
        SCOPED_TRACE(n);
        // n bytes reach the disk, then the disk is full (at the full length: the flush fails).
        const FileWriter stopsAfterN = [n](int fd, std::string_view all) {
            return writeAndFlushAll(fd, all.substr(0, n)) && false;
        };
        // The temporary file could be made, so the result is NotFinished in every round, even when
        // no byte was written.
        EXPECT_EQ(replaceFileWith(target, bytes, stopsAfterN), ReplaceResult::NotFinished);
        EXPECT_EQ(fileText(target), "old\n");
        EXPECT_EQ(folderEntries(root.path()), std::vector<std::string>{"slot1.sav"});
    }
    // The usual writer now succeeds on the same target, so the failed rounds left nothing in its
    // way.
    EXPECT_EQ(replaceFileWith(target, bytes, writeAndFlushAll), ReplaceResult::Replaced);
    EXPECT_EQ(fileText(target), bytes);
}

TEST(ReplaceFile, ATemporaryFileThatCannotBeMadeIsToldApartFromAFailedFinish) {
    fixtures::TempRoot root;
    const std::filesystem::path target = root.writeText("slot1.sav", "old\n");
    std::filesystem::create_directory(replacementPath(target));  // a folder cannot be unlinked in its way
    // The failure comes before the writer has anything to write to, which is why the result
    // differs from the stopped writer's.
    EXPECT_EQ(replaceFileWith(target, "new\n", writeAndFlushAll), ReplaceResult::NotCreated);
    EXPECT_EQ(fileText(target), "old\n");
    // Whatever occupied the temporary name is left alone when it could not be removed.
    EXPECT_TRUE(std::filesystem::is_directory(replacementPath(target)));
}

TEST(ReplaceFile, AStreamWrittenFileIsFlushedOnlyWhereItLies) {
    fixtures::TempRoot root;
    const std::filesystem::path file = root.path() / "run.qxr.tmp";
    // Here the name ending in .tmp is the target itself; its own temporary file gets a further
    // .tmp and is gone again afterwards.
    ASSERT_TRUE(replaceFile(file, "frames"));
    EXPECT_TRUE(flushFileToDisk(file));
    EXPECT_FALSE(flushFileToDisk(root.path() / "missing.qxr.tmp"));
    // A link put in the file's place is not followed.
    const std::filesystem::path link = root.path() / "link.qxr.tmp";
    std::filesystem::create_symlink(file, link);
    EXPECT_FALSE(flushFileToDisk(link));
    flushFolderToDisk(root.path());
    flushFolderToDisk(root.path() / "missing");  // says nothing, throws nothing
    // Flushing through the file, the link and the folder has left the content unchanged.
    EXPECT_EQ(fileText(file), "frames");
}

}  // namespace
}  // namespace morvath::plat
