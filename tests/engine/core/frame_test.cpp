// The frame step with the engine started for real: events are pushed into
// SDL's queue, then one qnFrame drains and routes them.
// gtest before the X11 headers, whose macros clash with it.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_syswm.h>
#include <glad/gl.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/app.h"
#include "engine/core/frame.h"
#include "engine/core/frame_state.h"
#include "engine/core/keybind.h"
#include "engine/ui/box.h"
#include "engine/ui/slider.h"
#include "engine/ui/typing_box.h"
#include "tests/support/engine_main.h"
#include "tests/support/input.h"
#include "tests/support/process.h"

namespace {

// What the consumers saw, in order.
std::vector<std::string> seen;
std::vector<uint64_t> captured;  // inputs given to the capture callback, in their 64-bit form

void bindDown(KeyBind* b) { seen.push_back(std::string(b->name) + " down"); }
void bindUp(KeyBind* b) { seen.push_back(std::string(b->name) + " up"); }
void capture(InputKey input) { captured.push_back(qnInputKeyWord(input)); }

KeyBind* recordedBind(const char* name, InputKey key) {
    KeyBind* b = qnBind(name, key);
    b->onDown = bindDown;
    b->onUp = bindUp;
    return b;
}

// --- Pushing events -------------------------------------------------------

void push(SDL_Event e) {
    if (!e.common.timestamp) e.common.timestamp = SDL_GetTicks();
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

// A press and its release at one window-relative place.
void pushClick(uint8_t button, double x, double y) {
    pushPress(button, x, y);
    pushRelease(button, x, y);
}

void pushWindowEvent(uint8_t event, int data1 = 0, int data2 = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(qnWindow());
    e.window.event = event;
    e.window.data1 = data1;
    e.window.data2 = data2;
    push(e);
}

void pushDrop(uint32_t type, const char* text) {
    SDL_Event e{};
    e.type = type;
    e.drop.file = SDL_strdup(text);  // the frame step frees it
    e.drop.windowID = SDL_GetWindowID(qnWindow());
    push(e);
}

int postClearCalls = 0;

class Frame : public testing::Test {
protected:
    void SetUp() override {
        if (qnFrameState.window.width != 1280 || qnFrameState.window.height != 720) setWindowSize(1280, 720);
        runFrames(1);  // let whatever the window system sent pass first
        seen.clear();
        captured.clear();
    }
    void TearDown() override {
        qnCaptureNextInput(nullptr);
        qnSetEventCallback(nullptr);
        qnSetUnhandledEventCallback(nullptr);
        qnSetDropFileCallback(nullptr);
        qnSetKeyPressCallback(nullptr);
        qnSetClickCallback(nullptr);
        qnSetPostClearCallback(nullptr);
        while (qnSliders.count) qnDestroySlider(qnListAt<Slider>(&qnSliders, 0));
        while (qnTypingBoxes.count) qnDestroyTypingBox(qnListAt<TypingBox>(&qnTypingBoxes, 0));
        destroyAllBoxes();
        qnFreeKeyBinds();
        qnCancelQuit();
    }

    // A visible box over a window-relative rectangle, with click recorders.
    static Box* clickableBox(const char* name, double x, double y, double w, double h, uint8_t z = 10) {
        Box* b = qnCreateBox(nullptr, nullptr);
        qnPlaceBox(b, x, y, w, h, z);
        b->userData = const_cast<char*>(name);
        b->onLeftClick = [](Box* box) {
            double px, py;
            qnPointer(&px, &py);
            seen.push_back(std::string(static_cast<char*>(box->userData)) + " left at " + std::to_string(px) + "," +
                           std::to_string(py));
        };
        b->onRightClick = [](Box* box) { seen.push_back(std::string(static_cast<char*>(box->userData)) + " right"); };
        return b;
    }
};

// --- Quit, close and window events ----------------------------------------

TEST_F(Frame, QuitAndCloseRaiseTheFlagAndTheFrameStillDraws) {
    qnSetPostClearCallback([] { postClearCalls++; });
    const uint8_t closers[] = {0, SDL_WINDOWEVENT_CLOSE};  // 0: a quit request
    for (uint8_t closer : closers) {
        ASSERT_FALSE(qnQuitRequested());
        if (closer) pushWindowEvent(closer);
        else push(SDL_Event{.type = SDL_QUIT});
        const int before = postClearCalls;
        runFrames(1);
        EXPECT_TRUE(qnQuitRequested()) << int(closer);
        EXPECT_EQ(postClearCalls, before + 1) << "the frame went on to draw";
        qnCancelQuit();
    }
    // Other window events change nothing and are not "unhandled".
    qnSetUnhandledEventCallback([](SDL_Event*) { seen.push_back("unhandled"); });
    pushWindowEvent(SDL_WINDOWEVENT_MOVED, 5, 5);
    pushWindowEvent(SDL_WINDOWEVENT_EXPOSED);
    runFrames(1);
    EXPECT_FALSE(qnQuitRequested());
    EXPECT_TRUE(seen.empty());
    // qnRequestQuit does not stop frames by itself.
    qnRequestQuit();
    runFrames(2);
    EXPECT_TRUE(qnQuitRequested());
}

TEST_F(Frame, SizeChangeSetsTheViewportAtOnceAndTheAspectFromTheWindow) {
    const double aspect = qnFrameState.window.aspect;
    pushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 640, 480);
    runFrames(1);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{0, 0, 640, 480}));
    // The aspect comes from the window's own size, taken at the frame's start.
    EXPECT_EQ(qnFrameState.window.aspect, aspect);

    // A real resize: the notice sets the viewport, the next frame the aspect.
    setWindowSize(800, 600);
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{0, 0, 800, 600}));
    EXPECT_DOUBLE_EQ(qnFrameState.window.aspect, 800.0 / 600.0);
    EXPECT_DOUBLE_EQ(qnFrameState.window.inverse, 600.0 / 800.0);
    EXPECT_FLOAT_EQ(qnFrameState.window.aspectF, 800.0f / 600.0f);
    EXPECT_FLOAT_EQ(qnFrameState.window.inverseF, 0.75f);
    EXPECT_DOUBLE_EQ(qnWindowAspect(), 800.0 / 600.0);
}

// --- Keys ------------------------------------------------------------------

TEST_F(Frame, HeldKeyTriggersOnceOnPressAndOnceOnRelease) {
    KeyBind* a = recordedBind("A", qnKeyboardInput(SDLK_a));
    recordedBind("B", qnKeyboardInput(SDLK_b));
    pushKey(true, SDLK_a);
    for (int i = 0; i < 3; i++) pushKey(true, SDLK_a, true);
    runFrames(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"A down"}));
    EXPECT_TRUE(a->held);
    pushKey(false, SDLK_a);
    runFrames(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"A down", "A up"}));
    EXPECT_FALSE(a->held);
}

TEST_F(Frame, ActiveTypingBoxTakesKeysAndTextButNotReleases) {
    recordedBind("Pause Menu", qnKeyboardInput(SDLK_ESCAPE));
    recordedBind("Backspace", qnKeyboardInput(SDLK_BACKSPACE));
    Box* box = qnCreateBox(nullptr, nullptr);
    qnPlaceBox(box, 0.1, 0.1, 0.3, 0.1, 5);
    TypingBox* tb = qnCreateTypingBox(box, true);
    tb->onTextChanged = [](TypingBox* t) { seen.push_back(std::string("text ") + (t->text ? t->text : "")); };
    qnSetTypingBoxText(tb, "abcd");
    qnCaptureNextInput(capture);

    pushKey(true, SDLK_BACKSPACE);
    pushKey(true, SDLK_BACKSPACE, true);  // repeats count while typing
    pushKey(true, SDLK_BACKSPACE, true);
    pushKey(true, SDLK_ESCAPE);   // ignored by the box, hidden from binds and capture
    pushKey(false, SDLK_ESCAPE);  // releases still reach the binds
    pushText("xy");
    runFrames(1);
    EXPECT_STREQ(tb->text, "axy");
    EXPECT_EQ(seen, (std::vector<std::string>{"Pause Menu up", "text axy"}));
    EXPECT_TRUE(captured.empty()) << "the capture stays armed while a box types";
    EXPECT_EQ(qnActiveTypingBox, tb);

    // Return commits and ends the typing; the next keys go to the binds.
    tb->onCommit = [](TypingBox*) { seen.push_back("commit"); };
    seen.clear();
    qnCaptureNextInput(nullptr);
    pushKey(true, SDLK_RETURN);
    pushKey(true, SDLK_ESCAPE);
    runFrames(1);
    EXPECT_EQ(qnActiveTypingBox, nullptr);
    EXPECT_EQ(seen, (std::vector<std::string>{"commit", "Pause Menu down"}));
}

TEST_F(Frame, TextWithoutATypingBoxGoesNowhere) {
    qnSetEventCallback([](SDL_Event* e) {
        if (e->type == SDL_TEXTINPUT) seen.push_back(std::string("event ") + e->text.text);
    });
    qnSetUnhandledEventCallback([](SDL_Event*) { seen.push_back("unhandled"); });
    SDL_StartTextInput();  // so that SDL delivers text events at all
    pushText("hello");
    runFrames(1);
    SDL_StopTextInput();
    EXPECT_EQ(seen, (std::vector<std::string>{"event hello"}));
}

// --- Capture ----------------------------------------------------------------

TEST_F(Frame, CaptureTakesTheNextPressOnly) {
    recordedBind("B", qnKeyboardInput(SDLK_b));
    recordedBind("C", qnKeyboardInput(SDLK_c));
    recordedBind("Middle", qnMouseInput(SDL_BUTTON_MIDDLE));
    recordedBind("Scroll Up", qnWheelInput(true));

    qnCaptureNextInput(capture);
    pushKey(true, SDLK_a, true);  // a repeat: not an input, still armed
    pushKey(true, SDLK_b);        // captured
    pushKey(true, SDLK_c);        // disarmed again: the binds
    pushKey(false, SDLK_b);
    runFrames(1);
    EXPECT_EQ(captured, (std::vector<uint64_t>{0x100000062}));
    EXPECT_EQ(seen, (std::vector<std::string>{"C down", "B up"}));

    // Mouse buttons: the press is captured, the release still goes to the binds.
    captured.clear();
    seen.clear();
    qnCaptureNextInput(capture);
    pushPress(SDL_BUTTON_MIDDLE, 0.01, 0.01);
    runFrames(1);
    qnCaptureNextInput(capture);
    pushRelease(SDL_BUTTON_MIDDLE, 0.01, 0.01);
    runFrames(1);
    EXPECT_EQ(captured, (std::vector<uint64_t>{0x200000002}));
    EXPECT_EQ(seen, (std::vector<std::string>{"Middle up"}));

    // The wheel: one capture for the whole movement; horizontal-only is "down".
    captured.clear();
    seen.clear();
    const struct {
        int x, y;
        uint64_t expected;
    } wheels[] = {{0, 3, 0x300000001}, {0, -2, 0x300000000}, {4, 0, 0x300000000}};
    for (auto w : wheels) {
        qnCaptureNextInput(capture);
        pushWheelMotion(w.x, w.y);
        pushWheel(1);  // after the capture: the binds
        runFrames(1);
        ASSERT_FALSE(captured.empty());
        EXPECT_EQ(captured.back(), w.expected) << w.x << "," << w.y;
    }
    EXPECT_EQ(captured.size(), 3u);
    EXPECT_EQ(seen, (std::vector<std::string>(3, "Scroll Up down")));

    // Disarmed by hand: nothing captured.
    captured.clear();
    qnCaptureNextInput(capture);
    qnCaptureNextInput(nullptr);
    pushKey(true, SDLK_b);
    runFrames(1);
    EXPECT_TRUE(captured.empty());
}

TEST_F(Frame, CaptureCallbackMayArmTheNextCapture) {
    qnCaptureNextInput([](InputKey in) {
        capture(in);
        qnCaptureNextInput(capture);
    });
    pushKey(true, SDLK_x);
    pushKey(true, SDLK_y);
    pushKey(true, SDLK_z);
    runFrames(1);
    EXPECT_EQ(captured, (std::vector<uint64_t>{0x100000078, 0x100000079}));
}

TEST_F(Frame, TheKeyPressCallbackSeesWhatTheBindsWereOfferedAfterThem) {
    recordedBind("A", qnKeyboardInput(SDLK_a));
    qnSetKeyPressCallback([](InputKey in) { seen.push_back("pressed " + std::to_string(qnInputKeyWord(in))); });
    pushKey(true, SDLK_a);        // a bind's key: the bind first
    pushKey(true, SDLK_z);        // nobody's key
    pushKey(true, SDLK_z, true);  // repeats are not presses
    pushKey(false, SDLK_z);       // nor are releases
    pushPress(SDL_BUTTON_MIDDLE, 0.01, 0.01);
    pushWheel(1);  // nor buttons and the wheel
    runFrames(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"A down", "pressed 4294967393", "pressed 4294967418"}));

    // What a typing box or the capture takes never comes.
    seen.clear();
    Box* box = qnCreateBox(nullptr, nullptr);
    qnPlaceBox(box, 0.1, 0.1, 0.3, 0.1, 5);
    TypingBox* tb = qnCreateTypingBox(box, true);
    pushKey(true, SDLK_z);
    runFrames(1);
    qnDestroyTypingBox(tb);
    qnCaptureNextInput(capture);
    pushKey(true, SDLK_y);
    pushKey(true, SDLK_x);
    runFrames(1);
    EXPECT_EQ(captured, (std::vector<uint64_t>{0x100000079}));
    EXPECT_EQ(seen, (std::vector<std::string>{"pressed 4294967416"}));
}

// --- Mouse buttons ------------------------------------------------------------

TEST_F(Frame, PressesGoToBoxesFirstThenToTheBinds) {
    for (uint8_t button = 1; button <= 5; button++)
        recordedBind(("Mouse " + std::to_string(button)).c_str(), qnMouseInput(button));
    clickableBox("Left half", 0.0, 0.0, 0.5, 1.0);
    Box* swallower = qnCreateBox(nullptr, nullptr);  // takes left clicks, does nothing
    qnPlaceBox(swallower, 0.5, 0.0, 0.25, 1.0, 10);
    swallower->onLeftClick = qnDoNothing;
    // The real pointer is elsewhere: the press's own position decides.
    SDL_WarpMouseInWindow(qnWindow(), 1270, 700);

    pushClick(SDL_BUTTON_LEFT, 0.25, 0.25);    // on the box
    pushClick(SDL_BUTTON_LEFT, 0.875, 0.5);    // on nothing: the binds
    pushClick(SDL_BUTTON_LEFT, 0.625, 0.5);    // swallowed by qnDoNothing
    pushClick(SDL_BUTTON_MIDDLE, 0.25, 0.25);  // never offered to boxes
    pushClick(SDL_BUTTON_RIGHT, 0.25, 0.5);    // the box's right-click
    pushClick(SDL_BUTTON_RIGHT, 0.625, 0.5);   // no right-click callback there: the binds
    pushClick(SDL_BUTTON_X1, 0.25, 0.25);
    pushClick(SDL_BUTTON_X2, 0.25, 0.25);
    runFrames(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"Left half left at 0.250000,0.250000", "Mouse 1 up",  //
                                              "Mouse 1 down", "Mouse 1 up",                         //
                                              "Mouse 1 up",                                         //
                                              "Mouse 2 down", "Mouse 2 up",                         //
                                              "Left half right", "Mouse 3 up",                      //
                                              "Mouse 3 down", "Mouse 3 up",                         //
                                              "Mouse 4 down", "Mouse 4 up",                         //
                                              "Mouse 5 down", "Mouse 5 up"}));
}

TEST_F(Frame, TheClickCallbackSeesTheBoxAPressGoesToBeforeItsCallback) {
    recordedBind("Mouse 1", qnMouseInput(SDL_BUTTON_LEFT));
    clickableBox("Left half", 0.0, 0.0, 0.5, 1.0);
    qnSetClickCallback([](Box* box, uint8_t button) {
        seen.push_back(std::string("about to click ") + static_cast<char*>(box->userData) + " with " +
                       std::to_string(button));
    });
    pushClick(SDL_BUTTON_LEFT, 0.25, 0.5);
    pushClick(SDL_BUTTON_RIGHT, 0.25, 0.5);
    pushClick(SDL_BUTTON_LEFT, 0.75, 0.5);  // no box there: no click to see
    runFrames(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"about to click Left half with 1", "Left half left at 0.250000,0.500000",
                                              "Mouse 1 up", "about to click Left half with 3", "Left half right",
                                              "Mouse 1 down", "Mouse 1 up"}));
}

TEST_F(Frame, LeftPressEndsTypingBeforeTheClickIsDelivered) {
    Box* field = qnCreateBox(nullptr, nullptr);
    qnPlaceBox(field, 0.1, 0.8, 0.3, 0.1, 5);
    TypingBox* tb = qnCreateTypingBox(field, true);
    tb->onFocusLost = [](TypingBox*) { seen.push_back("focus lost"); };
    clickableBox("Button", 0.5, 0.0, 0.5, 0.5);

    pushClick(SDL_BUTTON_RIGHT, 0.75, 0.25);  // right presses leave the typing alone
    runFrames(1);
    EXPECT_EQ(qnActiveTypingBox, tb);
    EXPECT_EQ(seen, (std::vector<std::string>{"Button right"}));

    seen.clear();
    pushClick(SDL_BUTTON_LEFT, 0.75, 0.25);
    runFrames(1);
    EXPECT_EQ(qnActiveTypingBox, nullptr);
    EXPECT_EQ(seen, (std::vector<std::string>{"focus lost", "Button left at 0.750000,0.250000"}));
}

// The slider used by the drag tests: horizontal, thumb mode, values 0 to 1
// along a track from x 0.1 to 0.9 with a thumb 0.1 wide.
Slider* makeSlider() {
    Box* track = qnCreateBox(nullptr, nullptr);
    Box* thumb = qnCreateBox(nullptr, nullptr);
    qnPlaceBox(track, 0.1, 0.45, 0.8, 0.1, 20);
    qnPlaceBox(thumb, 0.1, 0.45, 0.1, 0.1, 10);
    Slider* s = qnCreateSlider(track, thumb, false, false, false);
    s->min = 0;
    s->max = 1;
    s->onChange = [](Slider* sl) { seen.push_back("change " + std::to_string(sl->value)); };
    return s;
}

TEST_F(Frame, ReleaseUpdatesTheHeldSliderEndsTheDragAndReachesTheBinds) {
    recordedBind("Mouse 1", qnMouseInput(1));
    Slider* s = makeSlider();
    SDL_WarpMouseInWindow(qnWindow(), 1270, 10);
    pushPress(SDL_BUTTON_LEFT, 0.15, 0.5);   // on the thumb: grabs it
    pushRelease(SDL_BUTTON_LEFT, 0.5, 0.5);  // released mid-track
    runFrames(1);
    EXPECT_EQ(qnHeldSlider, nullptr);
    EXPECT_NEAR(s->value, 0.5, 1e-9);
    EXPECT_NEAR(s->thumb->x, 0.45, 1e-9);
    EXPECT_EQ(seen, (std::vector<std::string>{"change 0.500000", "Mouse 1 up"}));
}

TEST_F(Frame, HeldSliderFollowsThePointerEveryFrame) {
    Slider* s = makeSlider();
    pushPress(SDL_BUTTON_LEFT, 0.15, 0.5);
    runFrames(1);
    ASSERT_EQ(qnHeldSlider, s);
    // Move the real pointer; frames follow it while the drag lasts.
    ASSERT_TRUE(movePointer(0.75, 0.7)) << "the pointer did not move";
    EXPECT_NEAR(s->value, (0.75 - 0.15) / 0.7, 1e-9);
    EXPECT_EQ(seen.back(), "change " + std::to_string((0.75 - 0.15) / 0.7));
    const size_t changes = seen.size();
    runFrames(2);
    EXPECT_EQ(seen.size(), changes + 2) << "onChange runs every frame of the drag";
    pushRelease(SDL_BUTTON_RIGHT, 0.75, 0.7);  // any button ends it
    runFrames(1);
    EXPECT_EQ(qnHeldSlider, nullptr);
}

// --- Wheel ------------------------------------------------------------------

TEST_F(Frame, WheelGivesOnePressPerNotchAndNoRelease) {
    recordedBind("Scroll Up", qnWheelInput(true));
    recordedBind("Scroll Down", qnWheelInput(false));
    pushWheel(3);
    runFrames(1);
    EXPECT_EQ(seen, (std::vector<std::string>(3, "Scroll Up down")));
    seen.clear();
    pushWheel(-2);
    runFrames(1);
    EXPECT_EQ(seen, (std::vector<std::string>(2, "Scroll Down down")));
    seen.clear();
    pushWheelMotion(5, 0);  // horizontal only
    pushWheelMotion(-5, 0);
    runFrames(1);
    EXPECT_TRUE(seen.empty());
    // A flipped report (natural scrolling) is turned back to the physical direction.
    pushWheelMotion(0, -1, SDL_MOUSEWHEEL_FLIPPED);
    runFrames(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"Scroll Up down"}));
}

// --- Dropped files and the event callbacks ------------------------------------

TEST_F(Frame, DroppedFilesReachTheCallbackAndAreFreed) {
    pushDrop(SDL_DROPFILE, "/no/callback/yet.png");  // freed all the same (the leak check sees)
    runFrames(1);
    qnSetDropFileCallback([](const char* path) { seen.push_back(std::string("dropped ") + path); });
    pushDrop(SDL_DROPFILE, "/tmp/a file.png");
    pushDrop(SDL_DROPFILE, "/tmp/b.ogg");
    pushDrop(SDL_DROPTEXT, "some text");  // not a file: unhandled, freed too
    runFrames(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"dropped /tmp/a file.png", "dropped /tmp/b.ogg"}));
}

TEST_F(Frame, EventCallbacksGetCopies) {
    recordedBind("A", qnKeyboardInput(SDLK_a));
    // The event callback runs before routing; changing its copy changes nothing.
    qnSetEventCallback([](SDL_Event* e) {
        if (e->type == SDL_KEYDOWN) {
            seen.push_back("event key");
            e->key.keysym.sym = SDLK_z;
        } else if (e->type == SDL_USEREVENT) {
            seen.push_back("event user");
        }
    });
    // Only types the frame step does not route are "unhandled".
    qnSetUnhandledEventCallback([](SDL_Event* e) {
        if (e->type == SDL_USEREVENT) seen.push_back("unhandled user " + std::to_string(e->user.code));
        else if (e->type == SDL_KEYDOWN || e->type == SDL_KEYUP || e->type == SDL_MOUSEWHEEL ||
                 e->type == SDL_MOUSEBUTTONDOWN || e->type == SDL_QUIT || e->type == SDL_DROPFILE)
            seen.push_back("routed type called unhandled");
    });
    pushKey(true, SDLK_a);
    SDL_Event user{};
    user.type = SDL_USEREVENT;
    user.user.code = 42;
    push(user);
    pushWheel(1);
    pushClick(SDL_BUTTON_MIDDLE, 0.01, 0.01);
    runFrames(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"event key", "A down", "event user", "unhandled user 42"}));
}

// --- Focus, caret and accessors ---------------------------------------------------

TEST_F(Frame, FocusedWindowNeverSleepsAndUnfocusedFollowsTheRule) {
    SDL_RaiseWindow(qnWindow());
    SDL_SetWindowInputFocus(qnWindow());
    for (int i = 0; i < 400 && !qnHasFocus(); i++) runFrames(1);
    ASSERT_TRUE(qnHasFocus()) << "the window never got input focus";
    for (int i = 0; i < 10; i++) {
        runFrames(1);
        EXPECT_TRUE(qnHasFocus());
        EXPECT_EQ(qnFrameState.throttleDelay, 0);
    }

    // Another window takes the focus: the frames now sleep by the rule.
    SDL_Window* other = SDL_CreateWindow("Focus thief", 0, 0, 64, 64, 0);
    ASSERT_NE(other, nullptr);
    SDL_RaiseWindow(other);
    SDL_SetWindowInputFocus(other);
    for (int i = 0; i < 400 && qnHasFocus(); i++) runFrames(1);
    EXPECT_FALSE(qnHasFocus()) << "the window never lost input focus";
    for (int i = 0; i < 5; i++) {
        const uint8_t before = qnFrameState.throttleDelay;
        runFrames(1);
        EXPECT_EQ(qnFrameState.throttleDelay, qnThrottleDelay(false, qnFrameTime(), before));
    }
    SDL_DestroyWindow(other);
    SDL_SetWindowInputFocus(qnWindow());
    for (int i = 0; i < 400 && !qnHasFocus(); i++) runFrames(1);
}

TEST_F(Frame, CaretBlinksOnlyWhileATypingBoxIsActive) {
    qnFrameState.caretTimer = 0.2;
    runFrames(1);
    EXPECT_EQ(qnFrameState.caretTimer, 0.2) << "no typing box: the timer is left alone";

    Box* field = qnCreateBox(nullptr, nullptr);
    TypingBox* tb = qnCreateTypingBox(field, true);
    ASSERT_TRUE(qnFrameState.caretVisible);
    qnFrameState.caretTimer = 10.0;  // a long stall: many blinks in one frame
    runFrames(1);
    const int blinks = static_cast<int>(std::floor((10.0 + qnFrameTime()) / 0.375));
    EXPECT_LT(qnFrameState.caretTimer, 0.375);
    EXPECT_GE(qnFrameState.caretTimer, 0.0);
    EXPECT_EQ(qnFrameState.caretVisible, blinks % 2 == 0) << blinks << " blinks";
    qnDestroyTypingBox(tb);
}

TEST_F(Frame, Accessors) {
    runFrames(1);
    EXPECT_GT(qnFrameTime(), 0.0);

    // Either output of qnPointer may be left out.
    double x = -1, y = -1;
    qnPointer(nullptr, &y);
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, qnFrameState.pointerY);
    qnPointer(&x, nullptr);
    EXPECT_EQ(x, qnFrameState.pointerX);
    qnPointer(nullptr, nullptr);

    EXPECT_EQ(qnKeyBinds().count, 0u);
    qnBind("One", qnKeyboardInput('1'));
    List copy = qnKeyBinds();
    EXPECT_EQ(copy.count, 1u);
    copy.count = 0;  // a copy: the engine's List is untouched
    EXPECT_EQ(qnKeyBinds().count, 1u);

    EXPECT_EQ(qnMasterVolume(), 1.0);
    qnSetMasterVolume(0.25);
    EXPECT_EQ(qnMasterVolume(), 0.25);
    qnSetMasterVolume(1.0);
    EXPECT_TRUE(qnMuteWhileAway());
    qnSetMuteWhileAway(false);
    EXPECT_FALSE(qnMuteWhileAway());
    qnSetMuteWhileAway(true);
    EXPECT_TRUE(qnVSync());
    qnToggleVSync();
    EXPECT_FALSE(qnVSync());
    qnSetVSync(false);
    EXPECT_FALSE(qnVSync());
    qnSetVSync(true);
    EXPECT_TRUE(qnVSync());
}

TEST_F(Frame, WindowIconComesFromAnImageFile) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(qnWindow(), &info));
    const std::string window = std::to_string(info.info.x11.window);
    auto icon = [&] { return runChild({"/usr/bin/xprop", "-id", window, "_NET_WM_ICON"}, {}, 30).out; };

    SDL_Surface* image = SDL_CreateRGBSurfaceWithFormat(0, 24, 16, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(image, nullptr, SDL_MapRGBA(image->format, 200, 30, 30, 255));
    const std::string path = engineTestDir() + "/icon.png";
    ASSERT_EQ(IMG_SavePNG(image, path.c_str()), 0);
    SDL_FreeSurface(image);

    qnSetWindowIcon(path.c_str());
    runFrames(1);
    EXPECT_NE(icon().find("Icon (24 x 16)"), std::string::npos) << icon();
    qnSetWindowIcon((engineTestDir() + "/missing.png").c_str());  // changes nothing
    runFrames(1);
    EXPECT_NE(icon().find("Icon (24 x 16)"), std::string::npos) << icon();
}

}  // namespace
