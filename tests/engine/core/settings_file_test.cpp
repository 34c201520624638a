/*
 * Checks how settings and key binds are stored on disk, by comparing exact bytes and the values
 * read back. The Files fixture gives each test a fresh folder; its helpers write given bytes and
 * run a reader, or run the writer and return the bytes it left. Settings travel through a
 * SavedSettings value, whereas key binds go through the global qnKeyBindList, which outlives a
 * test and must be emptied between loads. Further tests cover cut or inconsistent files, and the
 * replacement of an old file through a temporary name.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/keybind.h"
#include "engine/core/settings_file_internal.h"
#include "tests/engine/core/file_bytes.h"
#include "tests/support/process.h"

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime (its header does not come with every compiler).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
                                                         void (*onFree)(const volatile void*));
// Defined only in builds where the compiler announces AddressSanitizer. Elsewhere the name length
// test still runs, but without its check on allocation size.
#define WATCH_ALLOCATIONS 1
#endif

namespace {

#ifdef WATCH_ALLOCATIONS
// The largest single allocation seen while watching.
std::atomic<size_t> largestAllocation{0};
// Runs inside the allocator, possibly on several threads, so it touches nothing but an atomic: an
// allocation made here could enter the hook again.
void onMalloc(const volatile void*, size_t size) {
    size_t seen = largestAllocation.load();
    // A failed exchange reloads seen with the current value, so the loop ends once this size is
    // stored or another thread has stored one at least as large.
    while (size > seen && !largestAllocation.compare_exchange_weak(seen, size)) {}
}
// Frees do not matter to the measurement, but the install call takes the two hooks as a pair.
void onFree(const volatile void*) {}
#endif

// Each test works on real files in a fresh folder.
class Files : public testing::Test {
protected:
    void SetUp() override { dir = makeTempDir("settings-test"); }
    void TearDown() override {
        // The binds sit in a global list, not in the fixture, so without this the next test would
        // start with the ones left here.
        qnFreeKeyBinds();
        removeTree(dir);
    }
    std::string path(const char* name) const { return dir + "/" + name; }

    // Reads into a fresh SavedSettings, so any field the reader leaves alone shows its default in
    // the result.
    SavedSettings readSettings(const std::string& bytes) {
        writeFile(path("settings"), bytes);
        SavedSettings s;
        qnReadSettingsFile(path("settings").c_str(), &s);
        return s;
    }

    // Uses the same path as readSettings, so a round trip overwrites its own input. A failed write
    // is reported but does not stop the test; the bytes returned are then whatever the path holds.
    std::string writeSettings(const SavedSettings& s) {
        EXPECT_TRUE(qnWriteSettingsFile(path("settings").c_str(), s));
        return readFile(path("settings"));
    }

    // Adds to the global list without emptying it. A test that loads more than once calls
    // qnFreeKeyBinds in between, or binds from the earlier load would take part in the later
    // check.
    void readBinds(const std::string& bytes) {
        writeFile(path("keybinds"), bytes);
        qnReadKeyBindsFile(path("keybinds").c_str());
    }

    // "name kind code" of every bind, in List order.
    static std::vector<std::string> binds() {
        std::vector<std::string> out;
        for (uint64_t i = 0; i < qnKeyBindList.count; i++) {
            const KeyBind* b = qnListAt<KeyBind>(&qnKeyBindList, i);
            // Kind and code are printed in decimal, so a key code of 0x40000058 appears as
            // 1073741912 in the expected strings.
            out.push_back(std::string(b->name) + " " + std::to_string(b->key.kind) + " " + std::to_string(b->key.code));
        }
        return out;
    }

    std::string dir;
};

// Compares field by field, with where naming the failing case. Volumes are compared exactly, which
// works because the expected ones are values a single can hold. A field added to SavedSettings
// needs its own line here.
void expectSame(const SavedSettings& a, const SavedSettings& b, const std::string& where) {
    EXPECT_EQ(a.fullscreen, b.fullscreen) << where;
    EXPECT_EQ(a.vsync, b.vsync) << where;
    EXPECT_EQ(a.muteWhileAway, b.muteWhileAway) << where;
    EXPECT_EQ(a.maximised, b.maximised) << where;
    EXPECT_EQ(a.width, b.width) << where;
    EXPECT_EQ(a.height, b.height) << where;
    EXPECT_EQ(a.masterVolume, b.masterVolume) << where;
}

TEST_F(Files, DefaultSettingsAreSixteenBytes) {
    EXPECT_EQ(writeSettings(SavedSettings{}), defaultSettingsBytes());
    EXPECT_FALSE(fileExists(path("settings.tmp")));
}

TEST_F(Files, MissingSettingsFileChangesNothing) {
    SavedSettings s;
    // 123 is not the default width of 1280, so the check tells a value left alone from one reset
    // to its default.
    s.width = 123;
    qnReadSettingsFile(path("settings").c_str(), &s);
    EXPECT_EQ(s.width, 123);
    EXPECT_EQ(s.height, 720);
    EXPECT_TRUE(s.vsync);
}

TEST_F(Files, SettingsRoundTrips) {
    struct Case {
        const char* what;
        std::string file;        // as stored
        SavedSettings expected;  // as read
        std::string rewritten;   // written back from what was read
    };
    // Starts from the defaults, so each case spells out only the fields that should differ from
    // them.
    auto with = [](auto change) {
        SavedSettings s;
        change(s);
        return s;
    };
    // Width and height take four bytes in the file but keep their low 16 bits: 70000 is 0x11170,
    // which leaves 0x1170, or 4464, and 0x80012345 leaves 0x2345. Such a file is not written back
    // as it was, so its case gives the rewritten bytes separately.
    const Case cases[] = {
        {"fullscreen", settingsBytes(true, true, true, false, 1280, 720, 1.0f),
         with([](SavedSettings& s) { s.fullscreen = true; }), ""},
        {"maximised", settingsBytes(false, true, true, true, 1000, 600, 1.0f),
         with([](SavedSettings& s) { s.maximised = true, s.width = 1000, s.height = 600; }), ""},
        {"v-sync and mute off", settingsBytes(false, false, false, false, 1280, 720, 1.0f),
         with([](SavedSettings& s) { s.vsync = false, s.muteWhileAway = false; }), ""},
        {"width 70000 is 4464", settingsBytes(false, true, true, false, 70000, 0x12345 | 0x80000000u, 1.0f),
         with([](SavedSettings& s) { s.width = 4464, s.height = 0x2345; }),
         settingsBytes(false, true, true, false, 4464, 0x2345, 1.0f)},
        {"volume 0.35", settingsBytes(false, true, true, false, 1280, 720, 0.35f),
         with([](SavedSettings& s) { s.masterVolume = static_cast<double>(0.35f); }), ""},
        {"negative volume is used as read", settingsBytes(false, true, true, false, 1280, 720, -0.5f),
         with([](SavedSettings& s) { s.masterVolume = -0.5; }), ""},
        {"any non-zero byte is on", std::string("\x07\x80\xff\x02", 4) + u32le(800) + u32le(500) + floatBytes(0.5f),
         with([](SavedSettings& s) {
             s.fullscreen = true, s.maximised = true, s.width = 800, s.height = 500, s.masterVolume = 0.5;
         }),
         settingsBytes(true, true, true, true, 800, 500, 0.5f)},
        {"bytes past the sixteenth are ignored", defaultSettingsBytes() + "trailing", SavedSettings{},
         defaultSettingsBytes()},
    };
    for (const Case& c : cases) {
        const SavedSettings read = readSettings(c.file);
        expectSame(read, c.expected, c.what);
        // An empty rewritten means the file must come back byte for byte.
        EXPECT_EQ(writeSettings(read), c.rewritten.empty() ? c.file : c.rewritten) << c.what;
    }
    // 0.35 is stored as the nearest single and comes back as that, widened.
    SavedSettings s;
    s.masterVolume = 0.35;
    // Skips the four flag bytes and the two four-byte sizes, leaving the four bytes of the volume.
    EXPECT_EQ(writeSettings(s).substr(12), u32le(0x3EB33333));
}

TEST_F(Files, VolumeThatIsNotAFiniteNumberIsNotHeld) {
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::signaling_NaN(),
                         std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
    for (float v : bad) {
        // The other fields all differ from their defaults, so a reader that dropped the whole file
        // because of a bad volume would fail the checks below.
        const SavedSettings s = readSettings(settingsBytes(true, false, false, true, 800, 600, v));
        EXPECT_EQ(s.masterVolume, 1.0) << v;
        // The fields before it still count.
        EXPECT_TRUE(s.fullscreen);
        EXPECT_FALSE(s.vsync);
        EXPECT_EQ(s.width, 800);
        EXPECT_EQ(s.height, 600);
    }
}

TEST_F(Files, ShortSettingsFileKeepsDefaultsForFieldsItDoesNotFullyHold) {
    const std::string full = settingsBytes(true, false, false, true, 1000, 600, 0.25f);
    // Flags occupy bytes 0 to 3, width 4 to 7, height 8 to 11 and volume 12 to 15. At length 6 the
    // four flags count, but half a width does not, so it stays 1280. The loop stops one byte short
    // of the full file, which is why the volume is 1.0 throughout.
    for (size_t length = 0; length < full.size(); length++) {
        const SavedSettings s = readSettings(full.substr(0, length));
        const std::string at = "length " + std::to_string(length);
        EXPECT_EQ(s.fullscreen, length >= 1) << at;
        EXPECT_EQ(s.vsync, length < 2) << at;
        EXPECT_EQ(s.muteWhileAway, length < 3) << at;
        EXPECT_EQ(s.maximised, length >= 4) << at;
        EXPECT_EQ(s.width, length >= 8 ? 1000 : 1280) << at;
        EXPECT_EQ(s.height, length >= 12 ? 600 : 720) << at;
        EXPECT_EQ(s.masterVolume, 1.0) << at;
    }
}

TEST_F(Files, KeyBindsWrittenInListOrder) {
    qnBind("Scroll Up", qnWheelInput(true));
    qnBind("Scroll Down", qnWheelInput(false));
    qnBind("Pause Menu", qnKeyboardInput(0x1B));
    qnBind("Show/Hide Framerate", qnKeyboardInput('p'));
    qnBind("Odd", InputKey{0x1234, static_cast<InputKind>(9)});  // unknown kind: no code
    qnBind("Unset", InputKey{0x55, InputUnassigned});            // unassigned: no code
    // 0x105 is stored as 5.
    qnBind("Button", qnMouseInput(0x105));                       // buttons keep their low byte
    qnBind("Pad Enter", qnKeyboardInput(0x40000058));
    ASSERT_TRUE(qnWriteKeyBindsFile(path("keybinds").c_str()));
    // The count comes first, then the entries in the order they were bound, not sorted by name.
    EXPECT_EQ(readFile(path("keybinds")),
              u32le(8) + bindEntry("Scroll Up", 3, 1) + bindEntry("Scroll Down", 3, 0) +
                  bindEntry("Pause Menu", 1, 0x1B) + bindEntry("Show/Hide Framerate", 1, 'p') + bindEntry("Odd", 9, 0) +
                  bindEntry("Unset", 0, 0) + bindEntry("Button", 2, 5) + bindEntry("Pad Enter", 1, 0x40000058));
    EXPECT_FALSE(fileExists(path("keybinds.tmp")));
}

TEST_F(Files, PauseMenuOnEscapeIsTwentyThreeBytes) {
    qnBind("Pause Menu", qnKeyboardInput(0x1B));
    ASSERT_TRUE(qnWriteKeyBindsFile(path("keybinds").c_str()));
    // Spelled out by hand, so the layout is also checked without bindEntry: four bytes of count,
    // four of name length (0x0A for ten letters), the name, one of kind and four of code, 23 in
    // all. The explicit length is needed because the text contains zero bytes, which would
    // otherwise end the string.
    EXPECT_EQ(readFile(path("keybinds")), std::string("\x01\x00\x00\x00\x0A\x00\x00\x00"
                                                      "Pause Menu\x01\x1B\x00\x00\x00",
                                                      23));
}

TEST_F(Files, NoBindsIsACountOfZero) {
    ASSERT_TRUE(qnWriteKeyBindsFile(path("keybinds").c_str()));
    // An empty list still produces the four bytes of the count, not an empty file.
    EXPECT_EQ(readFile(path("keybinds")), u32le(0));
}

TEST_F(Files, LoadedBindOverridesTheDefaultGivenInCode) {
    readBinds(u32le(2) + bindEntry("Pause Menu", 2, 4) + bindEntry("Scroll Up", 2, 5));
    // The file must be loaded before the code binds its defaults. qnBind then finds the name
    // already present and returns that record, ignoring the key passed here.
    KeyBind* pause = qnBind("Pause Menu", qnKeyboardInput(0x1B));
    EXPECT_EQ(pause->key.kind, InputMouse);
    EXPECT_EQ(pause->key.code, 4u);
    qnBind("Scroll Down", qnWheelInput(false));  // absent from the file: appended after
    EXPECT_EQ(binds(), (std::vector<std::string>{"Pause Menu 2 4", "Scroll Up 2 5", "Scroll Down 3 0"}));
}

TEST_F(Files, RepeatedNameKeepsTheFirstEntry) {
    // The entry after the duplicate shows that the skipped one is still read to its end; otherwise
    // "After" would be parsed from the wrong byte.
    readBinds(u32le(3) + bindEntry("Pause Menu", 2, 4) + bindEntry("Pause Menu", 1, 0x1B) + bindEntry("After", 3, 1));
    EXPECT_EQ(binds(), (std::vector<std::string>{"Pause Menu 2 4", "After 3 1"}));
}

TEST_F(Files, EveryKindReadsItsOwnCodeWidth) {
    // Entries have no separators, so taking too many or too few code bytes for one kind would
    // garble the next entry. Each kind is therefore followed by another entry, including the
    // unknown kind 200.
    readBinds(u32le(6) + bindEntry("Key", 1, 0x40000058) + bindEntry("Button", 2, 5) + bindEntry("Wheel", 3, 1) +
              bindEntry("Unassigned", 0, 0) + bindEntry("Odd", 200, 0) + bindEntry("Last", 1, 'q'));
    EXPECT_EQ(binds(), (std::vector<std::string>{"Key 1 1073741912", "Button 2 5", "Wheel 3 1", "Unassigned 0 0",
                                                 "Odd 200 0", "Last 1 113"}));
}

TEST_F(Files, LongNamesGrowTheNameBuffer) {
    // The lengths lie on both sides of 64 and also shrink again, from 100 to 64 and from 1000 to
    // 1, so leftovers of a longer name would show in the shorter one after it.
    const std::string n63(63, 'a'), n100(100, 'b'), n64(64, 'c'), n1000(1000, 'd');
    readBinds(u32le(5) + bindEntry(n63, 1, 1) + bindEntry(n100, 1, 2) + bindEntry(n64, 1, 3) + bindEntry(n1000, 1, 4) +
              bindEntry("x", 1, 5));
    EXPECT_EQ(binds(), (std::vector<std::string>{n63 + " 1 1", n100 + " 1 2", n64 + " 1 3", n1000 + " 1 4", "x 1 5"}));
}

TEST_F(Files, KeyBindsFileCutAnywhereKeepsTheEntriesBeforeTheCut) {
    const std::string entries[] = {bindEntry("Scroll Up", 3, 1), bindEntry(std::string(80, 'L'), 1, 0x1B),
                                   bindEntry("Unassigned", 0, 0), bindEntry("Button", 2, 3)};
    std::string file = u32le(4);
    std::vector<size_t> ends;  // where each entry ends
    for (const std::string& e : entries) {
        file += e;
        ends.push_back(file.size());
    }
    const std::vector<std::string> all = {"Scroll Up 3 1", std::string(80, 'L') + " 1 27", "Unassigned 0 0",
                                          "Button 2 3"};
    // Covers every length from an empty file, through cuts inside the count, to the complete file.
    for (size_t cut = 0; cut <= file.size(); cut++) {
        readBinds(file.substr(0, cut));
        // Counts the entries whose last byte lies before the cut. One byte short of ends[1], for
        // example, only "Scroll Up" is expected.
        size_t whole = 0;
        while (whole < ends.size() && ends[whole] <= cut) whole++;
        EXPECT_EQ(binds(), std::vector<std::string>(all.begin(), all.begin() + whole)) << "cut at " << cut;
        qnFreeKeyBinds();
    }
}

// The count acts as an upper limit: reading stops at the announced number or at the end of the
// data, whichever comes first.
TEST_F(Files, CountsThatDisagreeWithTheData) {
    // More entries announced than present: the ones present are kept.
    readBinds(u32le(0xFFFFFFFF) + bindEntry("A", 1, 1) + bindEntry("B", 1, 2));
    EXPECT_EQ(binds(), (std::vector<std::string>{"A 1 1", "B 1 2"}));
    qnFreeKeyBinds();
    // Fewer: the rest of the file is not read.
    readBinds(u32le(1) + bindEntry("A", 1, 1) + bindEntry("B", 1, 2));
    EXPECT_EQ(binds(), (std::vector<std::string>{"A 1 1"}));
}

TEST_F(Files, NameLengthBeyondTheDataEndsTheReading) {
    // A length the rest of the file cannot hold: no allocation for it, no
    // entry from it, the entries before it kept.
    const uint32_t lengths[] = {0xFFFFFFFF, 0x7FFFFFFF, 1000, 7};
    // Seven bytes follow the length: "Short", the 0x01 and one byte of the next entry. A length of
    // 7 is thus the edge case, where the name just fits but nothing remains for its kind.
    for (uint32_t length : lengths) {
        writeFile(path("keybinds"), u32le(3) + bindEntry("Before", 2, 4) + u32le(length) + "Short\x01" +
                                        bindEntry("After", 1, 1).substr(0, 1));
#ifdef WATCH_ALLOCATIONS
        // Reset for each length, so the peak belongs to this read and not to an earlier one or to
        // the test's own strings.
        largestAllocation = 0;
        __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);
#endif
        qnReadKeyBindsFile(path("keybinds").c_str());
#ifdef WATCH_ALLOCATIONS
        __sanitizer_install_malloc_and_free_hooks(nullptr, nullptr);
        // Only the two huge lengths could break this bound. For 1000 and 7 the check that matters
        // is the list of binds below.
        EXPECT_LT(largestAllocation.load(), 64u * 1024) << length;
#endif
        EXPECT_EQ(binds(), (std::vector<std::string>{"Before 2 4"})) << length;
        qnFreeKeyBinds();
    }
}

TEST_F(Files, WritingReplacesTheFileWholeUnderANewName) {
    // A name linked to the old file keeps the old bytes: the new contents
    // were written elsewhere and renamed over, never truncated in place.
    writeFile(path("settings"), std::string(40, 'x'));
    // A hard link gives the same file a second name, so bytes changed in place would show up under
    // both.
    ASSERT_EQ(link(path("settings").c_str(), path("old-settings").c_str()), 0);
    EXPECT_EQ(writeSettings(SavedSettings{}), defaultSettingsBytes());
    EXPECT_EQ(readFile(path("old-settings")), std::string(40, 'x'));

    qnBind("A", qnKeyboardInput('a'));
    // Longer than the new contents, so a write that left the old tail behind would be noticed as
    // well.
    writeFile(path("keybinds"), std::string(100, 'y'));
    ASSERT_EQ(link(path("keybinds").c_str(), path("old-keybinds").c_str()), 0);
    ASSERT_TRUE(qnWriteKeyBindsFile(path("keybinds").c_str()));
    EXPECT_EQ(readFile(path("keybinds")), u32le(1) + bindEntry("A", 1, 'a'));
    EXPECT_EQ(readFile(path("old-keybinds")), std::string(100, 'y'));
    EXPECT_FALSE(fileExists(path("settings.tmp")));
    EXPECT_FALSE(fileExists(path("keybinds.tmp")));
}

TEST_F(Files, WriteThatCannotCompleteLeavesTheOldFile) {
    // The temporary name is taken by a folder: nothing can be written.
    writeFile(path("settings"), "old");
    // A folder cannot be opened for writing as a file, so the attempt fails before the target is
    // touched.
    ASSERT_EQ(mkdir(path("settings.tmp").c_str(), 0755), 0);
    EXPECT_FALSE(qnWriteSettingsFile(path("settings").c_str(), SavedSettings{}));
    EXPECT_EQ(readFile(path("settings")), "old");

    // The target is a folder: the rename fails and the temporary is removed.
    ASSERT_EQ(mkdir(path("keybinds").c_str(), 0755), 0);
    // Here the temporary file can be written, and the failure comes at the last step, since a file
    // cannot be renamed over a folder.
    EXPECT_FALSE(qnWriteKeyBindsFile(path("keybinds").c_str()));
    EXPECT_FALSE(fileExists(path("keybinds.tmp")));

    // A folder that does not exist.
    EXPECT_FALSE(qnWriteSettingsFile(path("nowhere/settings").c_str(), SavedSettings{}));
}

}  // namespace
