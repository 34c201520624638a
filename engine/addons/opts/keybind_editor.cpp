// The key-bind editor: every key bind of the engine in a 16-row Scroll, its
// name on the left and its key on the right. Clicking a key arms it; the
// next key press, mouse button press or wheel notch becomes that bind's key.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "engine/addons/opts/opts_internal.h"
#include "engine/addons/scroll/scroll.h"
#include "engine/base/memory.h"
#include "engine/core/app.h"
#include "engine/ui/box.h"
#include "engine/ui/texture.h"

List optBindEntries = qnListMake("QuarnOpts: Bind Entries", NoIndexField, true, 8, true);

static const uint32_t RowText = 0xff000000u;
static const uint32_t KeyFill = 0x00000000u, KeyBorder = 0x7f7f7f7fu;
static const uint32_t ArmedFill = 0xff3f3f3fu, ArmedBorder = 0xffffffffu;

static BindEntry* entryAt(uint64_t i) { return qnListAt<BindEntry>(&optBindEntries, i); }

void optKeyName(InputKey key, char* out, size_t size) {
    switch (key.kind) {
    case InputKeyboard: std::snprintf(out, size, "%s", SDL_GetKeyName(static_cast<SDL_Keycode>(key.code))); break;
    case InputMouse: std::snprintf(out, size, "Mouse %u", key.code & 0xffu); break;
    case InputWheel: std::snprintf(out, size, "%s", (key.code & 0xffu) == 1 ? "Scroll Up" : "Scroll Down"); break;
    default: std::snprintf(out, size, "Not Assigned"); break;
    }
}

// The label and key boxes follow their row box: its place and visibility.
static void layOutRows(Scroll*) {
    for (uint64_t i = 0; i < optBindEntries.count; i++) {
        BindEntry* e = entryAt(i);
        qnPlaceBox(e->label, 0, 0.05, 0.7, 0.9, OptPanelLabelZ);
        qnPlaceBoxWithin(e->label, e->row);
        qnPlaceBox(e->key, 0.725, 0.05, 0.25, 0.9, OptPanelLabelZ);
        qnPlaceBoxWithin(e->key, e->row);
        e->label->visible = e->row->visible;
        e->key->visible = e->row->visible;
    }
}

static void captured(InputKey input);

static void keyClicked(Box* key) {
    // A second arming before the capture arrives would leave the first key
    // box blank for good.
    if (optState.armed) return;
    key->texture = nullptr;
    key->fillColour = ArmedFill;
    key->borderColour = ArmedBorder;
    optState.armed = static_cast<BindEntry*>(key->userData);
    qnCaptureNextInput(captured);
}

static void addEntry(KeyBind* bind) {
    BindEntry* e = static_cast<BindEntry*>(qnAlloc(sizeof(BindEntry)));
    e->bind = bind;
    e->label = qnCreateBox(qnRenderText(bind->name, RowText, qnLabelFont()), nullptr);
    e->key = qnCreateBox(nullptr, nullptr);
    e->key->fillColour = KeyFill;
    e->key->borderColour = KeyBorder;
    e->key->hoverable = true;
    e->key->hoverBorderColour = 0x7fbfbfbfu;
    e->key->onLeftClick = keyClicked;
    e->key->userData = e;
    e->row = qnCreateBox(nullptr, nullptr);
    // Listed before its row joins the Scroll, so that the layout the Scroll
    // runs already places this entry's boxes.
    qnListAdd(&optBindEntries, e);
    scrAddBox(optState.editorScroll, e->row);
}

// New binds get rows below the existing ones; every key box shows its
// bind's key afresh.
static void synchronise() {
    const List binds = qnKeyBinds();
    for (uint64_t i = optBindEntries.count; i < binds.count; i++) addEntry(qnListAt<KeyBind>(&binds, i));
    for (uint64_t i = 0; i < optBindEntries.count; i++) {
        BindEntry* e = entryAt(i);
        char name[64];
        optKeyName(e->bind->key, name, sizeof name);
        e->key->texture = qnRenderText(name, RowText, qnLabelFont());
    }
}

static void captured(InputKey input) {
    BindEntry* e = optState.armed;
    optState.armed = nullptr;
    if (!e) return;
    e->bind->key = input;
    e->key->fillColour = KeyFill;
    e->key->borderColour = KeyBorder;
    synchronise();
}

static void refresh() {
    OptState& o = optState;
    if (o.editorOpen) synchronise();
    o.editorPanel->visible = o.editorOpen;
    o.editorBack->visible = o.editorOpen;
    o.editorScroll->shown = o.editorOpen;
    scrApplyShown(o.editorScroll);
    layOutRows(o.editorScroll);
}

void optOpenEditor() {
    optState.editorOpen = true;
    refresh();
}

void optCloseEditor() {
    optState.editorOpen = false;
    refresh();
}

static void backClicked(Box*) { optCloseEditor(); }

void optBuildEditor() {
    OptState& o = optState;
    o.editorPanel = qnCreateBox(nullptr, nullptr);
    qnPlaceBox(o.editorPanel, 0.25, 0.025, 0.5, 0.95, OptPanelZ);
    o.editorPanel->fillColour = o.panelColour;
    o.editorPanel->borderColour = 0xffbfbfbfu;
    o.editorPanel->hoverable = true;
    o.editorPanel->hoverFillColour = o.editorPanel->fillColour;
    o.editorPanel->hoverBorderColour = o.editorPanel->borderColour;
    o.editorPanel->onLeftClick = qnDoNothing;
    o.editorPanel->visible = o.editorOpen;

    Box* area = qnCreateBox(nullptr, nullptr);
    qnPlaceBox(area, 0.05, 0.05, 0.9, 0.85, OptPanelItemZ);
    qnPlaceBoxWithin(area, o.editorPanel);
    o.editorScroll = scrCreateScroll(area, 16, 0.02);
    o.editorScroll->shown = o.editorOpen;
    scrApplyShown(o.editorScroll);
    o.editorScroll->onUpdate = layOutRows;

    o.editorBack = optCreateMenuButton("Back", backClicked);
    qnPlaceBox(o.editorBack, 0.375, 0.92, 0.25, 0.06, OptPanelItemZ);
    qnPlaceBoxWithin(o.editorBack, o.editorPanel);
    o.editorBack->visible = o.editorOpen;
}

static void destroyEntry(void* item) {
    BindEntry* e = static_cast<BindEntry*>(item);
    qnDestroyBox(e->label);
    qnDestroyBox(e->key);
    std::free(e);
}

void optDestroyEditor() {
    OptState& o = optState;
    // A capture still pending would otherwise write into a freed entry.
    if (o.armed) qnCaptureNextInput(nullptr);
    o.armed = nullptr;
    qnDestroyBox(o.editorBack);
    qnDestroyBox(o.editorPanel);
    scrDestroyScroll(o.editorScroll);
    qnListClear(&optBindEntries, destroyEntry, true);
    o.editorBack = o.editorPanel = nullptr;
    o.editorScroll = nullptr;
    o.editorOpen = false;
}
