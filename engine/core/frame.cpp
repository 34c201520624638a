/*
 * Advances the engine by one frame: qnFrame measures time, works through the events, settles the
 * pointer and the hovered box, then draws. The routing helpers pass an input down a chain of
 * takers, and one that is taken goes no further. They share qnFrameState and the ui's held slider
 * and active typing box. The window size must be refreshed before events are read, since pixel
 * positions are divided by it.
 */
#include "engine/core/frame.h"

#include <SDL.h>
#include <glad/gl.h>

#include "engine/audio/mixer.h"
#include "engine/audio/sound.h"
#include "engine/core/engine_state.h"
#include "engine/core/frame_state.h"
#include "engine/core/gc.h"
#include "engine/core/keybind.h"
#include "engine/ui/pointer.h"
#include "engine/ui/render.h"
#include "engine/ui/slider.h"
#include "engine/ui/typing_box.h"

constinit FrameState qnFrameState;

void qnSetEventCallback(void (*callback)(SDL_Event* event)) { qnFrameState.eventCallback = callback; }
void qnSetUnhandledEventCallback(void (*callback)(SDL_Event* event)) { qnFrameState.unhandledEventCallback = callback; }
void qnSetDropFileCallback(void (*callback)(const char* path)) { qnFrameState.dropFileCallback = callback; }
void qnSetKeyPressCallback(void (*callback)(InputKey key)) { qnFrameState.keyPressCallback = callback; }
void qnSetClickCallback(void (*callback)(Box* box, uint8_t button)) { qnFrameState.clickCallback = callback; }

// Work time is the last frame less its sleep: a frame of 0.03 s after a 20 ms sleep worked 10 ms,
// so the next sleep is 40 ms. A frame of exactly 0.05 s after a 40 ms sleep still passes the test
// and sleeps 40 ms again.
uint8_t qnThrottleDelay(bool hasFocus, double frameTime, uint8_t previousDelay) {
    // The single-precision 0.05 compared in double: 0.05000000074505806.
    if (hasFocus || !(frameTime < static_cast<double>(0.05f))) return 0;
    // frameTime includes the previous sleep, so this is 50 ms minus the
    // previous frame's working time.
    const double delay = 50.0 - (1000.0 * frameTime - previousDelay);
    // The step through int drops the fraction and then keeps the low 8 bits; converting a double
    // above 255 straight to uint8_t would be undefined.
    return static_cast<uint8_t>(static_cast<int>(delay));
}

static void capture(InputKey input) {
    void (*callback)(InputKey) = qnFrameState.captureCallback;
    // Cleared before the call, so a callback that sets a new capture does not have it wiped on
    // return.
    qnFrameState.captureCallback = nullptr;
    callback(input);
}

static void setPointerFromPixels(int x, int y) {
    qnFrameState.pointerX = static_cast<double>(x) / qnFrameState.window.width;
    qnFrameState.pointerY = static_cast<double>(y) / qnFrameState.window.height;
}

// Callers check that a slider is held. onChange runs on each call, even when the pointer has not
// moved, so a slider still held after the events reports every frame.
static void updateHeldSlider() {
    Slider* s = qnHeldSlider;
    qnSetSliderFromPointer(s, s->vertical ? qnFrameState.pointerY : qnFrameState.pointerX);
    if (s->onChange) s->onChange(s);
}

static void routeKeyDown(const SDL_KeyboardEvent& key) {
    const uint32_t symbol = static_cast<uint32_t>(key.keysym.sym);
    // A key typed into a box never reaches the binds or the capture.
    if (qnActiveTypingBox) qnTypingBoxKey(symbol);
    else if (key.repeat) return;
    else if (qnFrameState.captureCallback) capture(qnKeyboardInput(symbol));
    else {
        // The modifiers held with this press: SDL's own record is already
        // at the end of every event it has read, a Control released
        // right after the key included.
        qnFrameState.routingKey = true;
        qnFrameState.keyModifiers = key.keysym.mod;
        qnKeyDown(qnKeyboardInput(symbol));
        if (qnFrameState.keyPressCallback) qnFrameState.keyPressCallback(qnKeyboardInput(symbol));
        qnFrameState.routingKey = false;
    }
}

static void routeMouseDown(const SDL_MouseButtonEvent& button) {
    if (qnFrameState.captureCallback) {
        capture(qnMouseInput(button.button));
        return;
    }
    setPointerFromPixels(button.x, button.y);
    if (button.button == SDL_BUTTON_LEFT || button.button == SDL_BUTTON_RIGHT) {
        // Focus is dropped before the click is dispatched, so a typing box made active by the
        // click's callback is not the one that loses it.
        if (button.button == SDL_BUTTON_LEFT && qnActiveTypingBox) qnTypingBoxFocusLost();
        if (qnDispatchClick(button.button)) return;
    }
    qnKeyDown(qnMouseInput(button.button));
}

static void routeMouseUp(const SDL_MouseButtonEvent& button) {
    // The release of any button ends the drag, not just the left one.
    if (qnHeldSlider) {
        setPointerFromPixels(button.x, button.y);
        updateHeldSlider();
        qnHeldSlider = nullptr;
    }
    qnKeyUp(qnMouseInput(button.button));
}

static void routeWheel(const SDL_MouseWheelEvent& wheel) {
    // SDL reverses the sign when it reports a flipped direction; negating it keeps positive as up.
    int amount = wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -wheel.y : wheel.y;
    if (qnFrameState.captureCallback) {
        capture(qnWheelInput(amount > 0));
        return;
    }
    // One press per notch; the wheel never releases.
    for (int i = 0; i < amount; i++) qnKeyDown(qnWheelInput(true));
    for (int i = 0; i < -amount; i++) qnKeyDown(qnWheelInput(false));
}

static void routeEvent(SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT: qnEngine.quitRequested = true; break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) glViewport(0, 0, e.window.data1, e.window.data2);
        else if (e.window.event == SDL_WINDOWEVENT_CLOSE) qnEngine.quitRequested = true;
        break;
    case SDL_KEYDOWN: routeKeyDown(e.key); break;
    case SDL_KEYUP: qnKeyUp(qnKeyboardInput(static_cast<uint32_t>(e.key.keysym.sym))); break;
    case SDL_TEXTINPUT:
        if (qnActiveTypingBox) qnTypingBoxInput(e.text.text);
        break;
    case SDL_MOUSEBUTTONDOWN: routeMouseDown(e.button); break;
    case SDL_MOUSEBUTTONUP: routeMouseUp(e.button); break;
    case SDL_MOUSEWHEEL: routeWheel(e.wheel); break;
    case SDL_DROPFILE:
        if (qnFrameState.dropFileCallback) qnFrameState.dropFileCallback(e.drop.file);
        // SDL leaves the path to the receiver, so it is freed with or without a callback, and a
        // callback that wants to keep it must copy it.
        SDL_free(e.drop.file);
        break;
    default:
        if (qnFrameState.unhandledEventCallback) {
            // A copy, because the original's pointer is still needed for the free below.
            SDL_Event copy = e;
            qnFrameState.unhandledEventCallback(&copy);
        }
        // Dropped text carries storage of its own, like a dropped file.
        if (e.type == SDL_DROPTEXT) SDL_free(e.drop.file);
        break;
    }
}

void qnFrame() {
    FrameState& f = qnFrameState;

    // 1. Time.
    const uint64_t now = SDL_GetPerformanceCounter();
    f.frameTime = static_cast<double>(now - f.frameStart) / static_cast<double>(SDL_GetPerformanceFrequency());
    f.frameStart = now;

    // 2. Garbage collection.
    qnGCStep(f.frameTime);

    // 3. Focus and throttle.
    f.hasFocus = (SDL_GetWindowFlags(qnEngine.window) & SDL_WINDOW_INPUT_FOCUS) != 0;
    // The old delay goes in beside the frame time that contains it, so it must not be overwritten
    // earlier.
    f.throttleDelay = qnThrottleDelay(f.hasFocus, f.frameTime, f.throttleDelay);
    if (f.throttleDelay) SDL_Delay(f.throttleDelay);

    // 4. Window size.
    int width = f.window.width, height = f.window.height;
    SDL_GetWindowSize(qnEngine.window, &width, &height);
    f.window = qnWindowShape(width, height);

    // 5. Caret blink.
    if (qnActiveTypingBox) {
        f.caretTimer += f.frameTime;
        // A frame of 1 s from zero flips twice and leaves 0.25 s, so the blink keeps its rhythm
        // after a long frame.
        while (f.caretTimer >= 0.375) {
            f.caretTimer -= 0.375;
            f.caretVisible = !f.caretVisible;
            qnRefreshTypingBox(qnActiveTypingBox);
        }
    }

    // 6. Events.
    for (SDL_Event e; SDL_PollEvent(&e);) {
        if (f.eventCallback) {
            SDL_Event copy = e;
            f.eventCallback(&copy);
        }
        routeEvent(e);
    }

    // 7. Pointer, and the drag of a held slider.
    int px = 0, py = 0;
    // Read after the queue is empty, so hover and drag use the latest position, not that of the
    // last click.
    SDL_GetMouseState(&px, &py);
    setPointerFromPixels(px, py);
    if (qnHeldSlider) updateHeldSlider();

    // 8. Hover, 9. render.
    qnRenderPass(qnFindHoveredBox());

    // 10. Sound: advanced here while no audio device does it.
    if (!qnAudioOpen()) {
        SDL_LockAudio();
        qnAdvanceSounds(static_cast<float>(f.frameTime));
        SDL_UnlockAudio();
    }
}
