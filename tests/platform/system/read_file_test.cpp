/*
 * Tests readRegularFile and regularFileOpens on real entries in a temporary folder. A read takes a
 * path and a cap in bytes and answers with a status and the text; the status separates nothing
 * there from something there that will not be read. The text is filled only when the status is
 * read, so a caller never gets part of a file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fixtures/temp_root.h"
#include "fixtures/unreadable_entry.h"
#include "platform/system/read_file.h"

namespace morvath::plat {
namespace {

TEST(ReadRegularFile, ReadsAWholeFileUpToItsCap) {
    fixtures::TempRoot root;
    struct Case {
        const char* name;
        std::string text;
        FileReadStatus status;
    } cases[] = {
        {"an empty file", "", FileReadStatus::read},
        {"a short file", "fov 90\n", FileReadStatus::read},
        {"exactly the cap", std::string(100, 'x'), FileReadStatus::read},
        {"one byte past the cap", std::string(101, 'x'), FileReadStatus::unreadable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cap is inclusive: 100 bytes are read, and 101 make the file unreadable instead of
        // being cut to 100.
        const FileRead file = readRegularFile(root.writeText("file.txt", c.text), 100);
        EXPECT_EQ(file.status, c.status);
        EXPECT_EQ(file.text, c.status == FileReadStatus::read ? c.text : "");
    }
}

TEST(ReadRegularFile, NothingThereIsMissingAndAnythingButARegularFileIsUnreadable) {
    fixtures::TempRoot root;
    EXPECT_EQ(readRegularFile(root.path() / "absent.txt", 100).status, FileReadStatus::missing);
    EXPECT_EQ(readRegularFile(root.path() / "absent" / "file.txt", 100).status, FileReadStatus::missing);
    root.writeText("a file", "x");
    // A regular file in the middle of the path counts as missing too, since nothing can exist
    // below it.
    EXPECT_EQ(readRegularFile(root.path() / "a file" / "below.txt", 100).status, FileReadStatus::missing);
    EXPECT_FALSE(regularFileOpens(root.path() / "absent.txt"));
    EXPECT_TRUE(regularFileOpens(root.path() / "a file"));
    for (const fixtures::UnreadableEntry entry : fixtures::kUnreadableEntries) {
        SCOPED_TRACE(fixtures::nameOf(entry));
        const std::filesystem::path path = root.path() / fixtures::nameOf(entry);
        fixtures::placeUnreadable(path, entry);
        // A named pipe no one writes returns at once; a huge file is refused before a byte is read.
        const FileRead file = readRegularFile(path, 64 * 1024);
        EXPECT_EQ(file.status, FileReadStatus::unreadable);
        EXPECT_TRUE(file.text.empty());
        // The huge file is the one regular file among these entries. It opens, and only its size
        // stops the read; regularFileOpens has no cap.
        EXPECT_EQ(regularFileOpens(path), entry == fixtures::UnreadableEntry::hugeFile);
    }
}

}  // namespace
}  // namespace morvath::plat
