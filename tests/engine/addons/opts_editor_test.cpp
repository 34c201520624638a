// The key-bind editor through real frames: its rows, arming a key box and
// the one-shot capture of the next key, button or wheel notch.
#include <SDL.h>

#include <string>

#include "engine/addons/opts/opts.h"
#include "engine/addons/opts/opts_internal.h"
#include "engine/addons/scroll/scroll.h"
#include "engine/core/app.h"
#include "engine/core/frame_state.h"
#include "engine/ui/box.h"
#include "engine/ui/slider.h"
#include "engine/ui/texture.h"
#include "tests/engine/addons/opts_fixture.h"
#include "tests/support/engine_main.h"
#include "tests/support/input.h"

namespace {

// Copies the name out of a local buffer into a string, so callers can compare text with == instead
// of comparing pointers.
std::string keyName(InputKey key) {
    char name[64];
    optKeyName(key, name, sizeof name);
    return name;
}

// Walks the editor's rows in order and returns the first whose bind has this exact name. Wrapping
// the name in a std::string makes == compare characters rather than addresses. The result is
// nullptr when no row matches, and the tests use it unchecked, so a misspelt name crashes instead
// of failing an expectation.
BindEntry* entryFor(const char* name) {
    for (uint64_t i = 0; i < optBindEntries.count; i++) {
        BindEntry* e = qnListAt<BindEntry>(&optBindEntries, i);
        if (std::string(e->bind->name) == name) return e;
    }
    return nullptr;
}

class EditorTest : public OptsTest {
protected:
    // Rows are made when the editor opens, so the framerate setup has to come before the click or
    // its bind would have no row. Escape must open the menu first, because the click needs the
    // menu's button on screen. If the final assertion fails, googletest skips the test body.
    void SetUp() override {
        OptsTest::SetUp();
        optInitFramerate();
        pressKey(SDLK_ESCAPE);
        clickOn(optState.editKeyBinds);
        ASSERT_TRUE(optState.editorOpen);
    }
    // The expected text comes from the key the bind holds now, so the same check serves before and
    // after a rebinding.
    static void expectIdleLook(const BindEntry* e) {
        EXPECT_EQ(e->key->fillColour, 0x00000000u);
        EXPECT_EQ(e->key->borderColour, 0x7f7f7f7fu);
        EXPECT_EQ(textOf(e->key), keyName(e->bind->key));
        EXPECT_EQ(textColourOf(e->key), 0xff000000u);
    }
    // Leaves a capture pending: the next key press, click or wheel turn goes to this row. The
    // click that arms the row is not itself captured. A failed ASSERT here only leaves this
    // helper; the calling test carries on.
    static void arm(const BindEntry* e) {
        clickOn(e->key);
        ASSERT_EQ(optState.armed, e);
        EXPECT_EQ(e->key->texture, nullptr);
        EXPECT_EQ(e->key->fillColour, 0xff3f3f3fu);
        EXPECT_EQ(e->key->borderColour, 0xffffffffu);
    }
};

TEST_F(EditorTest, ListsEveryBindInItsRow) {
    const OptState& o = optState;
    EXPECT_TRUE(o.editorPanel->visible);
    EXPECT_TRUE(o.editorBack->visible);
    EXPECT_TRUE(o.editorScroll->shown);
    EXPECT_EQ(o.editorPanel->z, 6);
    EXPECT_EQ(o.editorScroll->area->z, 5);
    EXPECT_EQ(o.editorScroll->rows, 16u);

    ASSERT_EQ(optBindEntries.count, qnKeyBindList.count);
    ASSERT_LE(optBindEntries.count, 16u);  // the program's own binds fit
    // With at most 16 binds in a list 16 rows high there is nothing to scroll, so the arrow and
    // the thumb stay hidden.
    EXPECT_FALSE(o.editorScroll->upArrow->visible);
    EXPECT_FALSE(o.editorScroll->bar->thumb->visible);
    for (uint64_t i = 0; i < optBindEntries.count; i++) {
        const BindEntry* e = qnListAt<BindEntry>(&optBindEntries, i);
        SCOPED_TRACE(e->bind->name);
        // Compares addresses: a row points at the engine's own bind, in the same order, so a key
        // captured through the row changes the real binding.
        EXPECT_EQ(e->bind, qnListAt<KeyBind>(&qnKeyBindList, i));
        EXPECT_EQ(textOf(e->label), e->bind->name);
        EXPECT_EQ(textColourOf(e->label), 0xff000000u);
        expectIdleLook(e);
        EXPECT_TRUE(e->row->visible);
        EXPECT_TRUE(e->label->visible);
        EXPECT_TRUE(e->key->visible);
        // The key box within its row: (0.725, 0.05, 0.25, 0.9).
        EXPECT_NEAR(e->key->x, e->row->x + 0.725 * e->row->w, 1e-12);
        EXPECT_NEAR(e->key->y, e->row->y + 0.05 * e->row->h, 1e-12);
        EXPECT_NEAR(e->label->w, 0.7 * e->row->w, 1e-12);
        EXPECT_EQ(e->key->z, 4);
        EXPECT_TRUE(e->key->hoverable);
    }
    EXPECT_EQ(textOf(entryFor("Pause Menu")->key), "Escape");
    EXPECT_EQ(textOf(entryFor("Show/Hide Framerate")->key), "P");
    EXPECT_EQ(textOf(entryFor("Scroll Up")->key), "Scroll Up");
    EXPECT_EQ(textOf(entryFor("Scroll Down")->key), "Scroll Down");

    clickOn(o.editorBack);
    EXPECT_FALSE(o.editorOpen);
    EXPECT_FALSE(o.editorPanel->visible);
    // Closing hides the rows but keeps their entries in the list, which is why they can still be
    // walked here.
    for (uint64_t i = 0; i < optBindEntries.count; i++) {
        const BindEntry* e = qnListAt<BindEntry>(&optBindEntries, i);
        EXPECT_FALSE(e->row->visible);
        EXPECT_FALSE(e->label->visible);
        EXPECT_FALSE(e->key->visible);
    }
    EXPECT_TRUE(o.menuOpen);
}

// The capture takes the pause key itself: Escape becomes the armed action's
// key and the editor stays open.
TEST_F(EditorTest, ArmingThenEscapeBindsEscape) {
    BindEntry* e = entryFor("Show/Hide Framerate");
    arm(e);
    // The pending capture is a callback in the engine's frame state, not something kept in the row
    // alone.
    EXPECT_NE(qnFrameState.captureCallback, nullptr);
    pressKey(SDLK_ESCAPE);
    EXPECT_EQ(e->bind->key.kind, InputKeyboard);
    EXPECT_EQ(e->bind->key.code, static_cast<uint32_t>(SDLK_ESCAPE));
    EXPECT_EQ(optState.armed, nullptr);
    EXPECT_TRUE(optState.editorOpen);
    expectIdleLook(e);
    EXPECT_EQ(textOf(e->key), "Escape");

    // Two actions on one key: Escape now closes the editor and shows the
    // framerate at once.
    pressKey(SDLK_ESCAPE);
    // The capture was spent on the first Escape, so this second press acts as an ordinary key for
    // both binds.
    EXPECT_FALSE(optState.editorOpen);
    EXPECT_TRUE(optFramerate.shown);
}

// A click while armed is the new key; it reaches no box (not another key
// box, not "Back").
TEST_F(EditorTest, ArmingThenClickingBindsTheButton) {
    BindEntry* armed = entryFor("Scroll Down");
    BindEntry* other = entryFor("Scroll Up");
    arm(armed);
    clickOn(other->key);
    EXPECT_EQ(armed->bind->key.kind, InputMouse);
    EXPECT_EQ(armed->bind->key.code, 1u);
    EXPECT_EQ(textOf(armed->key), "Mouse 1");
    EXPECT_EQ(optState.armed, nullptr);
    expectIdleLook(other);
    // The capture ends after one input, and the click that ended it did not start another on the
    // box it landed on.
    EXPECT_EQ(qnFrameState.captureCallback, nullptr);

    arm(other);
    clickOn(optState.editorBack);
    EXPECT_TRUE(optState.editorOpen);
    EXPECT_EQ(textOf(other->key), "Mouse 1");

    arm(other);
    // SDL numbers the right button 3, so the name has to follow the button actually pressed.
    clickOn(optState.editorBack, SDL_BUTTON_RIGHT);
    EXPECT_EQ(textOf(other->key), "Mouse 3");
    EXPECT_TRUE(optState.editorOpen);
}

TEST_F(EditorTest, ArmingThenTurningTheWheel) {
    BindEntry* e = entryFor("Pause Menu");
    // Only the direction counts, not the number of notches: -2 gives code 0 and 3 gives code 1,
    // the same as a single notch up. The last turn is upward, and the end of the test relies on
    // that binding.
    const struct {
        int notches;
        const char* name;
        uint32_t code;
    } turns[] = {{1, "Scroll Up", 1}, {-2, "Scroll Down", 0}, {3, "Scroll Up", 1}};
    for (const auto& t : turns) {
        SCOPED_TRACE(t.notches);
        arm(e);
        pushWheel(t.notches);
        runFrames(1);
        EXPECT_EQ(e->bind->key.kind, InputWheel);
        EXPECT_EQ(e->bind->key.code, t.code);
        EXPECT_EQ(textOf(e->key), t.name);
        EXPECT_EQ(optState.armed, nullptr);
    }
    // The menu now opens and closes with the wheel, and Escape does nothing.
    clickOn(optState.editorBack);
    pressKey(SDLK_ESCAPE);
    EXPECT_TRUE(optState.menuOpen);
    movePointer(0.1, 0.5);  // over the backdrop, not over the list
    // One notch up matches the code 1 left by the last turn above.
    pushWheel(1);
    runFrames(1);
    EXPECT_FALSE(optState.menuOpen);
}

TEST_F(EditorTest, BindsMadeLaterGetRowsAtTheNextOpening) {
    const uint64_t before = optBindEntries.count;
    KeyBind* later = qnBind("Test: Made Later", qnKeyboardInput(SDLK_F5));
    runFrames(1);
    // A frame with the editor open adds no row for the new bind.
    EXPECT_EQ(optBindEntries.count, before);
    clickOn(optState.editorBack);
    clickOn(optState.editKeyBinds);
    ASSERT_EQ(optBindEntries.count, before + 1);
    // The old count doubles as the index of the new last row.
    const BindEntry* e = qnListAt<BindEntry>(&optBindEntries, before);
    EXPECT_EQ(e->bind, later);
    EXPECT_EQ(textOf(e->label), "Test: Made Later");
    EXPECT_EQ(textOf(e->key), "F5");
    const BindEntry* above = qnListAt<BindEntry>(&optBindEntries, before - 1);
    EXPECT_NEAR(e->row->y, above->row->y + above->row->h, 1e-12);
    EXPECT_TRUE(e->key->visible);
    // Takes F5 away from this bind, so a later press of it cannot match should the bind still be
    // in the list.
    later->key = InputKey{0, InputUnassigned};
}

TEST_F(EditorTest, KeysWithoutANameShowNoText) {
    KeyBind* pause = findBind("Pause Menu");
    pause->key = InputKey{0, InputKeyboard};
    ASSERT_STREQ(SDL_GetKeyName(0), "");
    // The key was changed behind the editor's back, so it is closed and reopened to refresh the
    // text. The pause bind has no usable key now, so this goes through the buttons.
    clickOn(optState.editorBack);
    clickOn(optState.editKeyBinds);
    EXPECT_EQ(entryFor("Pause Menu")->key->texture, nullptr);
    pause->key = InputKey{9, static_cast<InputKind>(0x7f)};  // no such kind
    clickOn(optState.editorBack);
    clickOn(optState.editKeyBinds);
    EXPECT_EQ(textOf(entryFor("Pause Menu")->key), "Not Assigned");
}

// Removing the menu with a capture pending must not leave the capture
// writing into a freed row.
TEST_F(EditorTest, QuitWhileArmed) {
    arm(entryFor("Scroll Up"));
    optQuit();
    EXPECT_EQ(qnFrameState.captureCallback, nullptr);
    pressKey(SDLK_F2);
    // Looks in the engine's binds because the rows went with the menu. The kind is still the
    // wheel, so F2 was not captured.
    EXPECT_EQ(findBind("Scroll Up")->key.kind, InputWheel);
    optInit(kBackdrop, kPanel, kText, kHighlight);
    EXPECT_EQ(optState.armed, nullptr);
}

// Needs no menu, so it runs without the fixture. Mouse and wheel codes count by their low 8 bits:
// 0x102 becomes button 2 and 0x101 becomes 1, which is up. Wheel code 2 reads as down, so up means
// exactly 1, not any nonzero value. Unknown kinds fall back to "Not Assigned" whatever their code.
TEST(OptsKeyName, ByKind) {
    const struct {
        InputKey key;
        const char* name;
    } cases[] = {
        {qnKeyboardInput(SDLK_ESCAPE), "Escape"},
        {qnKeyboardInput(SDLK_p), "P"},
        {qnKeyboardInput(SDLK_F1), "F1"},
        {qnKeyboardInput(SDLK_KP_ENTER), "Keypad Enter"},
        {qnMouseInput(1), "Mouse 1"},
        {qnMouseInput(5), "Mouse 5"},
        {InputKey{0x102, InputMouse}, "Mouse 2"},  // low 8 bits
        {qnWheelInput(true), "Scroll Up"},
        {qnWheelInput(false), "Scroll Down"},
        {InputKey{0x101, InputWheel}, "Scroll Up"},
        {InputKey{2, InputWheel}, "Scroll Down"},
        {InputKey{27, InputUnassigned}, "Not Assigned"},
        {InputKey{27, static_cast<InputKind>(4)}, "Not Assigned"},
        {InputKey{27, static_cast<InputKind>(0xff)}, "Not Assigned"},
    };
    for (const auto& c : cases) EXPECT_EQ(keyName(c.key), c.name);

    // Six bytes hold five characters and the terminator, so "Escape" is cut to "Escap" and still
    // ends properly.
    char tiny[6];
    optKeyName(qnKeyboardInput(SDLK_ESCAPE), tiny, sizeof tiny);
    EXPECT_STREQ(tiny, "Escap");
}

}  // namespace
