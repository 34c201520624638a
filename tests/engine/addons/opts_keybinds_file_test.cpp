// The key-bind editor over binds loaded from a real "keybinds" file at the
// engine's start: the saved key wins over the default, and extra names
// become extra rows that scroll from the 17th on.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/addons/opts/opts.h"
#include "engine/addons/opts/opts_internal.h"
#include "engine/addons/scroll/scroll.h"
#include "engine/core/app.h"
#include "engine/ui/box.h"
#include "engine/ui/slider.h"
#include "tests/engine/addons/opts_fixture.h"
#include "tests/support/engine_main.h"
#include "tests/support/input.h"
#include "tests/support/process.h"

namespace {

const int kExtra = 20;

void putU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; i++) out += static_cast<char>(v >> (8 * i) & 0xff);
}

void putEntry(std::string& out, const std::string& name, uint8_t kind, uint32_t code) {
    putU32(out, static_cast<uint32_t>(name.size()));
    out += name;
    out += static_cast<char>(kind);
    if (kind == InputKeyboard) putU32(out, code);
    else if (kind == InputMouse || kind == InputWheel) out += static_cast<char>(code);
}

std::string extraName(int i) {
    char name[32];
    std::snprintf(name, sizeof name, "Extra Action %02d", i);
    return name;
}

// Extra i: mouse button i % 5 + 1 for even i, unassigned for odd i.
InputKey extraKey(int i) { return i % 2 == 0 ? qnMouseInput(i % 5 + 1) : InputKey{0, InputUnassigned}; }

BindEntry* entryAt(uint64_t i) { return qnListAt<BindEntry>(&optBindEntries, i); }

using KeyBindsFileTest = OptsTest;

TEST_F(KeyBindsFileTest, SavedKeyWinsOverTheDefault) {
    optInitFramerate();
    KeyBind* pause = findBind("Pause Menu");
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(pause->key.code, static_cast<uint32_t>(SDLK_F1));
    pressKey(SDLK_ESCAPE);
    EXPECT_FALSE(optState.menuOpen);
    pressKey(SDLK_F1);
    EXPECT_TRUE(optState.menuOpen);
    pressKey(SDLK_F1);
    EXPECT_FALSE(optState.menuOpen);
}

TEST_F(KeyBindsFileTest, ExtraBindsBecomeRowsThatScroll) {
    optInitFramerate();
    pressKey(SDLK_F1);
    clickOn(optState.editKeyBinds);
    Scroll* scroll = optState.editorScroll;
    // Loaded binds first, in file order; then those the modules made.
    ASSERT_EQ(optBindEntries.count, static_cast<uint64_t>(kExtra + 4));
    EXPECT_STREQ(entryAt(0)->bind->name, "Pause Menu");
    EXPECT_EQ(textOf(entryAt(0)->key), "F1");
    for (int i = 1; i <= kExtra; i++) {
        SCOPED_TRACE(i);
        const BindEntry* e = entryAt(static_cast<uint64_t>(i));
        EXPECT_EQ(textOf(e->label), extraName(i));
        const InputKey k = extraKey(i);
        EXPECT_EQ(textOf(e->key), k.kind == InputMouse ? "Mouse " + std::to_string(k.code) : "Not Assigned");
    }
    EXPECT_STREQ(entryAt(kExtra + 1)->bind->name, "Scroll Up");
    EXPECT_STREQ(entryAt(kExtra + 3)->bind->name, "Show/Hide Framerate");

    // Sixteen rows shown, the rest hidden; the arrows and the bar show.
    auto expectWindow = [&](uint64_t first) {
        EXPECT_EQ(scroll->first, first);
        const double rowHeight = scroll->area->h / 16;
        for (uint64_t i = 0; i < optBindEntries.count; i++) {
            const BindEntry* e = entryAt(i);
            const bool shown = i >= first && i < first + 16;
            EXPECT_EQ(e->row->visible, shown) << "row " << i;
            EXPECT_EQ(e->label->visible, shown) << "row " << i;
            EXPECT_EQ(e->key->visible, shown) << "row " << i;
            if (shown) {
                EXPECT_NEAR(e->key->y, scroll->area->y + (i - first + 0.05) * rowHeight, 1e-12) << "row " << i;
            }
        }
    };
    expectWindow(0);
    EXPECT_TRUE(scroll->upArrow->visible);
    EXPECT_TRUE(scroll->downArrow->visible);
    EXPECT_TRUE(scroll->bar->thumb->visible);

    // The wheel over the list: the 17th row comes in at the bottom.
    ASSERT_TRUE(movePointer(scroll->area->x + 0.1, scroll->area->y + scroll->area->h / 2));
    pushWheel(-1);
    runFrames(1);
    expectWindow(1);
    clickOn(scroll->downArrow);
    expectWindow(2);
    pushWheel(-20);
    runFrames(1);
    expectWindow(optBindEntries.count - 16);
    pushWheel(3);
    runFrames(1);
    expectWindow(optBindEntries.count - 19);

    // A row brought in by scrolling arms like any other.
    BindEntry* last = entryAt(optBindEntries.count - 4);
    ASSERT_TRUE(last->key->visible);
    clickOn(last->key);
    pressKey(SDLK_F3);
    EXPECT_EQ(textOf(last->key), "F3");

    // Closing hides every row; opening again keeps the place in the list.
    pressKey(SDLK_F1);
    EXPECT_FALSE(optState.editorOpen);
    for (uint64_t i = 0; i < optBindEntries.count; i++) EXPECT_FALSE(entryAt(i)->key->visible);
    EXPECT_FALSE(scroll->upArrow->visible);
    clickOn(optState.editKeyBinds);
    expectWindow(optBindEntries.count - 19);
}

}  // namespace

void prepareEngineTestDir(const std::string& dir) {
    std::string file;
    putU32(file, kExtra + 1);
    putEntry(file, "Pause Menu", InputKeyboard, SDLK_F1);
    for (int i = 1; i <= kExtra; i++) {
        const InputKey k = extraKey(i);
        putEntry(file, extraName(i), k.kind, k.code);
    }
    writeFile(dir + "/keybinds", file);
}
