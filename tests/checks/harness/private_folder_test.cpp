// The checks' private folders: emptied when a check starts, and never anything outside the
// installation's reports folder, whatever the root or the name.

#include "checks/harness/private_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fixtures/error_of.h"
#include "fixtures/temp_root.h"

namespace morvath::checks {
namespace {

using testing::errorOf;

// An installation with the player's own settings and a private folder an earlier run left.
struct Installation {
    Installation() {
        root.writeText("GameData/PS1/CD/SECT11/L111LEV.MAP", "level");
        root.writeText("decompilation/user/settings.cfg", "difficulty 2\n");
        root.writeText("decompilation/reports/menu_test_7/decompilation/user/saves/slot1.sav", "stale");
    }
    std::filesystem::path path(const char* relative) const { return root.path() / relative; }
    fixtures::TempRoot root;
};

TEST(PrivateFolder, IsEmptiedAndMadeAgainBelowTheReports) {
    Installation installation;
    // The name used here is the one the constructor filled with a stale save, so an empty folder
    // afterwards proves a deletion and not just a creation.
    const std::filesystem::path folder = freshPrivateFolder(installation.root.path(), "menu_test_7");
    EXPECT_EQ(folder, installation.path("decompilation/reports/menu_test_7"));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_TRUE(std::filesystem::is_empty(folder)) << "what an earlier run left is gone";

    const std::filesystem::path fresh = freshPrivateFolder(installation.root.path(), "continue_test_8");
    EXPECT_TRUE(std::filesystem::is_directory(fresh)) << "a folder that was not there is made";
    // Read after both calls, so neither the emptying nor the making of a folder has touched the
    // settings.
    EXPECT_EQ(fixtures::readTextFile(installation.path("decompilation/user/settings.cfg")), "difficulty 2\n");
}

TEST(PrivateFolder, ALinkInItsPlaceIsRemovedWithoutFollowingIt) {
    Installation installation;
    const std::filesystem::path link = installation.path("decompilation/reports/spatial_settings_fixture");
    // The link points at the player's own folder. Emptying it through the link would delete
    // settings.cfg, so the link itself has to be removed and a real folder put in its place.
    std::filesystem::create_directory_symlink(installation.path("decompilation/user"), link);
    freshPrivateFolder(installation.root.path(), "spatial_settings_fixture");
    // is_symlink looks at the entry itself and does not follow it, so it tells a link from the
    // folder it leads to.
    EXPECT_FALSE(std::filesystem::is_symlink(link));
    EXPECT_EQ(fixtures::readTextFile(installation.path("decompilation/user/settings.cfg")), "difficulty 2\n");
}

// Each refused call must fail with its exact sentence and leave the files as they were. The bad
// names are those that would lead elsewhere once joined to the reports folder: "." and the empty
// name stay on that folder itself, ".." and "../user" climb out of it, and joining an absolute
// path such as /tmp drops the reports folder altogether.
TEST(PrivateFolder, NothingIsDeletedOutsideAnInstallationOrForANameThatLeavesTheReports) {
    struct Case {
        const char* name;
        const char* folderName;
        const char* removed;  // removed from the installation first, or null
        std::string error;
    };
    const Case cases[] = {
        {"the root holds no GameData", "menu_test_7", "GameData", "Not a game installation: @ROOT@"},
        {"the root holds no decompilation folder", "menu_test_7", "decompilation", "Not a game installation: @ROOT@"},
        {"the parent folder", "..", nullptr, "Not a private folder name: .."},
        {"the reports folder itself", ".", nullptr, "Not a private folder name: ."},
        {"no name", "", nullptr, "Not a private folder name: "},
        {"a path into the player's folder", "../user", nullptr, "Not a private folder name: ../user"},
        {"an absolute path", "/tmp", nullptr, "Not a private folder name: /tmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets a new installation, since some cases delete part of theirs.
        Installation installation;
        if (c.removed != nullptr) std::filesystem::remove_all(installation.path(c.removed));
        std::string expected = c.error;
        // The temporary root has a different path on each run, so the table holds a mark of six
        // characters that is replaced here. Messages about a name carry no mark and stay as
        // written.
        if (const auto at = expected.find("@ROOT@"); at != std::string::npos) {
            expected.replace(at, 6, installation.root.path().string());
        }
        EXPECT_EQ(errorOf([&] { freshPrivateFolder(installation.root.path(), c.folderName); }), expected);
        if (c.removed == nullptr || std::string(c.removed) != "decompilation") {
            EXPECT_EQ(fixtures::readTextFile(installation.path("decompilation/user/settings.cfg")), "difficulty 2\n");
            EXPECT_EQ(fixtures::readTextFile(
                          installation.path("decompilation/reports/menu_test_7/decompilation/user/saves/slot1.sav")),
                      "stale");
        }
    }
    // An empty root is refused too, instead of being taken for the current directory; the message
    // then ends after the colon.
    EXPECT_EQ(errorOf([] { freshPrivateFolder({}, "menu_test_7"); }), "Not a game installation: ");
}

TEST(PrivateFolder, APerProcessNameIsThePrefixAndThisProcessesId) {
    const std::string name = perProcessFolderName("menu_test_");
    // The search for a non-digit below would also succeed on an empty tail, so the length is
    // checked first. The 10 used afterwards is the length of "menu_test_".
    ASSERT_GT(name.size(), std::string("menu_test_").size());
    EXPECT_EQ(name.substr(0, 10), "menu_test_");
    EXPECT_EQ(name.find_first_not_of("0123456789", 10), std::string::npos);
    EXPECT_EQ(perProcessFolderName("menu_test_"), name) << "the same folder for the whole run";
}

}  // namespace
}  // namespace morvath::checks
