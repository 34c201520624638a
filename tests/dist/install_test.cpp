// The game as a player installs it and a host runs its lobby: cmake
// --install of the build under test into a temporary prefix; the installed
// files where they belong; the desktop entry and the lobby's unit checked by
// the desktop's and systemd's own tools; and the installed game started by
// the app menu's command, from a folder that has nothing to do with it,
// with a home folder of its own.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/engine/core/file_bytes.h"
#include "tests/support/board_picture.h"
#include "tests/support/desktop.h"
#include "tests/support/process.h"

namespace {

namespace fs = std::filesystem;

const int IconSizes[] = {ROWDROP_ICON_SIZES};

// The exit code of a start without a display (FatalNoDisplay, -5).
const int NoDisplayExit = 251;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The value of a key of a desktop entry or unit ("Exec" gives the text after
// "Exec="); empty when the key is not there.
std::string keyValue(const std::string& text, const std::string& key) {
    const std::string start = key + "=";
    size_t at = text.rfind("\n" + start);
    if (at == std::string::npos) return "";
    at += 1 + start.size();
    return text.substr(at, text.find('\n', at) - at);
}

mode_t modeOf(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Every file under a folder, relative to it; empty for a missing folder.
std::vector<std::string> filesUnder(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder, ec))
        if (!entry.is_directory(ec)) names.push_back(entry.path().lexically_relative(folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

// A display number no X server of this machine answers to.
std::string missingDisplay() {
    for (int n = 200;; n++)
        if (!fileExists("/tmp/.X11-unix/X" + std::to_string(n))) return ":" + std::to_string(n);
}

// One install of the build under test, shared by every case.
class Installed : public testing::Test {
public:
    static void SetUpTestSuite() {
        prefix = makeTempDir("rowdrop-prefix");
        // Some cases run the game as an unprivileged user, who must reach it.
        chmod(prefix.c_str(), 0755);
        const ChildResult r = install();
        installLog = r.out + r.err;
        installed = r.exited && r.exitCode == 0;
    }
    static void TearDownTestSuite() { removeTree(prefix); }

protected:
    void SetUp() override { ASSERT_TRUE(installed) << installLog; }
    void TearDown() override {
        for (const std::string& folder : scratch) removeTree(folder);
    }

    static ChildResult install() {
        return runChild({ROWDROP_CMAKE, "--install", ROWDROP_BUILD_DIR, "--prefix", prefix}, {}, 300);
    }
    static std::string installedFile(const std::string& name) { return prefix + "/" + name; }
    // The command the app menu runs: the desktop entry's Exec.
    static std::string menuCommand() {
        return keyValue(readFile(installedFile("share/applications/rowdrop.desktop")), "Exec");
    }
    // A fresh folder, removed after the case; others may enter it.
    std::string folder(const char* name) {
        scratch.push_back(makeTempDir(name));
        chmod(scratch.back().c_str(), 0755);
        return scratch.back();
    }

    // Runs the installed game as the app menu does (no video driver named)
    // until its menu shows, then ends it as the desktop does at log-out
    // (SIGTERM, which SDL turns into a quit). The window's size and icon and
    // the game's standard error are left for the case to check.
    void playInstalled(const std::vector<std::string>& command, const std::string& work,
                       const std::vector<std::string>& env, int* width, int* height, Picture* icon, std::string* err) {
        std::vector<std::string> fullEnv = {"SDL_VIDEODRIVER="};
        fullEnv.insert(fullEnv.end(), env.begin(), env.end());
        Child game;
        std::string error;
        const unsigned long window = startProgramWindow(&game, command, work, fullEnv, &error);
        ASSERT_NE(window, 0u) << error;
        ASSERT_TRUE(windowSize(window, width, height));
        ASSERT_TRUE(movePointer(window, 2, 2));
        Picture shown;
        const bool drawn = waitUntil(
            [&] { return takeScreenshot(window, &shown) && mainMenuShown(shown) && menuFilesShown(shown); }, 60, 0.1);
        EXPECT_TRUE(drawn) << "the menu never showed its pictures and labels";
        if (icon) {
            EXPECT_TRUE(windowIcon(window, icon)) << "the window has no icon";
        }
        game.signal(SIGTERM);
        const ChildResult r = game.wait(60);
        EXPECT_TRUE(r.exited) << "signal " << r.signal << "\n" << r.err;
        EXPECT_EQ(r.exitCode, 0) << r.err;
        *err = r.err;
    }

    static inline std::string prefix, installLog;
    static inline bool installed = false;
    std::vector<std::string> scratch;
};

TEST_F(Installed, EveryFileGoesWhereItBelongs) {
    for (const char* program : {"bin/rowdrop", "bin/rowdrop-lobby"})
        EXPECT_EQ(access(installedFile(program).c_str(), X_OK), 0) << program;

    // Everything the game reads, as the run folder has it, and nothing more.
    const std::vector<std::string> data = gameDataFiles();
    ASSERT_FALSE(data.empty());
    EXPECT_EQ(filesUnder(installedFile("share/rowdrop")), data);
    for (const std::string& name : data)
        EXPECT_TRUE(readFile(installedFile("share/rowdrop/" + name)) ==
                    readFile(testEnv("ROWDROP_RUN_DIR") + "/" + name))
            << name;

    for (int size : IconSizes) {
        const std::string name =
            "share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps/rowdrop.png";
        SDL_Surface* icon = IMG_Load(installedFile(name).c_str());
        ASSERT_NE(icon, nullptr) << name;
        EXPECT_EQ(icon->w, size) << name;
        EXPECT_EQ(icon->h, size) << name;
        SDL_FreeSurface(icon);
    }
}

TEST_F(Installed, DesktopEntryStartsTheInstalledGameAndValidates) {
    const std::string path = installedFile("share/applications/rowdrop.desktop");
    const std::string entry = readFile(path);
    EXPECT_EQ(keyValue(entry, "Exec"), prefix + "/bin/rowdrop");
    EXPECT_EQ(keyValue(entry, "Icon"), "rowdrop");
    EXPECT_EQ(keyValue(entry, "Name"), "Rowdrop");
    EXPECT_EQ(keyValue(entry, "Categories"), "Game;BoardGame;");
    EXPECT_FALSE(keyValue(entry, "Comment").empty());
    ASSERT_TRUE(fileExists("/usr/bin/desktop-file-validate")) << "desktop-file-utils (scripts/packages) is missing";
    const ChildResult r = runChild({"/usr/bin/desktop-file-validate", path});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(r.out + r.err, "") << "no warnings either";
}

TEST_F(Installed, LobbyUnitRunsTheInstalledServerWithTheHostsOptions) {
    const std::string path = installedFile("lib/systemd/system/rowdrop-lobby.service");
    const std::string unit = readFile(path);
    EXPECT_EQ(keyValue(unit, "ExecStart"), prefix + "/bin/rowdrop-lobby $ROWDROP_LOBBY_OPTS");
    EXPECT_EQ(keyValue(unit, "EnvironmentFile"), "-" + prefix + "/etc/default/rowdrop-lobby");
    for (const char* line : {"DynamicUser=yes", "Restart=on-failure", "ProtectSystem=strict", "ProtectHome=yes",
                             "PrivateTmp=yes", "NoNewPrivileges=yes", "WantedBy=multi-user.target"})
        EXPECT_TRUE(contains(unit, std::string("\n") + line + "\n")) << line;
    EXPECT_TRUE(contains(readFile(installedFile("etc/default/rowdrop-lobby")), "\nROWDROP_LOBBY_OPTS="));

    if (!fileExists("/usr/bin/systemd-analyze")) GTEST_SKIP() << "no systemd-analyze here";
    const ChildResult r = runChild({"/usr/bin/systemd-analyze", "verify", path}, {}, 120);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_FALSE(contains(r.out + r.err, "rowdrop-lobby")) << r.out << r.err;
}

TEST_F(Installed, InstallingAgainKeepsTheHostsOptions) {
    const std::string options = installedFile("etc/default/rowdrop-lobby");
    const std::string mine = "ROWDROP_LOBBY_OPTS=\"--port 42070\"\n";
    ASSERT_TRUE(writeFile(options, mine));
    const ChildResult r = install();
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(readFile(options), mine);
    EXPECT_TRUE(contains(r.out, "Keeping: " + options)) << r.out;
}

TEST_F(Installed, AppMenuCommandRunsTheGameWithItsPicturesIconAndTheUsersSettings) {
    const std::string saved = settingsBytes(false, true, true, false, 1000, 600, 0.5f);
    struct Case {
        const char* name;
        const char* xdgDataHome;  // under the home folder; null: unset
        const char* kept;         // where the files are expected, under the home folder
        bool savedBefore;         // a "settings" file is there from an earlier run
    } cases[] = {
        {"first run, default data folder", nullptr, "/.local/share/rowdrop", false},
        {"XDG_DATA_HOME, settings saved before", "/data", "/data/rowdrop", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string home = folder("rowdrop-home"), work = folder("rowdrop-work");
        if (c.savedBefore) {
            fs::create_directories(home + c.kept);
            ASSERT_TRUE(writeFile(home + c.kept + "/settings", saved));
        }
        const std::string xdg = c.xdgDataHome ? "XDG_DATA_HOME=" + home + c.xdgDataHome : "XDG_DATA_HOME=";
        int width = 0, height = 0;
        Picture icon;
        std::string err;
        ASSERT_NO_FATAL_FAILURE(
            playInstalled({menuCommand()}, work, {"HOME=" + home, xdg}, &width, &height, &icon, &err));

        EXPECT_EQ(width, c.savedBefore ? 1000 : 1280);
        EXPECT_EQ(height, c.savedBefore ? 600 : 720);
        EXPECT_EQ(icon.width, 128);
        EXPECT_EQ(icon.height, 128);
        EXPECT_GT(icon.count(0, 0, icon.width, icon.height, isRed), 100) << "the icon's red coins";
        EXPECT_GT(icon.count(0, 0, icon.width, icon.height, isBlue), 100) << "the icon's blue coin";
        EXPECT_FALSE(contains(err, "will not be saved")) << err;

        // The files are in the user's data folder, byte for byte as the game
        // has always written them, and nowhere else.
        const std::string kept = home + c.kept;
        EXPECT_EQ(filesUnder(kept), (std::vector<std::string>{"keybinds", "settings"}));
        EXPECT_EQ(readFile(kept + "/settings"), c.savedBefore ? saved : defaultSettingsBytes());
        EXPECT_GE(readFile(kept + "/keybinds").size(), 23u);
        EXPECT_TRUE(filesUnder(work).empty());
        EXPECT_EQ(filesUnder(installedFile("share/rowdrop")), gameDataFiles());
        if (!c.savedBefore) {
            for (const char* made : {"/.local", "/.local/share", "/.local/share/rowdrop"})
                EXPECT_EQ(modeOf(home + made), 0700u) << made;
        }
    }
}

TEST_F(Installed, UnwritableDataFolderPlaysOnAndSaysWhyItCannotSave) {
    const std::string saved = settingsBytes(false, true, true, false, 1000, 600, 0.5f);
    const passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    struct Case {
        const char* name;
        bool readOnly;    // a folder that exists, with a saved "settings", but cannot be written
        const char* why;  // after "will not be saved: "; "@" stands for the home folder
    } cases[] = {
        {"folder that cannot be made", false, "cannot create @/file/rowdrop (Not a directory)"},
        {"read-only folder", true, "@/data/rowdrop cannot be written (Permission denied)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string home = folder("rowdrop-home"), work = folder("rowdrop-work");
        std::vector<std::string> command = {menuCommand()};
        std::string xdg = "XDG_DATA_HOME=" + home + "/data";
        if (c.readOnly) {
            fs::create_directories(home + "/data/rowdrop");
            ASSERT_TRUE(writeFile(home + "/data/rowdrop/settings", saved));
            ASSERT_EQ(chmod((home + "/data/rowdrop").c_str(), 0555), 0);
            // Rights do not hold the superuser back: the game runs as nobody then.
            if (getuid() == 0) {
                for (const std::string& path : {home, home + "/data", home + "/data/rowdrop"})
                    ASSERT_EQ(chown(path.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
                command.insert(command.begin(), {"/usr/bin/setpriv", "--reuid=" + std::to_string(nobody->pw_uid),
                                                 "--regid=" + std::to_string(nobody->pw_gid), "--clear-groups", "--"});
            }
        } else {
            ASSERT_TRUE(writeFile(home + "/file", "in the way"));
            xdg = "XDG_DATA_HOME=" + home + "/file";
        }
        int width = 0, height = 0;
        std::string err;
        ASSERT_NO_FATAL_FAILURE(playInstalled(command, work, {"HOME=" + home, xdg}, &width, &height, nullptr, &err));

        std::string why = c.why;
        why.replace(why.find('@'), 1, home);
        EXPECT_TRUE(contains(err, "rowdrop: settings and key binds will not be saved: " + why + "\n")) << err;
        // A saved file is still read; nothing is written.
        EXPECT_EQ(width, c.readOnly ? 1000 : 1280);
        EXPECT_EQ(height, c.readOnly ? 600 : 720);
        if (c.readOnly) {
            EXPECT_EQ(filesUnder(home + "/data/rowdrop"), std::vector<std::string>{"settings"});
            EXPECT_EQ(readFile(home + "/data/rowdrop/settings"), saved);
        }
        EXPECT_TRUE(filesUnder(work).empty());
        EXPECT_EQ(filesUnder(installedFile("share/rowdrop")), gameDataFiles());
        if (c.readOnly) chmod((home + "/data/rowdrop").c_str(), 0755);  // so that it can be removed
    }
}

TEST_F(Installed, WithoutADisplayTheGameSaysSoAndEnds) {
    const std::string nowhere = missingDisplay();
    struct Case {
        const char* name;
        std::vector<std::string> env;
        int code;
        std::string said;  // a line of its standard error
    } cases[] = {
        {"none named",
         {"DISPLAY=", "WAYLAND_DISPLAY="},
         NoDisplayExit,
         "rowdrop: no display available: neither DISPLAY nor WAYLAND_DISPLAY is set. Start Rowdrop in a desktop "
         "session, or name a video driver in SDL_VIDEODRIVER.\n"},
        {"an X display that is not there",
         {"DISPLAY=" + nowhere, "WAYLAND_DISPLAY="},
         NoDisplayExit,
         "rowdrop: no display available: cannot open the display (DISPLAY=" + nowhere + "). Start Rowdrop"},
        {"a Wayland display that is not there",
         {"DISPLAY=", "WAYLAND_DISPLAY=rowdrop-nowhere"},
         NoDisplayExit,
         "rowdrop: no display available: cannot open the display (WAYLAND_DISPLAY=rowdrop-nowhere). Start Rowdrop"},
        // A driver asked for by name is tried as asked: the engine's own start
        // then fails (no OpenGL there), as it always has.
        {"a driver asked for",
         {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=dummy"},
         254,
         "Fatal Engine Error: Could not create window.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string home = folder("rowdrop-home"), work = folder("rowdrop-work");
        std::vector<std::string> env = {"HOME=" + home, "XDG_DATA_HOME=", "SDL_VIDEODRIVER="};
        env.insert(env.end(), c.env.begin(), c.env.end());
        const ChildResult r = runChild({menuCommand()}, env, 60, work);
        EXPECT_FALSE(r.timedOut) << "it ran on unseen";
        EXPECT_TRUE(r.exited);
        EXPECT_EQ(r.exitCode, c.code) << r.err;
        EXPECT_TRUE(contains(r.err, c.said)) << r.err;
        if (c.code == NoDisplayExit) {
            EXPECT_FALSE(fs::exists(home + "/.local")) << "it made its data folder all the same";
        }
        EXPECT_TRUE(filesUnder(work).empty());
    }
}

// The run folder is still used in place: its files are read and written
// there, and the user's data folder is not touched.
TEST_F(Installed, RunFolderKeepsItsFilesInPlace) {
    const std::string home = folder("rowdrop-home"), work = folder("rowdrop-work");
    linkGameFiles(work);
    Child game;
    std::string error;
    const unsigned long window = startGameWindow(&game, work, {}, {"HOME=" + home, "XDG_DATA_HOME="}, &error);
    ASSERT_NE(window, 0u) << error;
    ASSERT_TRUE(movePointer(window, 2, 2));
    Picture shown;
    EXPECT_TRUE(waitUntil([&] { return takeScreenshot(window, &shown) && menuFilesShown(shown); }, 60, 0.1));
    game.signal(SIGTERM);
    const ChildResult r = game.wait(60);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(readFile(work + "/settings"), defaultSettingsBytes());
    EXPECT_TRUE(fileExists(work + "/keybinds"));
    EXPECT_FALSE(fs::exists(home + "/.local/share/rowdrop"));
}

}  // namespace
