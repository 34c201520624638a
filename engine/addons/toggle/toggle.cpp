/*
 * Builds a switch from three boxes and glides its knob between two ends. A click and tglSetState
 * both go through switchTo, which records the new state and marks the Toggler as moving. Each
 * frame the pre-render hook runs animateOne over tglTogglers, which steps position toward that
 * state's end and places the knob from it. The same list answers the texture collector and drives
 * the teardown in tglQuit.
 */
#include "engine/addons/toggle/toggle.h"

#include <bit>
#include <initializer_list>

#include "engine/addons/toggle/toggle_internal.h"
#include "engine/base/bulk.h"
#include "engine/base/counted_start.h"
#include "engine/core/app.h"
#include "engine/core/gc.h"
#include "engine/ui/box.h"
#include "engine/ui/texture.h"

List tglTogglers = qnListMake("QuarnToggle: Togglers", QN_INDEX_FIELD(Toggler, listIndex), false, 16, true);
Allocator tglTogglerAllocator =
    qnAllocatorMake("QuarnToggle: Toggler Allocator", sizeof(Toggler), QN_INDEX_FIELD(Toggler, slot), 64, false);

static CountedStart started{"tglInit", "tglQuit"};
static GCHook* compactHook;  // compacts the Toggler Allocator while started

// A full swing takes a third of a second.
static const double SwingsPerSecond = 3.0;

static void showState(Toggler* t) {
    t->knob->fillColour = t->state ? t->onColour : t->offColour;
    t->knob->texture = t->state ? t->onTexture : t->offTexture;
}

// The knob takes the new state's look at once and glides from wherever it
// is, so a second click during the glide turns it back.
static void switchTo(Toggler* t, uint8_t state) {
    // The state is written before showState and onChange because it is what they go by; the
    // callback comes last, so it finds the new look already in place.
    t->state = state;
    t->moving = 1;
    showState(t);
    if (t->onChange) t->onChange(t);
}

static void clicked(Box* box) {
    Toggler* t = static_cast<Toggler*>(box->userData);
    switchTo(t, t->state ? 0 : 1);
}

void tglSetState(Toggler* t, uint8_t state) {
    // Reduced to 0 or 1 before the comparison: passing 5 to a Toggler that is already on compares
    // 1 with 1, and onChange does not run.
    const uint8_t on = state ? 1 : 0;
    if (on != t->state) switchTo(t, on);
}

// Runs on a worker: touches only its own Toggler and that Toggler's knob.
static void animateOne(void* item, uint64_t secondsBits) {
    Toggler* t = static_cast<Toggler*>(item);
    if (!t->moving) return;
    // The frame time travels through the bulk call's 64-bit argument as the bit pattern of a
    // double. A frame of 1/60 s gives d = 0.05, so a full swing takes about twenty frames.
    const double d = std::bit_cast<double>(secondsBits) * SwingsPerSecond;
    if (t->state) {
        t->position += d;
        if (t->position >= 1) {
            t->position = 1;
            t->moving = 0;
        }
    } else {
        t->position -= d;
        if (t->position <= 0) {
            t->position = 0;
            t->moving = 0;
        }
    }
    t->knob->x = t->offX + t->position * t->knob->w;
}

void tglAdvance(double seconds) { qnBulk(&tglTogglers, animateOne, std::bit_cast<uint64_t>(seconds)); }

static void animate(Box*) { tglAdvance(qnFrameTime()); }

// Asked by the texture collector on the workers: only reads.
static bool textureUsed(Texture* texture) {
    for (uint64_t i = 0; i < tglTogglers.count; i++) {
        const Toggler* t = qnListAt<Toggler>(&tglTogglers, i);
        // Either look counts, since the one not shown now is needed again at the next switch.
        if (t->onTexture == texture || t->offTexture == texture) return true;
    }
    return false;
}

// A box whose rectangle, given in the parent's unit square, is mapped into
// the parent.
static Box* makeWithin(Texture* texture, const Box* parent, double x, double y, double w, double h, uint8_t z) {
    Box* b = qnCreateBox(texture, nullptr);
    qnPlaceBox(b, x, y, w, h, z);
    qnPlaceBoxWithin(b, parent);
    return b;
}

Toggler* tglCreateToggler(const char* text, Box* parent, uint8_t state, double switchStart, Texture* onTexture,
                          Texture* offTexture, uint32_t onColour, uint32_t offColour) {
    Toggler* t = qnAllocatorNew<Toggler>(&tglTogglerAllocator);
    t->onTexture = onTexture;
    t->offTexture = offTexture;
    t->onColour = onColour;
    t->offColour = offColour;
    qnListAdd(&tglTogglers, t);

    const uint8_t z = parent->z;
    const double s = switchStart;
    t->label = makeWithin(qnRenderText(text, 0xffffffffu, qnLabelFont()), parent, 0, 0, 0.9, 1.0, z);
    t->label->alignX = 1;

    // With switchStart 0.5 the track spans 0.55 to 0.95 and the knob, 0.18 wide, has its off end
    // at 0.57. Moved one knob width it reaches 0.93, leaving the same 0.02 at the other side.
    const double trackX = s + 0.1 * (1 - s), trackW = 0.8 * (1 - s);
    t->track = makeWithin(nullptr, parent, trackX, 0.1, trackW, 0.8, static_cast<uint8_t>(z - 1));
    t->track->fillColour = 0xff7f7f7fu;
    t->track->borderColour = 0xff3f3f3fu;

    t->knob =
        makeWithin(nullptr, parent, trackX + 0.05 * trackW, 0.15, 0.45 * trackW, 0.7, static_cast<uint8_t>(z - 2));
    // Read after makeWithin has mapped the box, so offX is in the same units as the x that
    // animateOne writes.
    t->offX = t->knob->x;
    t->state = state ? 1 : 0;
    if (t->state) t->knob->x += t->knob->w;
    t->position = t->state;
    showState(t);

    for (Box* b : {t->track, t->knob}) {
        b->onLeftClick = clicked;
        b->userData = t;
    }
    return t;
}

static void destroyToggler(void* item) {
    Toggler* t = static_cast<Toggler*>(item);
    qnListRemove(&tglTogglers, t);
    qnDestroyBox(t->label);
    qnDestroyBox(t->knob);
    qnDestroyBox(t->track);
    qnAllocatorFree(&tglTogglerAllocator, t);
}

void tglInit() {
    if (!qnCountedStart(&started)) return;
    qnAddPreRenderHook(animate);
    qnAddTextureUsedHook(textureUsed);
    compactHook = qnAddGCHook(qnAllocatorCompactHook, &tglTogglerAllocator);
}

void tglQuit() {
    if (!qnCountedStop(&started)) return;
    // The hooks go first so that none meets a Toggler being destroyed; the allocator goes last
    // because destroyToggler still returns records to it.
    qnRemovePreRenderHook(animate);
    qnRemoveTextureUsedHook(textureUsed);
    qnRemoveGCHook(compactHook);
    compactHook = nullptr;
    qnListDestroyAll(&tglTogglers, destroyToggler);
    qnAllocatorRelease(&tglTogglerAllocator);
}
