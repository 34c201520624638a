// The Debian package as cpack makes it from the build under test: what it
// installs where, what it asks of the system, the files that name /usr
// once installed, and what lintian, Debian's own check, makes of it.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/process.h"

namespace {

namespace fs = std::filesystem;

// The macro comes from the build and expands to a comma-separated list, one array element for each
// size.
const int IconSizes[] = {ROWDROP_ICON_SIZES};

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Runs dpkg-deb with these arguments and returns its standard output. A failed run is recorded but
// does not end the case, as GoogleTest's fatal ASSERT macros need a function returning void; the
// caller then compares whatever was printed.
std::string dpkgDeb(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"/usr/bin/dpkg-deb"};
    argv.insert(argv.end(), args.begin(), args.end());
    const ChildResult r = runChild(argv, {}, 120);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out;
}

// One package for every case.
class Package : public testing::Test {
public:
    // Runs once, before the first case. A failed cpack leaves deb empty, which SetUp turns into a
    // failure of each case with cpack's log.
    static void SetUpTestSuite() {
        out = makeTempDir("rowdrop-package");
        const ChildResult r = runChild(
            {ROWDROP_CPACK, "-G", "DEB", "--config", std::string(ROWDROP_BUILD_DIR) + "/CPackConfig.cmake", "-B", out},
            {}, 800, out);
        cpackLog = r.out + r.err;
        if (r.exitCode != 0) return;
        // Looks only at the top of the folder, not into the working folders cpack makes below it.
        for (const fs::directory_entry& entry : fs::directory_iterator(out))
            if (entry.path().extension() == ".deb") deb = entry.path().string();
    }
    static void TearDownTestSuite() { removeTree(out); }

protected:
    // A fatal failure here keeps the case's body from running without a package.
    void SetUp() override { ASSERT_FALSE(deb.empty()) << cpackLog; }

    static inline std::string out, deb, cpackLog;
};

TEST_F(Package, InstallsTheProgramsTheDataTheIconsTheManualsAndTheLobbyService) {
    // "drwxr-xr-x root/root 0 2024-01-01 00:00 ./usr/bin/": the path ends each line.
    std::set<std::string> listed;
    std::istringstream lines(dpkgDeb({"--contents", deb}));
    // The text after the last space is kept: the example line gives "./usr/bin/". Folders keep
    // their closing slash, so a folder never passes for an expected file of the same name.
    for (std::string line; std::getline(lines, line);) listed.insert(line.substr(line.rfind(' ') + 1));

    // Debian keeps its games' programs in /usr/games.
    std::vector<std::string> expected = {"./usr/games/rowdrop",
                                         "./usr/games/rowdrop-lobby",
                                         "./usr/games/rowdrop-solve",
                                         std::string("./usr/share/applications/") + ROWDROP_APP_ID + ".desktop",
                                         std::string("./usr/share/metainfo/") + ROWDROP_APP_ID + ".metainfo.xml",
                                         "./usr/share/man/man6/rowdrop.6.gz",
                                         "./usr/share/man/man6/rowdrop-lobby.6.gz",
                                         "./usr/share/man/man6/rowdrop-solve.6.gz",
                                         "./usr/share/doc/rowdrop/copyright",
                                         "./usr/share/doc/rowdrop/changelog.gz",
                                         "./usr/lib/systemd/system/rowdrop-lobby.service",
                                         "./etc/default/rowdrop-lobby"};
    for (const std::string& name : gameDataFiles()) expected.push_back("./usr/share/rowdrop/" + name);
    for (int size : IconSizes)
        expected.push_back("./usr/share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) +
                           "/apps/rowdrop.png");
    // Only missing names fail here. Further entries, such as the folders, are allowed, apart from
    // the player's own files ruled out next.
    for (const std::string& name : expected) EXPECT_TRUE(listed.count(name)) << name;
    for (const std::string& name : listed)
        EXPECT_FALSE(contains(name, "/settings") || contains(name, "/keybinds")) << name;

    // Installed, the files that name programs name them under /usr.
    const std::string tree = out + "/tree";
    // Unpacks the files without running the package's scripts, so nothing on this system is
    // installed. The tree lies under the shared folder and goes away with it.
    dpkgDeb({"--extract", deb, tree});
    const std::string unit = readFile(tree + "/usr/lib/systemd/system/rowdrop-lobby.service");
    // The newlines at both ends make this match a whole line, so a longer path or an added option
    // fails.
    EXPECT_TRUE(contains(unit, "\nExecStart=/usr/games/rowdrop-lobby $ROWDROP_LOBBY_OPTS\n")) << unit;
    EXPECT_TRUE(contains(unit, "\nEnvironmentFile=-/etc/default/rowdrop-lobby\n")) << unit;
    EXPECT_TRUE(contains(readFile(tree + "/usr/share/applications/" + ROWDROP_APP_ID + ".desktop"),
                         "\nExec=/usr/games/rowdrop\n"));
    const std::string lobbyPage = runChild({"/bin/gzip", "-dc", tree + "/usr/share/man/man6/rowdrop-lobby.6.gz"}).out;
    // The page's source escapes the hyphen, so it holds "rowdrop\-lobby".
    EXPECT_TRUE(contains(lobbyPage, "\n.I /etc/default/rowdrop\\-lobby\n")) << lobbyPage;
    EXPECT_TRUE(readFile(tree + "/usr/share/rowdrop/rd/splash.png") ==
                readFile(testEnv("ROWDROP_RUN_DIR") + "/rd/splash.png"));
}

TEST_F(Package, AsksForDebianTwelvesLibrariesAndKeepsTheHostsOptions) {
    // Asked for several fields, dpkg-deb prints each with its name. The text is compared whole, so
    // an added library or a changed minimum version must be entered here too.
    const std::string fields = dpkgDeb({"--field", deb, "Package", "Section", "Depends", "Recommends"});
    EXPECT_EQ(fields,
              "Package: rowdrop\n"
              "Section: games\n"
              "Depends: libc6 (>= 2.36), libstdc++6 (>= 12), libgcc-s1 (>= 12), libsdl2-2.0-0 (>= 2.26.5), "
              "libsdl2-image-2.0-0 (>= 2.6.3), libsdl2-ttf-2.0-0 (>= 2.20.1), libenet7 (>= 1.3.17), "
              "libvorbisfile3 (>= 1.3.7)\n"
              "Recommends: xdg-utils\n");
    // dpkg never replaces the host's edited options on an upgrade.
    EXPECT_EQ(dpkgDeb({"--info", deb, "conffiles"}), "/etc/default/rowdrop-lobby\n");
    // systemd hears of the unit when the package is installed.
    EXPECT_TRUE(contains(dpkgDeb({"--info", deb, "postinst"}), "systemctl daemon-reload"));
    // dpkg runs prerm before it removes the files, so the lobby is stopped while its program is
    // still there.
    EXPECT_TRUE(contains(dpkgDeb({"--info", deb, "prerm"}), "deb-systemd-invoke stop rowdrop-lobby.service"));
}

// No error and no warning, and no override that would hide one.
TEST_F(Package, LintianFindsNothingToWarnOf) {
    ASSERT_TRUE(fileExists("/usr/bin/lintian")) << "lintian (scripts/packages-test) is missing";
    // By default lintian fails only on errors and cuts short long runs of the same tag; these
    // options make warnings count and show every one.
    const ChildResult r =
        runChild({"/usr/bin/lintian", "--fail-on", "error,warning", "--no-tag-display-limit", deb}, {}, 600);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    std::istringstream lines(r.out);
    // Only the start of a line counts, so a tag's text may contain "E: " further on.
    for (std::string line; std::getline(lines, line);)
        EXPECT_FALSE(line.rfind("E: ", 0) == 0 || line.rfind("W: ", 0) == 0) << line;
    // Overrides are installed under a folder named lintian, so the listing would show one.
    EXPECT_FALSE(contains(dpkgDeb({"--contents", deb}), "lintian")) << "an override ships";
}

}  // namespace
