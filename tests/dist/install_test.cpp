// The game as a player installs it and a host runs its lobby: cmake
// --install of the build under test into a temporary prefix; the installed
// files where they belong; the desktop entry, the AppStream metadata, the
// manual pages and the lobby's unit checked by the desktop's, AppStream's,
// the manual's and systemd's own tools; and the installed game started by
// the app menu's command, from a folder that has nothing to do with it,
// with a home folder of its own.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>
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

// What a tool says about a file, on both its outputs.
std::string toolSays(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
                     int* exitCode = nullptr) {
    const ChildResult r = runChild(argv, env, 120);
    if (exitCode) *exitCode = r.exitCode;
    return r.out + r.err;
}

// A path as a manual page's source writes it (every '-' escaped).
std::string roffPath(std::string path) {
    for (size_t at = 0; (at = path.find('-', at)) != std::string::npos; at += 2) path.insert(at, "\\");
    return path;
}

// Every match of one group of a pattern, in order.
std::vector<std::string> allMatches(const std::string& text, const std::string& pattern) {
    std::vector<std::string> found;
    const std::regex re(pattern);
    for (std::sregex_iterator it(text.begin(), text.end(), re), end; it != end; ++it) found.push_back((*it)[1]);
    return found;
}

// The options a program's --help lists: the first word of every line that
// begins with two spaces and a dash, up to a space or '='.
std::vector<std::string> helpOptions(const std::string& program) {
    return allMatches(runChild({program, "--help"}).out, "\n  (-[-a-z]+)");
}

const char* const Programs[] = {"rowdrop", "rowdrop-lobby", "rowdrop-solve"};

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
    static std::string menuCommand() { return keyValue(readFile(desktopEntry()), "Exec"); }
    static std::string desktopEntry() {
        return installedFile(std::string("share/applications/") + ROWDROP_APP_ID + ".desktop");
    }
    static std::string metainfo() {
        return installedFile(std::string("share/metainfo/") + ROWDROP_APP_ID + ".metainfo.xml");
    }
    // A manual page as installed, uncompressed.
    static std::string manualPage(const std::string& program) {
        return runChild({"/bin/gzip", "-dc", installedFile("share/man/man6/" + program + ".6.gz")}).out;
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
    const std::string path = desktopEntry();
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

    EXPECT_EQ(keyValue(unit, "Documentation"), "man:rowdrop-lobby(6)");

    if (!fileExists("/usr/bin/systemd-analyze")) GTEST_SKIP() << "no systemd-analyze here";
    // It looks the unit's manual page up: the installed one.
    const ChildResult r =
        runChild({"/usr/bin/systemd-analyze", "verify", path}, {"MANPATH=" + installedFile("share/man")}, 120);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_FALSE(contains(r.out + r.err, "rowdrop-lobby")) << r.out << r.err;
}

TEST_F(Installed, ManualPagesRenderCleanlyFollowTheHelpAndNameTheInstalledFiles) {
    for (const char* tool : {"/usr/bin/mandoc", "/usr/bin/groff", "/usr/bin/man"})
        ASSERT_TRUE(fileExists(tool)) << tool << ": mandoc, groff-base and man-db (scripts/packages-test) are missing";
    const std::string scratchFolder = folder("rowdrop-man");
    const std::string manPath = "MANPATH=" + installedFile("share/man");
    const std::string date = allMatches(readFile(metainfo()), "<release version=\"[^\"]+\" date=\"([0-9-]+)\"").at(0);
    for (const char* program : Programs) {
        SCOPED_TRACE(program);
        const std::string page = manualPage(program);
        ASSERT_FALSE(page.empty());
        std::string upper = program;
        for (char& c : upper) c = static_cast<char>(toupper(c));
        EXPECT_TRUE(contains(
            page, ".TH " + upper + " \"6\" \"" + date + "\" \"" + program + " " + ROWDROP_VERSION + "\" \"Games\"\n"))
            << page.substr(0, 200);
        for (const char* section : {".SH NAME\n", ".SH SYNOPSIS\n", ".SH DESCRIPTION\n", ".SH \"SEE ALSO\"\n"})
            EXPECT_TRUE(contains(page, section)) << section;
        EXPECT_FALSE(contains(page, "@")) << "a name the install did not fill in";
        // Every option of --help, as the page sets it.
        const std::vector<std::string> options = helpOptions(installedFile(std::string("bin/") + program));
        EXPECT_GE(options.size(), 2u);
        for (const std::string& option : options) EXPECT_TRUE(contains(page, "\\fB" + roffPath(option))) << option;

        // Clean for both formatters, and found by man under its name.
        const std::string file = scratchFolder + "/" + program + ".6";
        ASSERT_TRUE(writeFile(file, page));
        int code = -1;
        EXPECT_EQ(toolSays({"/usr/bin/mandoc", "-Tlint", file}, {}, &code), "");
        EXPECT_EQ(code, 0);
        EXPECT_EQ(toolSays({"/usr/bin/groff", "-ww", "-z", "-man", file}, {}, &code), "");
        EXPECT_EQ(code, 0);
        const ChildResult shown = runChild({"/usr/bin/man", program}, {manPath, "MANPAGER=cat", "MANWIDTH=80"}, 60);
        EXPECT_EQ(shown.exitCode, 0) << shown.err;
        EXPECT_EQ(shown.err, "");
        EXPECT_TRUE(contains(shown.out, "SYNOPSIS")) << shown.out.substr(0, 400);
    }
    // What only the install knows: where the files went.
    EXPECT_TRUE(contains(manualPage("rowdrop"), "\n.I " + roffPath(installedFile("share/rowdrop")) + "\n"));
    const std::string lobby = manualPage("rowdrop-lobby");
    EXPECT_TRUE(contains(lobby, "\n.I " + roffPath(installedFile("etc/default/rowdrop-lobby")) + "\n"));
    EXPECT_TRUE(contains(lobby, "\n.I " + roffPath(installedFile("lib/systemd/system/rowdrop-lobby.service")) + "\n"));
    for (const char* section : {".SH SIGNALS\n", ".SH \"EXIT STATUS\"\n"}) EXPECT_TRUE(contains(lobby, section));
    EXPECT_TRUE(contains(manualPage("rowdrop-solve"), ".SH EXAMPLES\n"));
}

TEST_F(Installed, AppStreamMetadataValidatesAndDescribesTheInstall) {
    ASSERT_TRUE(fileExists("/usr/bin/appstreamcli")) << "appstream (scripts/packages-test) is missing";
    const std::string path = metainfo();
    const std::string xml = readFile(path);
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"/usr/bin/appstreamcli", "validate", "--no-net", "--pedantic", path},
          std::vector<std::string>{"/usr/bin/appstreamcli", "validate-tree", "--no-net", prefix}}) {
        int code = -1;
        const std::string said = toolSays(command, {}, &code);
        EXPECT_EQ(code, 0) << said;
        EXPECT_TRUE(allMatches("\n" + said, "\n([EWIP]: [^\n]*)").empty()) << said;
    }

    // The id names the desktop entry, which is there.
    EXPECT_TRUE(contains(xml, std::string("<id>") + ROWDROP_APP_ID + "</id>"));
    EXPECT_TRUE(contains(xml, std::string("<launchable type=\"desktop-id\">") + ROWDROP_APP_ID + ".desktop<"));
    EXPECT_TRUE(fileExists(desktopEntry()));
    // The installed programs, and no others.
    EXPECT_EQ(allMatches(xml, "<binary>([^<]*)</binary>"),
              (std::vector<std::string>{std::begin(Programs), std::end(Programs)}));
    for (const char* program : Programs)
        EXPECT_EQ(access(installedFile(std::string("bin/") + program).c_str(), X_OK), 0);
    // The pictures of docs/ are its screenshots.
    std::vector<std::string> pictures;
    for (const fs::directory_entry& entry : fs::directory_iterator(testEnv("ROWDROP_SOURCE_DIR") + "/docs"))
        if (entry.path().extension() == ".png") pictures.push_back(entry.path().filename().string());
    std::sort(pictures.begin(), pictures.end());
    std::vector<std::string> shown = allMatches(xml, "<image>[^<]*/docs/([^/<]+)</image>");
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, pictures);
    for (const char* part : {"<metadata_license>", "<project_license>", "<content_rating type=\"oars-1.1\">",
                             "<keywords>", "<summary>", "<description>"})
        EXPECT_TRUE(contains(xml, part)) << part;
}

// The newest release of the metadata is the project's version, and the
// Debian changelog's newest entry is the same release on the same day.
TEST_F(Installed, ReleasesAgreeWithTheProjectsVersion) {
    const std::string xml = readFile(metainfo());
    const std::vector<std::string> versions = allMatches(xml, "<release version=\"([^\"]+)\" date=");
    const std::vector<std::string> dates = allMatches(xml, "<release version=\"[^\"]+\" date=\"([0-9-]+)\"");
    ASSERT_FALSE(versions.empty());
    ASSERT_EQ(dates.size(), versions.size());
    EXPECT_EQ(versions[0], ROWDROP_VERSION);

    const std::string changelog = runChild({"/bin/gzip", "-dc", installedFile("share/doc/rowdrop/changelog.gz")}).out;
    EXPECT_EQ(allMatches(changelog, "(?:^|\n)rowdrop \\(([^)]+)\\)"), versions);
    // " -- Name <address>  Fri, 18 Dec 2026 12:00:00 +0000" against "2026-12-18".
    const char* const Months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::vector<std::string> signedOn;
    for (const std::string& stamp : allMatches(changelog, "\n -- [^\n]*>  ([^\n]*)")) {
        std::istringstream in(stamp);
        std::string weekday, month;
        int day = 0, year = 0;
        in >> weekday >> day >> month >> year;
        const int m = static_cast<int>(std::find(std::begin(Months), std::end(Months), month) - std::begin(Months)) + 1;
        char iso[16];
        snprintf(iso, sizeof iso, "%04d-%02d-%02d", year, m, day);
        signedOn.push_back(iso);
    }
    EXPECT_EQ(signedOn, dates);
}

// The copyright file carries ENet's licence, word for word as the game's
// own notice (the about screen's) has it.
TEST_F(Installed, CopyrightFileCarriesEnetsLicence) {
    const std::string copyright = readFile(installedFile("share/doc/rowdrop/copyright"));
    EXPECT_EQ(copyright.rfind("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n", 0), 0u);
    EXPECT_TRUE(contains(copyright, "\nFiles: usr/share/rowdrop/LICENSE.enet.txt\nCopyright: 2002-2020 Lee Salzman\n"));
    const std::vector<std::string> licence = allMatches(copyright, "\nLicense: Expat\n((?: [^\n]*\n?)+)");
    ASSERT_EQ(licence.size(), 1u);
    std::string text;
    std::istringstream lines(licence[0]);
    for (std::string line; std::getline(lines, line);) text += (line == " ." ? "" : line.substr(1)) + "\n";
    const std::string notice = readFile(installedFile("share/rowdrop/LICENSE.enet.txt"));
    const size_t body = notice.find("\n\n", notice.find("Copyright (c)"));
    ASSERT_NE(body, std::string::npos) << notice;
    EXPECT_EQ(text, notice.substr(body + 2));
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
