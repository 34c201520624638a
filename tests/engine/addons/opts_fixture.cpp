/*
 * Helpers queue input events and run one frame so the engine handles them, or read back a box's
 * text and colour. SetUp fixes the window size, records the bind keys, then starts scrolling
 * before the menu; TearDown stops them in reverse order and puts keys and engine settings back.
 */
#include "tests/engine/addons/opts_fixture.h"

#include "engine/addons/opts/opts.h"
#include "engine/addons/scroll/scroll.h"
#include "engine/core/app.h"
#include "engine/ui/box.h"
#include "engine/ui/texture.h"
#include "tests/support/engine_main.h"
#include "tests/support/input.h"

std::string textOf(const Box* box) { return box && box->texture && box->texture->key ? box->texture->key : ""; }

uint32_t textColourOf(const Box* box) {
    if (!box || !box->texture) return 0;
    const uint8_t* c = box->texture->colour;
    // Byte 0 lands lowest, so bytes 3f 7f ff bf give 0xbfff7f3f; the cast keeps a top byte of 0x80
    // or more out of int's sign bit.
    return c[0] | c[1] << 8 | c[2] << 16 | static_cast<uint32_t>(c[3]) << 24;
}

void clickAt(double x, double y, uint8_t button) {
    pushPress(button, x, y);
    pushRelease(button, x, y);
    runFrames(1);
}

void clickOn(const Box* box, uint8_t button) { clickAt(box->x + box->w / 2, box->y + box->h / 2, button); }

void pressKey(SDL_Keycode key) {
    pushKeyStroke(key);
    runFrames(1);
}

KeyBind* findBind(const char* name) {
    for (uint64_t i = 0; i < qnKeyBindList.count; i++) {
        KeyBind* b = qnListAt<KeyBind>(&qnKeyBindList, i);
        if (std::string(b->name) == name) return b;
    }
    return nullptr;
}

void OptsTest::SetUp() {
    setWindowSize(1280, 720);
    qnSetDefaultFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    savedKeys.clear();
    // Keys are stored by list position, so restoring them relies on binds keeping their order;
    // binds added after this loop are not covered.
    for (uint64_t i = 0; i < qnKeyBindList.count; i++) savedKeys.push_back(qnListAt<KeyBind>(&qnKeyBindList, i)->key);
    scrInit();
    optInit(kBackdrop, kPanel, kText, kHighlight);
    optSetExitButton(false);
    runFrames(1);
}

void OptsTest::restartMenu() {
    optQuit();
    optInit(kBackdrop, kPanel, kText, kHighlight);
    runFrames(1);
}

void OptsTest::TearDown() {
    optQuitFramerate();
    optSetAppSettings(nullptr);
    optQuit();
    scrQuit();
    qnCaptureNextInput(nullptr);
    // Binds outlive the menu: give back the keys tests changed.
    for (size_t i = 0; i < savedKeys.size(); i++) qnListAt<KeyBind>(&qnKeyBindList, i)->key = savedKeys[i];
    qnSetFullscreen(false);
    qnSetVSync(true);
    qnSetMuteWhileAway(true);
    qnSetMasterVolume(1.0);
    destroyAllBoxes();
    runFrames(1);
}
