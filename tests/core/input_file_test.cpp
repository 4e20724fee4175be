/*
 * Reads real files from a temporary root through readInputFile, which must return the exact bytes
 * or fail with an error naming the path.
 */
#include "core/input_file.h"

#include <gtest/gtest.h>

#include "fixtures/error_of.h"
#include "fixtures/temp_root.h"

namespace morvath {
namespace {

TEST(InputFile, ReadsTheWholeFileOrNamesIt) {
    fixtures::TempRoot root;
    // Zero, 0x1A and the pair 0x0D 0x0A could end or alter a string or text-mode read, so equality
    // needs a binary one.
    const fixtures::Bytes bytes = {0x00, 0xFF, 'F', 'O', 'R', 'M', 0x1A, 0x0D, 0x0A};
    EXPECT_EQ(readInputFile(root.write("a/level.MAP", bytes)), bytes) << "binary, byte for byte";
    EXPECT_TRUE(readInputFile(root.write("empty.MAP", {})).empty()) << "an empty file is an empty vector";
    const auto missing = root.path() / "missing.MAP";
    EXPECT_EQ(testing::errorOf([&] { readInputFile(missing); }), "Cannot open " + missing.string());
    const auto folder = root.path() / "SECT11";
    std::filesystem::create_directories(folder / "inside");
    EXPECT_EQ(testing::errorOf([&] { readInputFile(folder); }), "Cannot open " + folder.string())
        << "a folder is not read as a file of the size the file system reports for it";
}

}  // namespace
}  // namespace morvath
