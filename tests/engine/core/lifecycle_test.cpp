// Start and shutdown for real: each case runs lifecycle_driver in a child
// process (qnQuit and qnFatal end it) in a fresh working folder under the
// test's X display, then checks its exit, what it reported and the files it
// left behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/core/file_bytes.h"
#include "tests/support/process.h"

namespace {

// What the checks look at after one driver run. runDriver fills it while the folder still exists
// and copies the file contents, so a case can use it without going back to the disk.
struct DriverRun {
    ChildResult result;
    std::vector<std::map<std::string, std::string>> reports;  // one per "report" step
    std::vector<std::string> binds;                           // "name|kind|code" of the last report
    // The flags tell a missing file from an empty one, since the strings below are empty in both
    // cases.
    bool hasSettings = false, hasKeyBinds = false;
    std::string settings, keybinds;  // the files afterwards

    // Returns a reference into this run, or to the static "(missing)" when the report or the name
    // is absent, so a driver that stopped early shows up as a failed comparison and not as a bad
    // index. Bind lines are not facts: they are in binds.
    const std::string& fact(const std::string& name, size_t report = 0) const {
        static const std::string none = "(missing)";
        if (report >= reports.size()) return none;
        auto it = reports[report].find(name);
        return it == reports[report].end() ? none : it->second;
    }
};

// The driver is looked up beside the running test binary, so the build has to put both programs in
// the same directory.
std::string driverPath() {
    return (std::filesystem::path(selfExecutable()).parent_path() / "lifecycle_driver").string();
}

// A fresh folder holding the given files, removed at the end of the test.
class Folder {
public:
    // The folder lives exactly as long as this object. Pass it by reference, as runDriver takes
    // it: a copy would remove the same tree when it is destroyed.
    Folder() : path_(makeTempDir("lifecycle")) {}
    ~Folder() { removeTree(path_); }
    const std::string& path() const { return path_; }
    // The name may lead into a subfolder. SettingsFolderHoldsBothFiles creates those directories
    // before it calls this.
    void put(const std::string& name, const std::string& bytes) const { writeFile(path_ + "/" + name, bytes); }

private:
    std::string path_;
};

// Runs the steps in one child process with the folder as its working directory, then turns the
// "name value" lines into reports and reads back the two files. It checks nothing itself, so cases
// that expect a failing exit can use it too.
DriverRun runDriver(const Folder& folder, const std::vector<std::string>& steps,
                    const std::vector<std::string>& env = {}) {
    // The program path takes the place of argv[0]; the driver reads its steps from index 1 on.
    std::vector<std::string> argv = {driverPath()};
    argv.insert(argv.end(), steps.begin(), steps.end());
    // A fatal stop must never wait for a click, even when the test binary is
    // run by hand; a case may still lift the switch.
    std::vector<std::string> fullEnv = {"QUARN_NO_DIALOGS=1"};
    // The case's own entries come after the switch, so a case that names the same variable again,
    // as the last one in this file does with "QUARN_NO_DIALOGS=", counts on the later entry
    // winning.
    fullEnv.insert(fullEnv.end(), env.begin(), env.end());
    DriverRun run;
    run.result = runChild(argv, fullEnv, 120, folder.path());
    std::istringstream out(run.result.out);
    for (std::string line; std::getline(out, line);) {
        // Only the first space splits, so "position 320 180" gives the name "position" and the
        // value "320 180". A line without a space becomes a name with an empty value.
        const size_t space = line.find(' ');
        const std::string name = line.substr(0, space),
                          value = space == std::string::npos ? "" : line.substr(space + 1);
        // "opengl" is the first line the driver's report() prints, so it marks the start of a new
        // report. If another line came first there, it would be filed under the previous report.
        // Clearing binds here is what leaves only those of the last report.
        if (name == "opengl") run.reports.emplace_back(), run.binds.clear();
        // Output before the first report, such as trace lines, belongs to no report. Without this
        // check the back() below would be called on an empty vector.
        if (run.reports.empty()) continue;
        // Every bind line has the same name, so the map would keep only the last one. The list
        // keeps them all, in the order the engine holds them.
        if (name == "bind") run.binds.push_back(value);
        else run.reports.back()[name] = value;
    }
    const std::string settings = folder.path() + "/settings", keybinds = folder.path() + "/keybinds";
    run.hasSettings = fileExists(settings);
    run.hasKeyBinds = fileExists(keybinds);
    if (run.hasSettings) run.settings = readFile(settings);
    if (run.hasKeyBinds) run.keybinds = readFile(keybinds);
    return run;
}

// Uses EXPECT, so the case goes on and also shows what the run reported and saved. An unknown step
// makes the driver return 3, which fails here with its message from standard error.
void expectCleanExit(const DriverRun& run) {
    EXPECT_TRUE(run.result.exited) << "signal " << run.result.signal << (run.result.timedOut ? " (timed out)" : "")
                                   << "\n"
                                   << run.result.err;
    EXPECT_EQ(run.result.exitCode, 0) << run.result.err;
}

// Makes binary files readable in a failure message: the bytes 1 and 0x1B become "01 1b ".
std::string hex(const std::string& bytes) {
    std::string s;
    char b[4];
    // The loop variable is unsigned because a negative char would be widened to an int and print
    // as "ffffff80", which does not fit the buffer. Two digits, a space and the terminator fill
    // its four bytes. The comma keeps the append inside the loop.
    for (unsigned char c : bytes) std::snprintf(b, sizeof b, "%02x ", c), s += b;
    return s;
}

// A macro and not a function, so that a failure names the line of the case and the expressions it
// compared.
#define EXPECT_BYTES(actual, expected) EXPECT_EQ(hex(actual), hex(expected))

// Builds the "W H" form that the driver prints for size, position and desktop.
std::string size(int w, int h) { return std::to_string(w) + " " + std::to_string(h); }

// ---------------------------------------------------------------------------
// Without a window manager: what the engine asks of the window system.

TEST(Lifecycle, StartWithoutFilesOpensCentredResizableWindow) {
    Folder folder;
    const DriverRun run = runDriver(folder, {"init", "report", "quit"});
    expectCleanExit(run);
    ASSERT_EQ(run.reports.size(), 1u) << run.result.out;
    EXPECT_EQ(run.fact("opengl"), "1");
    EXPECT_EQ(run.fact("resizable"), "1");
    EXPECT_EQ(run.fact("fullscreen-desktop"), "0");
    EXPECT_EQ(run.fact("maximised"), "0");
    EXPECT_EQ(run.fact("size"), "1280 720");
    EXPECT_EQ(run.fact("title"), "Quarn lifecycle driver");
    int desktopW = 0, desktopH = 0;
    // The assertion stops the case when the line is missing, as no number can be read from
    // "(missing)" and the position below would be worked out from zeros.
    ASSERT_EQ(std::sscanf(run.fact("desktop").c_str(), "%d %d", &desktopW, &desktopH), 2);
    // Centred on the desktop: 1920 by 1080 would give (1920 - 1280) / 2 = 320 and (1080 - 720) / 2
    // = 180, so "320 180".
    EXPECT_EQ(run.fact("position"), size((desktopW - 1280) / 2, (desktopH - 720) / 2));
    EXPECT_GE(std::stoi(run.fact("gl-major")), 3);
    EXPECT_EQ(run.fact("blend"), "1");
    EXPECT_EQ(run.fact("setting-vsync"), "1");
    EXPECT_EQ(run.fact("setting-fullscreen"), "0");
    EXPECT_EQ(run.fact("setting-mute"), "1");
    EXPECT_EQ(run.fact("setting-volume"), "1");
    EXPECT_EQ(run.fact("binds"), "0");
    // qnQuit wrote both files: the defaults, and no binds.
    ASSERT_TRUE(run.hasSettings);
    ASSERT_TRUE(run.hasKeyBinds);
    EXPECT_BYTES(run.settings, defaultSettingsBytes());
    EXPECT_BYTES(run.keybinds, u32le(0));
    EXPECT_FALSE(fileExists(folder.path() + "/settings.tmp"));
    EXPECT_FALSE(fileExists(folder.path() + "/keybinds.tmp"));
}

// Xvfb's GLX offers no swap control, so the swap interval is checked on
// SDL's offscreen driver (EGL), which keeps it. Mesa's EGL driver is
// unloaded at exit, so its process-lifetime allocations cannot be matched by
// a leak suppression: leak checking is off for these children only.
TEST(Lifecycle, SwapIntervalFollowsVSync) {
    // ASAN_OPTIONS is a single string, so both options have to stand in the one entry. A build
    // without AddressSanitizer ignores it.
    const std::vector<std::string> env = {"SDL_VIDEODRIVER=offscreen",
                                          "ASAN_OPTIONS=allocator_may_return_null=1:detect_leaks=0"};
    {
        Folder folder;
        // Three reports in one process, with no frame run between them, show that the setter
        // changes the swap interval at once and in both directions.
        const DriverRun run =
            runDriver(folder, {"init", "report", "vsync:0", "report", "vsync:1", "report", "quit"}, env);
        expectCleanExit(run);
        ASSERT_EQ(run.reports.size(), 3u) << run.result.out << run.result.err;
        EXPECT_EQ(run.fact("swap-interval", 0), "1");
        EXPECT_EQ(run.fact("swap-interval", 1), "0");
        EXPECT_EQ(run.fact("swap-interval", 2), "1");
    }
    {
        Folder folder;
        // The arguments are fullscreen, v-sync, mute, maximised, width, height and volume. Here
        // only v-sync differs from the defaults, so the saved value has to reach the swap interval
        // during qnInit, without a setter call.
        folder.put("settings", settingsBytes(false, false, true, false, 1280, 720, 1.0f));
        const DriverRun run = runDriver(folder, {"init", "report", "quit"}, env);
        expectCleanExit(run);
        EXPECT_EQ(run.fact("swap-interval"), "0");
        EXPECT_EQ(run.fact("setting-vsync"), "0");
        EXPECT_BYTES(run.settings, settingsBytes(false, false, true, false, 1280, 720, 1.0f));
    }
}

TEST(Lifecycle, FullRunWritesTheProgramsFourBindsInCreationOrder) {
    Folder folder;
    // The order the program creates them in: QuarnScroll, the pause menu,
    // then the framerate display.
    const DriverRun run = runDriver(folder, {"init", "bind:Scroll Up:3:1", "bind:Scroll Down:3:0",
                                             "bind:Pause Menu:1:27", "bind:Show/Hide Framerate:1:112", "quit"});
    expectCleanExit(run);
    EXPECT_BYTES(run.settings, defaultSettingsBytes());
    // The file is a count followed by one entry per bind with its name, kind and code. The steps
    // give the codes in decimal: 27 is 0x1B and 112 is 'p'.
    EXPECT_BYTES(run.keybinds, u32le(4) + bindEntry("Scroll Up", 3, 1) + bindEntry("Scroll Down", 3, 0) +
                                   bindEntry("Pause Menu", 1, 0x1B) + bindEntry("Show/Hide Framerate", 1, 'p'));
}

// The 23 bytes are 4 for the count, 4 for the name length, 10 for "Pause Menu", 1 for the kind and
// 4 for the code, with the numbers low byte first.
TEST(Lifecycle, PauseMenuAloneIsTheTwentyThreeByteExample) {
    Folder folder;
    const DriverRun run = runDriver(folder, {"init", "bind:Pause Menu:1:27", "quit"});
    expectCleanExit(run);
    // The length is passed because the literal contains zero bytes; without it the string would
    // end after the first byte.
    EXPECT_BYTES(run.keybinds, std::string("\x01\x00\x00\x00\x0A\x00\x00\x00Pause Menu\x01\x1B\x00\x00\x00", 23));
}

TEST(Lifecycle, SavedBindsWinOverDefaultsAndAreWrittenBack) {
    Folder folder;
    // The count of 4 includes a second "Pause Menu". The first entry for a name wins, so three
    // binds are loaded and the later Escape entry is dropped. "Scroll Down" is then the only one
    // the steps add, and it goes to the end, which makes four again.
    folder.put("keybinds", u32le(4) + bindEntry("Pause Menu", 2, 4) + bindEntry("Scroll Up", 2, 5) +
                               bindEntry("Old Action", 1, 'x') + bindEntry("Pause Menu", 1, 0x1B));
    const DriverRun run = runDriver(
        folder, {"init", "bind:Scroll Up:3:1", "bind:Scroll Down:3:0", "bind:Pause Menu:1:27", "report", "quit"});
    expectCleanExit(run);
    EXPECT_EQ(run.binds,
              (std::vector<std::string>{"Pause Menu|2|4", "Scroll Up|2|5", "Old Action|1|120", "Scroll Down|3|0"}));
    // Loaded binds that nothing asked for are written back too.
    EXPECT_BYTES(run.keybinds, u32le(4) + bindEntry("Pause Menu", 2, 4) + bindEntry("Scroll Up", 2, 5) +
                                   bindEntry("Old Action", 1, 'x') + bindEntry("Scroll Down", 3, 0));
}

// Each row starts from one settings file and checks what the engine made of it and what qnQuit
// saved. Width 70000 keeps its low 16 bits: 70000 - 65536 = 4464. The six bytes of the short file
// still carry the four flags, while the volume falls back to 1; its saved size is 1280 by 720, as
// for the other fullscreen row.
TEST(Lifecycle, SettingsRoundTrips) {
    // A volume that is not a number is replaced by 1 on loading, so the bytes saved at the end are
    // the plain defaults.
    const std::string nan = settingsBytes(false, true, true, false, 1280, 720, __builtin_nanf(""));
    struct Case {
        const char* what;
        std::string file;                          // "settings" before the run (empty: none)
        std::vector<std::string> steps;            // between init and quit
        // Only the names listed here are compared. Volumes are printed with 17 digits from a
        // double, so the float 0.35 appears as 0.34999999403953552.
        std::map<std::string, std::string> facts;  // reported right after init
        std::string saved;                         // "settings" after the run
    } cases[] = {
        {"fullscreen",
         settingsBytes(true, true, true, false, 1000, 600, 1.0f),
         {},
         {{"fullscreen-desktop", "1"}, {"setting-fullscreen", "1"}, {"maximised", "0"}},
         settingsBytes(true, true, true, false, 1280, 720, 1.0f)},
        {"maximised",
         settingsBytes(false, true, true, true, 1000, 600, 1.0f),
         {},
         {{"maximised", "1"}, {"fullscreen-desktop", "0"}, {"size", "1000 600"}},
         settingsBytes(false, true, true, true, 1000, 600, 1.0f)},
        {"width 70000",
         settingsBytes(false, true, true, false, 70000, 600, 1.0f),
         {},
         {{"size", "4464 600"}},
         settingsBytes(false, true, true, false, 4464, 600, 1.0f)},
        {"volume 0.35",
         settingsBytes(false, true, true, false, 1280, 720, 0.35f),
         {},
         {{"setting-volume", "0.34999999403953552"}},
         settingsBytes(false, true, true, false, 1280, 720, 0.35f)},
        {"v-sync and mute off",
         settingsBytes(false, false, false, false, 800, 500, 1.0f),
         {},
         {{"setting-vsync", "0"}, {"setting-mute", "0"}, {"size", "800 500"}},
         settingsBytes(false, false, false, false, 800, 500, 1.0f)},
        {"changed while running",
         "",
         {"volume:0.35", "mute:0", "vsync:0"},
         {},
         settingsBytes(false, false, false, false, 1280, 720, 0.35f)},
        {"short file",
         settingsBytes(true, false, false, true, 1000, 600, 0.5f).substr(0, 6),
         {},
         {{"fullscreen-desktop", "1"}, {"setting-vsync", "0"}, {"setting-volume", "1"}},
         settingsBytes(true, false, false, true, 1280, 720, 1.0f)},
        {"volume not a number", nan, {}, {{"setting-volume", "1"}}, defaultSettingsBytes()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Folder folder;
        // An empty string means that no file is created, which is not the same as creating an
        // empty one.
        if (!c.file.empty()) folder.put("settings", c.file);
        // The report comes before the row's own steps, so the facts show the loaded state and the
        // effect of the steps is seen only in the saved file.
        std::vector<std::string> steps = {"init", "report"};
        steps.insert(steps.end(), c.steps.begin(), c.steps.end());
        steps.push_back("quit");
        const DriverRun run = runDriver(folder, steps);
        expectCleanExit(run);
        for (const auto& [name, value] : c.facts) EXPECT_EQ(run.fact(name), value) << name;
        EXPECT_BYTES(run.settings, c.saved);
    }
}

// ---------------------------------------------------------------------------
// With a window manager (Openbox), which honours maximise and fullscreen.

class WindowManager : public testing::Test {
protected:
    // Openbox runs its startup command once it is up, and the file that command touches is the
    // signal to go on. A failed assertion here makes GoogleTest skip the test body but still call
    // TearDown.
    void SetUp() override {
        const std::string ready = folder.path() + "/ready";
        ASSERT_TRUE(wm.start({"/usr/bin/openbox", "--sm-disable", "--startup", "/usr/bin/touch " + ready}));
        // Waits at most 400 times 50 ms, so 20 seconds, and gives up sooner if the window manager
        // has ended. The loop may stop for either reason, hence the second look at the file below.
        for (int i = 0; i < 400 && !fileExists(ready) && wm.running(); i++) usleep(50000);
        ASSERT_TRUE(fileExists(ready)) << "the window manager did not start:\n" << wm.err();
    }
    void TearDown() override {
        // An X display accepts one window manager at a time, so this one has to be gone before the
        // next case starts its own.
        wm.signal(SIGTERM);
        wm.wait(20);
    }
    // Declared before wm and therefore destroyed after it. The runs use folders of their own, so
    // the "ready" file never lies beside their settings.
    Folder folder;
    Child wm;
};

TEST_F(WindowManager, MaximisedRunSavesTheNormalSizeAndStartsMaximised) {
    Folder run1Folder;
    run1Folder.put("settings", settingsBytes(false, true, true, false, 1000, 600, 1.0f));
    // The maximised flag can be set before the window has grown. The longer step also waits for
    // the new size, which the second run is compared with.
    const DriverRun run1 = runDriver(run1Folder, {"init", "maximise-and-grow", "report", "quit"});
    expectCleanExit(run1);
    EXPECT_EQ(run1.fact("maximised"), "1");
    EXPECT_NE(run1.fact("size"), "1000 600") << "the window manager did not enlarge the window";
    // Saved: maximised, with the size the window has once restored.
    const std::string expected = settingsBytes(false, true, true, true, 1000, 600, 1.0f);
    EXPECT_BYTES(run1.settings, expected);

    // The next run opens maximised; closing it saves the same again.
    Folder run2Folder;
    // Only the saved settings are carried over, so whatever the second run restores must have come
    // from those bytes.
    run2Folder.put("settings", run1.settings);
    const DriverRun run2 = runDriver(run2Folder, {"init", "frames:5", "report", "quit"});
    expectCleanExit(run2);
    EXPECT_EQ(run2.fact("maximised"), "1");
    EXPECT_EQ(run2.fact("size"), run1.fact("size"));
    EXPECT_BYTES(run2.settings, expected);
}

// A run that ends in fullscreen saves 1280 by 720 and not the 1000 by 600 it started from. The
// next case shows the other side: leaving fullscreen before the end keeps the loaded size.
TEST_F(WindowManager, FullscreenSavesTheDefaultWindowSize) {
    Folder run;
    run.put("settings", settingsBytes(false, true, true, false, 1000, 600, 1.0f));
    const DriverRun r = runDriver(run, {"init", "fullscreen:1", "frames:3", "report", "quit"});
    expectCleanExit(r);
    EXPECT_EQ(r.fact("fullscreen-desktop"), "1");
    EXPECT_EQ(r.fact("size"), r.fact("desktop"));
    EXPECT_BYTES(r.settings, settingsBytes(true, true, true, false, 1280, 720, 1.0f));
}

TEST_F(WindowManager, LeavingFullscreenReturnsToTheWindow) {
    Folder run;
    run.put("settings", settingsBytes(true, true, true, false, 1000, 600, 1.0f));
    // Report 0 is taken in fullscreen and report 1 after leaving it. The window takes its 1000 by
    // 600 from the settings file, as it was never shown at that size in this run.
    const DriverRun r = runDriver(run, {"init", "report", "fullscreen:0", "frames:3", "report", "quit"});
    expectCleanExit(r);
    ASSERT_EQ(r.reports.size(), 2u);
    EXPECT_EQ(r.fact("fullscreen-desktop", 0), "1");
    EXPECT_EQ(r.fact("size", 0), r.fact("desktop", 0));
    EXPECT_EQ(r.fact("fullscreen-desktop", 1), "0");
    EXPECT_EQ(r.fact("setting-fullscreen", 1), "0");
    EXPECT_EQ(r.fact("size", 1), "1000 600");
    EXPECT_BYTES(r.settings, settingsBytes(false, true, true, false, 1000, 600, 1.0f));
}

// ---------------------------------------------------------------------------
// Fatal stops: the message on standard error, the exit code, nothing saved.

int low8(int code) { return code & 0xff; }

// Paths that stay silent by default (files that cannot be read or written)
// report to a log callback once one is installed, and change nothing else.
TEST(Lifecycle, SilentPathsReportOnlyToALogCallback) {
    // These are beginnings of lines in the order the steps cause them; the reason that follows a
    // colon is left open. The last two come from qnQuit, after the final step has begun.
    const std::vector<std::string> traces = {
        "trace qnSetWindowIcon: cannot load \"no-icon.png\": ",
        "trace qnLoadImage: cannot load \"rd/no-image.png\": ",
        "trace qnLoadFont: cannot open \"no-font.ttf\": ",
        "trace qnQuit: cannot write \"settings\"",
        "trace qnQuit: cannot write \"keybinds\"",
    };
    for (const bool listening : {false, true}) {
        SCOPED_TRACE(listening ? "with a log callback" : "without");
        Folder folder;
        // Folders where the two files belong: they can be neither read nor replaced.
        std::filesystem::create_directory(folder.path() + "/settings");
        std::filesystem::create_directory(folder.path() + "/keybinds");
        std::vector<std::string> steps = {"init", "icon:no-icon.png", "image:rd/no-image.png", "font:no-font.ttf",
                                          "quit"};
        // The callback goes in before init, so a line from the start would be heard as well. The
        // exact count below shows that qnInit reports nothing about the two unreadable paths.
        if (listening) steps.insert(steps.begin(), "trace");
        const DriverRun run = runDriver(folder, steps);
        expectCleanExit(run);
        std::vector<std::string> heard;
        std::istringstream out(run.result.out);
        for (std::string line; std::getline(out, line);)
            if (line.rfind("trace ", 0) == 0) heard.push_back(line);
        if (!listening) {
            EXPECT_TRUE(heard.empty()) << run.result.out;
        } else {
            // Must stop the case on a mismatch, because the loop indexes heard by the length of
            // traces.
            ASSERT_EQ(heard.size(), traces.size()) << run.result.out;
            for (size_t i = 0; i < traces.size(); i++) EXPECT_EQ(heard[i].rfind(traces[i], 0), 0u) << heard[i];
        }
        // The failed writes must also leave what stood in their place: both directories are still
        // there.
        EXPECT_TRUE(std::filesystem::is_directory(folder.path() + "/settings"));
        EXPECT_TRUE(std::filesystem::is_directory(folder.path() + "/keybinds"));
    }
}

// Given a settings folder, both files are read from it and written back to
// it, byte for byte as in the working directory, which keeps its own files.
TEST(Lifecycle, SettingsFolderHoldsBothFiles) {
    const std::string saved = settingsBytes(false, false, true, false, 1000, 600, 0.5f);
    const std::string binds = u32le(1) + bindEntry("Pause Menu", 1, 0x70);
    // Differs from the saved settings in size and volume, so reading the wrong file would show in
    // the facts.
    const std::string elsewhere = settingsBytes(true, true, true, true, 800, 500, 1.0f);
    struct Case {
        const char* folder;  // as given, relative to the working directory or absolute ("@" stands for it)
        const char* made;    // where the files are, relative to the working directory
    } cases[] = {{"kept", "kept"}, {"kept/", "kept"}, {"@/deeper/kept", "deeper/kept"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        Folder folder;
        std::filesystem::create_directories(folder.path() + "/" + c.made);
        folder.put(std::string(c.made) + "/settings", saved);
        folder.put(std::string(c.made) + "/keybinds", binds);
        folder.put("settings", elsewhere);
        std::string given = c.folder;
        // The temporary path is known only at run time, so "@/deeper/kept" is completed here.
        if (given[0] == '@') given = folder.path() + given.substr(1);
        // The folder has to be set before init, which is when the files are read.
        const DriverRun run = runDriver(folder, {"settings-folder:" + given, "init", "report", "quit"});
        expectCleanExit(run);
        EXPECT_EQ(run.fact("size"), "1000 600");
        EXPECT_EQ(run.fact("setting-volume"), "0.5");
        ASSERT_EQ(run.binds.size(), 1u);
        EXPECT_EQ(run.binds[0], "Pause Menu|1|112");
        // Read directly, because runDriver looks only in the working directory. Its own results
        // serve the two checks below: the settings there are unchanged and no keybinds file has
        // appeared.
        EXPECT_BYTES(readFile(folder.path() + "/" + c.made + "/settings"), saved);
        EXPECT_BYTES(readFile(folder.path() + "/" + c.made + "/keybinds"), binds);
        EXPECT_BYTES(run.settings, elsewhere);
        EXPECT_FALSE(run.hasKeyBinds);
    }
}

TEST(Lifecycle, OpenGLBelowThreeEndsWithInsufficientSupport) {
    Folder folder;
    // None of these values is a default, except that maximised is off, so a save on the way out
    // would be noticed if it wrote the defaults.
    const std::string before = settingsBytes(false, false, false, false, 1000, 600, 0.5f);
    folder.put("settings", before);
    folder.put("keybinds", u32le(1) + bindEntry("Pause Menu", 2, 4));
    // Mesa then reports version 2.1, and qnInit ends the process. The later steps are there to be
    // missed: had they run, "Made" would be in the saved binds.
    const DriverRun run = runDriver(folder, {"init", "bind:Made:1:1", "quit"}, {"MESA_GL_VERSION_OVERRIDE=2.1"});
    EXPECT_TRUE(run.result.exited);
    // An exit status keeps only the low eight bits: -686 + 768 = 82.
    EXPECT_EQ(run.result.exitCode, low8(-686));
    // Only the beginning is compared, so further output after the message does not fail the case.
    EXPECT_EQ(run.result.err.rfind("Fatal Engine Error: Insufficient OpenGL support.\n", 0), 0u) << run.result.err;
    EXPECT_BYTES(run.settings, before);
    EXPECT_BYTES(run.keybinds, u32le(1) + bindEntry("Pause Menu", 2, 4));
}

TEST(Lifecycle, StartFailuresOfSDLEndTheProcess) {
    struct Case {
        const char* env;
        const char* message;
        int code;
    } cases[] = {
        {"SDL_VIDEODRIVER=no-such-driver", "Could not initialize SDL.", -1},
        {"SDL_VIDEODRIVER=dummy", "Could not create window.", -2},  // no OpenGL there
    };
    for (const Case& c : cases) {
        Folder folder;
        const DriverRun run = runDriver(folder, {"init", "quit"}, {c.env});
        EXPECT_TRUE(run.result.exited) << c.env;
        EXPECT_EQ(run.result.exitCode, low8(c.code)) << c.env;
        EXPECT_EQ(run.result.err.rfind(std::string("Fatal Engine Error: ") + c.message + "\n", 0), 0u)
            << run.result.err;
        // The folder started empty, so a file here would mean that the fatal stop had saved
        // something.
        EXPECT_FALSE(run.hasSettings);
        EXPECT_FALSE(run.hasKeyBinds);
    }
}

TEST(Lifecycle, FatalPrintsAndExitsWithItsCodeWithoutBlocking) {
    struct Case {
        const char* message;
        int code;
    } cases[] = {
        {"Could not initialize SDL.", -1},           {"Could not create window.", -2},
        {"Could not create rendering context.", -3}, {"Could not load OpenGL.", -420},
        {"Insufficient OpenGL support.", -686},      {"Could not initialize SDL_ttf.", -4},
        {"Could not generate texture object.", 7},
    };
    for (const Case& c : cases) {
        Folder folder;
        // There is no init step, so qnFatal has to work before the engine has started. The driver
        // splits at the first colon after "fatal:", which leaves the rest of the text to the
        // message.
        const DriverRun run = runDriver(folder, {"fatal:" + std::to_string(c.code) + ":" + c.message});
        EXPECT_TRUE(run.result.exited) << c.message;
        EXPECT_EQ(run.result.exitCode, low8(c.code)) << c.message;
        // The whole of standard error is compared here, so the message must be printed once and
        // with nothing around it.
        EXPECT_EQ(run.result.err, std::string("Fatal Engine Error: ") + c.message + "\n");
    }
    // Headless and without the test switch: the box cannot open, and the
    // stop goes on at once.
    Folder folder;
    const DriverRun run = runDriver(folder, {"fatal:-420:Could not load OpenGL."}, {"QUARN_NO_DIALOGS=", "DISPLAY="});
    // A box waiting for a click would keep the child alive until runChild gave up on it, so the
    // timeout flag is what shows that the stop did not block.
    EXPECT_FALSE(run.result.timedOut);
    EXPECT_EQ(run.result.exitCode, low8(-420));
    EXPECT_EQ(run.result.err.rfind("Fatal Engine Error: Could not load OpenGL.\n", 0), 0u) << run.result.err;
}

}  // namespace
