// Typing boxes driven through the real event queue and frame step.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/text.h"
#include "engine/core/app.h"
#include "engine/core/frame_state.h"
#include "engine/core/keybind.h"
#include "engine/ui/box.h"
#include "engine/ui/texture.h"
#include "engine/ui/typing_box.h"
#include "tests/support/engine_main.h"
#include "tests/support/input.h"

namespace {

// Drives a text entry box with queued mouse, text and key events and checks its text, the textures
// it shows and the order of its callbacks. Pushed events wait until a frame runs and are then
// handled in queue order, so one frame can hold a whole typing session. Callbacks append to one
// shared list, which lets a test compare the full sequence. At most one box is active; a left
// click activates it, and Return, a left press elsewhere or its destruction ends typing. Rendered
// text is shared by the store, so comparing texture pointers shows which text and colour a box
// displays.
const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// The colours expected for an idle box, its hover texture and a box being typed into.
const uint32_t Normal = 0xffbfbfbfu, Hover = 0xffdfdfdfu, Active = 0xffffffffu;

// What the callbacks saw, in order: "changed:<text>", "commit:<text>",
// "activate", "lost", "other".
std::vector<std::string> seen;

// A box without text has a null pointer, which is made visible here and kept from reaching
// std::string.
std::string textOf(const TypingBox* tb) { return tb->text ? tb->text : "<none>"; }
void onChanged(TypingBox* tb) { seen.push_back("changed:" + textOf(tb)); }
void onCommit(TypingBox* tb) { seen.push_back("commit:" + textOf(tb)); }
void onActivate(TypingBox*) { seen.push_back("activate"); }
void onLost(TypingBox*) { seen.push_back("lost"); }
void otherClicked(Box*) { seen.push_back("other"); }

class TypingBoxTest : public testing::Test {
protected:
    void SetUp() override {
        qnSetDefaultFont(kFont);
        // The list outlives a test, so entries from the previous one must go first.
        seen.clear();
        Box* box = qnCreateBox(nullptr, nullptr);
        qnPlaceBox(box, 0.1, 0.1, 0.3, 0.1, 10);
        // Created inactive, so tests begin typing with a click.
        tb = qnCreateTypingBox(box, false);
        tb->onTextChanged = onChanged;
        tb->onCommit = onCommit;
        tb->onActivate = onActivate;
        tb->onFocusLost = onLost;
        runFrames(1);
    }
    void TearDown() override {
        while (qnTypingBoxes.count) qnDestroyTypingBox(qnListAt<TypingBox>(&qnTypingBoxes, 0));
        // Typing boxes go first because destroying one also removes its box; this clears what is
        // left.
        destroyAllBoxes();
        runFrames(1);
    }
    // Presses the centre of the fixture's box, 0.1 + 0.3 / 2 and 0.1 + 0.1 / 2. No release is
    // pushed, because the press alone activates it. The frame also handles whatever was queued
    // earlier.
    void clickBox() {
        pushPress(SDL_BUTTON_LEFT, 0.25, 0.15);
        runFrames(1);
    }
    // Rendering the same text, colour and font again returns the stored texture, so the result can
    // be compared with what a box shows.
    Texture* text(const char* t, uint32_t colour) { return qnRenderText(t, colour, qnLabelFont()); }
    // The texture the active box should show: its text and the caret byte.
    Texture* withCaret(const std::string& t) {
        // A hidden caret is a space and not a missing character, so the string keeps its length as
        // the caret blinks.
        return text((t + (qnFrameState.caretVisible ? "|" : " ")).c_str(), Active);
    }
    TypingBox* tb = nullptr;
};

TEST_F(TypingBoxTest, TypeBackspaceReturnCommitsOnce) {
    clickBox();
    ASSERT_EQ(qnActiveTypingBox, tb);
    EXPECT_TRUE(SDL_IsTextInputActive());
    pushText("a");
    pushText("b");
    pushKeyStroke(SDLK_BACKSPACE);
    pushKeyStroke(SDLK_RETURN);
    runFrames(1);
    // Backspace adds no entry, and a commit is not followed by "lost".
    EXPECT_EQ(seen, (std::vector<std::string>{"activate", "changed:a", "changed:ab", "commit:a"}));
    EXPECT_EQ(textOf(tb), "a");
    EXPECT_EQ(qnActiveTypingBox, nullptr);
    // SDL's text input has to be switched off along with the active box.
    EXPECT_FALSE(SDL_IsTextInputActive());
    // Shown without caret, in the normal and hover colours.
    ASSERT_NE(tb->box->texture, nullptr);
    EXPECT_EQ(tb->box->texture, text("a", Normal));
    EXPECT_EQ(tb->box->hoverTexture, text("a", Hover));
}

TEST_F(TypingBoxTest, ActiveBoxShowsTextAndCaretInActiveColour) {
    clickBox();
    pushText("hi");
    runFrames(1);
    EXPECT_EQ(tb->box->texture, withCaret("hi"));
    // While typing, hovering must not change the look, so both textures are the same one.
    EXPECT_EQ(tb->box->hoverTexture, tb->box->texture);
}

TEST_F(TypingBoxTest, TwoByteCharacterTakesTwoBackspaces) {
    clickBox();
    pushText("\xc3\xa9");  // é
    runFrames(1);
    // Length counts bytes, so this one character is 2.
    EXPECT_EQ(qnStrLen(tb->text), 2u);
    pushKeyStroke(SDLK_BACKSPACE);
    runFrames(1);
    // The first Backspace leaves half a character behind, and the box must cope with showing it.
    EXPECT_EQ(textOf(tb), "\xc3");
    pushKeyStroke(SDLK_BACKSPACE);
    runFrames(1);
    // Removing the last byte gives null again, not an empty string.
    EXPECT_EQ(tb->text, nullptr);
    // Only the caret is left; Backspace on nothing stays nothing.
    EXPECT_EQ(tb->box->texture, withCaret(""));
    pushKeyStroke(SDLK_BACKSPACE);
    runFrames(1);
    EXPECT_EQ(tb->text, nullptr);
    // Backspace is not a text change.
    EXPECT_EQ(seen, (std::vector<std::string>{"activate", "changed:\xc3\xa9"}));
}

TEST_F(TypingBoxTest, HeldBackspaceDeletesOneBytePerRepeat) {
    clickBox();
    pushText("abcd");
    pushKey(true, SDLK_BACKSPACE);
    // The last argument marks the press as an automatic repeat. One press and two repeats take
    // three of the four bytes.
    pushKey(true, SDLK_BACKSPACE, true);
    pushKey(true, SDLK_BACKSPACE, true);
    runFrames(1);
    EXPECT_EQ(textOf(tb), "a");
    pushKey(false, SDLK_BACKSPACE);
    runFrames(1);
    EXPECT_EQ(textOf(tb), "a");
}

TEST_F(TypingBoxTest, KeypadEnterCommitsAndReturnWithoutCommitCallbackJustEnds) {
    clickBox();
    pushText("x");
    pushKeyStroke(SDLK_KP_ENTER);
    runFrames(1);
    EXPECT_EQ(seen.back(), "commit:x");
    EXPECT_EQ(qnActiveTypingBox, nullptr);

    tb->onCommit = nullptr;
    // Without this the click below would clear the text, and the final check could not tell that
    // Return kept it.
    tb->clearOnActivate = false;
    clickBox();
    pushKeyStroke(SDLK_RETURN);
    runFrames(1);
    EXPECT_EQ(qnActiveTypingBox, nullptr);
    EXPECT_EQ(textOf(tb), "x");
}

TEST_F(TypingBoxTest, RightClickKeepsTypingActive) {
    clickBox();
    pushPress(SDL_BUTTON_RIGHT, 0.8, 0.8);
    pushRelease(SDL_BUTTON_RIGHT, 0.8, 0.8);
    // This right press lands on the active box itself, which must neither end nor restart typing.
    pushPress(SDL_BUTTON_RIGHT, 0.25, 0.15);
    runFrames(1);
    EXPECT_EQ(qnActiveTypingBox, tb);
    EXPECT_TRUE(SDL_IsTextInputActive());
    EXPECT_EQ(seen, std::vector<std::string>{"activate"});
}

TEST_F(TypingBoxTest, LeftPressElsewhereEndsTypingBeforeTheClickArrives) {
    Box* other = qnCreateBox(nullptr, nullptr);
    qnPlaceBox(other, 0.6, 0.6, 0.2, 0.2, 10);
    other->onLeftClick = otherClicked;
    clickBox();
    pushText("q");
    pushPress(SDL_BUTTON_LEFT, 0.7, 0.7);
    runFrames(1);
    // "lost" has to come before "other", so the clicked box's callback already sees the typing
    // ended.
    EXPECT_EQ(seen, (std::vector<std::string>{"activate", "changed:q", "lost", "other"}));
    EXPECT_EQ(qnActiveTypingBox, nullptr);
    EXPECT_FALSE(SDL_IsTextInputActive());
    EXPECT_EQ(textOf(tb), "q");
    // A press on no box at all ends it too.
    clickBox();
    // This point lies outside both boxes.
    pushPress(SDL_BUTTON_LEFT, 0.9, 0.05);
    runFrames(1);
    EXPECT_EQ(qnActiveTypingBox, nullptr);
}

TEST_F(TypingBoxTest, ClickingTheActiveBoxEndsThenRestartsIt) {
    clickBox();
    pushText("old");
    clickBox();
    // The queued text is handled before the second click, so "old" is recorded before the focus is
    // lost.
    EXPECT_EQ(seen, (std::vector<std::string>{"activate", "changed:old", "lost", "activate"}));
    EXPECT_EQ(qnActiveTypingBox, tb);
    EXPECT_TRUE(SDL_IsTextInputActive());
    EXPECT_EQ(tb->text, nullptr);  // cleared on activation
}

TEST_F(TypingBoxTest, WithoutClearOnActivateTypingAppends) {
    tb->clearOnActivate = false;
    clickBox();
    pushText("ab");
    pushKeyStroke(SDLK_RETURN);
    runFrames(1);
    clickBox();
    pushText("c");
    runFrames(1);
    // The second activation keeps "ab", and the new text goes on the end.
    EXPECT_EQ(textOf(tb), "abc");
}

TEST_F(TypingBoxTest, KeyPressedWhileTypingSkipsTheBindsButItsReleaseReachesThem) {
    // Static so that the captureless callbacks can count in them, and therefore reset on the next
    // line.
    static int downs, ups;
    downs = ups = 0;
    KeyBind* bind = qnBind("Typing Test Bind", qnKeyboardInput(SDLK_F5));
    bind->onDown = [](KeyBind*) { downs++; };
    bind->onUp = [](KeyBind*) { ups++; };
    clickBox();
    pushKeyStroke(SDLK_F5);
    runFrames(1);
    // The stroke is a press and a release: typing swallows the press, but the bind still hears the
    // release.
    EXPECT_EQ(downs, 0);
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(qnActiveTypingBox, tb);  // any other key is ignored
    pushKeyStroke(SDLK_RETURN);
    pushKeyStroke(SDLK_F5);
    // Return ends typing within this same frame, so the F5 queued behind it reaches the bind both
    // ways.
    runFrames(1);
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 2);
    // The bind stays registered after the test, so its callbacks are taken off.
    bind->onDown = nullptr;
    bind->onUp = nullptr;
}

TEST_F(TypingBoxTest, CaretBlinksEvery375MillisecondsOfFrameTime) {
    clickBox();  // activates in this frame's events: the timer starts at 0
    pushText("ab");
    runFrames(1);
    const double firstFrame = qnFrameTime();
    // The check needs this first frame to have taken less than 0.375 seconds.
    ASSERT_TRUE(qnFrameState.caretVisible);
    EXPECT_EQ(tb->box->texture, text("ab|", Active));
    double gathered = firstFrame, last = 0;
    // Adds up frame times until the caret hides. The limit on rounds keeps a caret that does not
    // blink from hanging the test.
    for (int i = 0; i < 10000 && qnFrameState.caretVisible; i++) {
        runFrames(1);
        last = qnFrameTime();
        gathered += last;
    }
    ASSERT_FALSE(qnFrameState.caretVisible);
    // The flip came in the frame whose time took the total past 0.375 s.
    EXPECT_GE(gathered, 0.375);
    // Without the last frame the total was still below the limit, so the flip came neither early
    // nor late.
    EXPECT_LT(gathered - last, 0.375);
    EXPECT_EQ(tb->box->texture, text("ab ", Active));
}

TEST_F(TypingBoxTest, DestroyingTheActiveBoxEndsTyping) {
    clickBox();
    const uint64_t boxes = qnBoxes.count;
    // tb dangles from here, which is harmless to TearDown because it walks the engine's list and
    // not this pointer.
    qnDestroyTypingBox(tb);
    EXPECT_EQ(qnActiveTypingBox, nullptr);
    EXPECT_FALSE(SDL_IsTextInputActive());
    EXPECT_EQ(qnBoxes.count, boxes - 1);
    pushText("late");
    pushKeyStroke(SDLK_RETURN);
    runFrames(1);  // nothing left to receive them
}

TEST_F(TypingBoxTest, CreatedActiveStartsTypingAtOnce) {
    Box* box = qnCreateBox(nullptr, nullptr);
    qnPlaceBox(box, 0.1, 0.5, 0.3, 0.1, 10);
    TypingBox* second = qnCreateTypingBox(box, true);
    // Checked before a frame runs, since activation must happen during creation.
    EXPECT_EQ(qnActiveTypingBox, second);
    EXPECT_TRUE(SDL_IsTextInputActive());
    pushText("z");
    runFrames(1);
    EXPECT_EQ(textOf(second), "z");
    // The fixture's box was not active and must not receive the text.
    EXPECT_EQ(tb->text, nullptr);
}

// A commit that moves the typing on to another box leaves that box typing.
TEST_F(TypingBoxTest, CommitThatActivatesAnotherBoxKeepsItActive) {
    static TypingBox* next;
    Box* box = qnCreateBox(nullptr, nullptr);
    qnPlaceBox(box, 0.1, 0.5, 0.3, 0.1, 10);
    next = qnCreateTypingBox(box, false);
    // Runs while Return is still being handled. If the old box's typing were ended after this
    // call, the newly activated box would lose its focus.
    tb->onCommit = [](TypingBox*) { qnActivateTypingBox(next); };
    clickBox();
    pushKeyStroke(SDLK_RETURN);
    runFrames(1);
    pushText("n");
    runFrames(1);
    EXPECT_EQ(qnActiveTypingBox, next);
    EXPECT_TRUE(SDL_IsTextInputActive());
    // The text arrives a frame later and must go to the new box.
    EXPECT_EQ(textOf(next), "n");
}

TEST_F(TypingBoxTest, SettingTheBoxsOwnTextKeepsIt) {
    qnSetTypingBoxText(tb, "same");
    // Passes the box's own storage back in; a setter that freed the old text before copying would
    // read freed memory.
    qnSetTypingBoxText(tb, tb->text);
    EXPECT_EQ(textOf(tb), "same");
    // The box is not being typed into, so it shows the normal colour without a caret.
    EXPECT_EQ(tb->box->texture, text("same", Normal));
}

}  // namespace
