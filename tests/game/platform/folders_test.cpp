// The rule that says where the game reads its files and keeps its settings,
// applied to real folders: a run folder, an installed tree, neither.
#include "game/platform/folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "tests/support/process.h"

namespace {

namespace fs = std::filesystem;

// A scratch folder holding a working folder, a home folder and an
// installed tree: bin/ for the program, share/rowdrop/ for its data.
struct Scratch {
    // root is declared last but is still set before this body runs, since members are initialised
    // ahead of the constructor's body.
    Scratch() {
        for (const char* folder : {"/work", "/tree/bin", "/tree/share/rowdrop", "/home"})
            fs::create_directories(root + folder);
    }
    // Runs at the end of each scope, also when a failed ASSERT leaves the test early.
    ~Scratch() { removeTree(root); }
    // This one picture is all that marks a folder as holding the game's data in these tests.
    void givePictures(const std::string& folder) const {
        fs::create_directories(root + folder + "/rd");
        writeFile(root + folder + "/rd/splash.png", "picture");
    }
    const std::string root = makeTempDir("rowdrop-folders");
};

TEST(Folders, RunFolderIsUsedInPlaceElseTheInstalledTree) {
    // Each row gives what exists on disk and in the environment, then the two folders expected.
    // The data folder of an installed tree is found from the program's folder, /tree/bin to
    // /tree/share/rowdrop, with or without a closing slash. An empty or relative XDG_DATA_HOME
    // counts as unset, so the settings fall back to .local/share under the home folder.
    struct Case {
        const char* name;
        bool workHasPictures, treeHasPictures;
        const char* programFolder;  // under root
        const char* xdgDataHome;    // "@" stands for root; null: unset
        const char* data;           // expected, under root; "" stays in place
        const char* settings;
    } cases[] = {
        {"run folder", true, false, "/tree/bin/", nullptr, "", ""},
        {"run folder before an installed tree", true, true, "/tree/bin/", nullptr, "", ""},
        {"installed", false, true, "/tree/bin/", nullptr, "/tree/share/rowdrop", "/home/.local/share/rowdrop"},
        {"installed, no slash", false, true, "/tree/bin", nullptr, "/tree/share/rowdrop", "/home/.local/share/rowdrop"},
        {"installed, XDG_DATA_HOME", false, true, "/tree/bin/", "@/xdg", "/tree/share/rowdrop", "/xdg/rowdrop"},
        {"installed, relative XDG_DATA_HOME", false, true, "/tree/bin/", "xdg", "/tree/share/rowdrop",
         "/home/.local/share/rowdrop"},
        {"installed, empty XDG_DATA_HOME", false, true, "/tree/bin/", "", "/tree/share/rowdrop",
         "/home/.local/share/rowdrop"},
        {"neither", false, false, "/tree/bin/", nullptr, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scratch folder for every row, so that pictures from one row cannot decide the
        // next.
        const Scratch scratch;
        const std::string& root = scratch.root;
        if (c.workHasPictures) scratch.givePictures("/work");
        if (c.treeHasPictures) scratch.givePictures("/tree/share/rowdrop");
        std::string xdg = c.xdgDataHome ? c.xdgDataHome : "";
        // "@/xdg" becomes the scratch root followed by "/xdg"; the root is known only at run time,
        // so the table cannot hold it.
        if (!xdg.empty() && xdg[0] == '@') xdg = root + xdg.substr(1);
        // Unset goes in as null and empty as "", which keeps the two rows different inputs even
        // though they expect the same answer.
        const GameFolders got = chooseGameFolders(root + "/work", root + c.programFolder,
                                                  c.xdgDataHome ? xdg.c_str() : nullptr, root + "/home");
        // An empty expectation means "stay in place" and must not get the root put before it.
        EXPECT_EQ(got.data, *c.data ? root + c.data : "");
        EXPECT_EQ(got.settings, *c.settings ? root + c.settings : "");
    }
}

TEST(Folders, SettingsFolderIsMadePrivateWithWhatIsMissingAbove) {
    const Scratch scratch;
    const std::string& root = scratch.root;
    // Set outright because the umask may have changed the rights the folder was made with, and the
    // check at the end needs a known value.
    ASSERT_EQ(chmod((root + "/home").c_str(), 0755), 0);
    std::string why;
    ASSERT_TRUE(prepareSettingsFolder(root + "/home/.local/share/rowdrop", &why)) << why;
    for (const char* made : {"/home/.local", "/home/.local/share", "/home/.local/share/rowdrop"}) {
        struct stat info;
        ASSERT_EQ(stat((root + made).c_str(), &info), 0) << made;
        // The mask drops the file type bits that st_mode also carries. Every level that had to be
        // made is open to its owner only, not just the last one.
        EXPECT_EQ(info.st_mode & 0777, 0700u) << made;
    }
    struct stat home;
    ASSERT_EQ(stat((root + "/home").c_str(), &home), 0);
    EXPECT_EQ(home.st_mode & 0777, 0755u) << "a folder that was there keeps its rights";
    // Once made, it is simply used.
    EXPECT_TRUE(prepareSettingsFolder(root + "/home/.local/share/rowdrop/", &why)) << why;
}

TEST(Folders, SettingsFolderThatCannotBeMadeSaysWhy) {
    const Scratch scratch;
    const std::string& root = scratch.root;
    // A plain file where a folder is needed makes the creation fail with ENOTDIR, once as the
    // parent of the folder asked for and once as that folder itself.
    ASSERT_TRUE(writeFile(root + "/home/file", "x"));
    struct Case {
        const char* folder;
        const char* why;
    } cases[] = {
        {"/home/file/rowdrop", "cannot create @/home/file/rowdrop (Not a directory)"},
        {"/home/file", "cannot create @/home/file (Not a directory)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        std::string why;
        EXPECT_FALSE(prepareSettingsFolder(root + c.folder, &why));
        std::string expected = c.why;
        // The message names the full path, so '@' is replaced by this run's root before comparing.
        expected.replace(expected.find('@'), 1, root);
        EXPECT_EQ(why, expected);
    }
}

}  // namespace
