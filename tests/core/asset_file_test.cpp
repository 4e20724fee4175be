#include "core/asset_file.h"
#include "core/form_chunks.h"

#include <gtest/gtest.h>

#include "fixtures/error_of.h"
#include "fixtures/temp_root.h"

namespace morvath {
namespace {

using fixtures::Bytes;
using testing::errorOf;

TEST(ReadAssetFile, ReadsWholeFilesAndNamesMissingOnes) {
    fixtures::TempRoot root;
    const Bytes content{0, 1, 2, 0xFF, 0};
    EXPECT_EQ(readAssetFile(root.write("a.bin", content)), content);
    EXPECT_TRUE(readAssetFile(root.write("empty.bin", {})).empty());
    const auto missing = root.path() / "nope.bin";
    EXPECT_EQ(errorOf([&] { readAssetFile(missing); }), "Missing asset: " + missing.string());
}

// A file that holds fewer bytes than its reported size: kernel attribute files report 4096
// bytes and hold a few, like a file cut short while it is read.
TEST(ReadAssetFile, ShortReadIsReported) {
    for (const char* candidate : {"/sys/kernel/profiling", "/sys/power/state", "/sys/kernel/mm/transparent_hugepage/enabled"}) {
        std::error_code ec;
        if (std::filesystem::file_size(candidate, ec) == 4096 && !ec) {
            EXPECT_EQ(errorOf([&] { readAssetFile(candidate); }), "Cannot read asset") << candidate;
            return;
        }
    }
    GTEST_SKIP() << "no kernel attribute file to read";
}

// A folder where a file should be must fail like a missing file, not try to allocate the
// size some file systems report for a folder.
TEST(ReadAssetFile, FolderIsNotAnAsset) {
    fixtures::TempRoot root;
    const auto folder = root.path() / "GameData";
    std::filesystem::create_directories(folder / "inside");
    EXPECT_EQ(errorOf([&] { readAssetFile(folder); }), "Missing asset: " + folder.string());
    EXPECT_EQ(errorOf([&] { readFormChunks(folder); }), "Missing asset: " + folder.string());
}

}  // namespace
}  // namespace morvath
