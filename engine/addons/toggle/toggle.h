// QuarnToggle: a two-state switch. A Toggler is a text label on the left of
// a parent box and, on its right, a track with a knob that glides between
// the off end and the on end over a third of a second when clicked. The
// knob's colour and texture follow the state at once; the owner hears of
// every change through onChange.
//
// Usage:
//     tglInit();
//     Toggler* t = tglCreateToggler("V-Sync", row, qnVSync(), 0.5,
//                                   nullptr, nullptr, 0xff00c000, 0xff0000c0);
//     t->onChange = vsyncChanged;   // reads t->state
//     ...
//     tglQuit();                    // the last one destroys every Toggler
//
// Creation, switching and onChange run on the main thread; the animation
// runs once per frame (a PreRender hook) on the worker pool.
#pragma once
#include <cstdint>

#include "engine/base/allocator.h"
#include "engine/base/list.h"

struct Box;
struct Texture;

struct Toggler {
    Box* label = nullptr;                          // the text, left-aligned, at the parent's z
    Box* track = nullptr;                          // at the parent's z - 1
    Box* knob = nullptr;                           // at the parent's z - 2
    Texture* onTexture = nullptr;                  // knob texture when on (may be null); the owner's
    Texture* offTexture = nullptr;                 // knob texture when off (may be null); the owner's
    void (*onChange)(Toggler* toggler) = nullptr;  // null at creation; set by the owner
    int64_t listIndex = 0;                         // kept by "QuarnToggle: Togglers"
    int64_t slot = 0;                              // kept by "QuarnToggle: Toggler Allocator"
    double position = 0;                           // knob position: 0 at the off end, 1 at the on end
    double offX = 0;                               // the knob's window x at the off end
    uint32_t onColour = 0;                         // knob fill when on
    uint32_t offColour = 0;                        // knob fill when off
    uint8_t state = 0;                             // 1 = on
    uint8_t moving = 0;                            // the knob is still travelling toward its state's end
};

extern List tglTogglers;               // "QuarnToggle: Togglers"
extern Allocator tglTogglerAllocator;  // "QuarnToggle: Toggler Allocator"

// Counted start and stop. The first tglInit installs the animation, the
// texture hook (the textures a Toggler names are never collected) and a GC
// hook; the tglQuit that brings the count back to 0 removes them and
// destroys every Toggler with its boxes. An extra tglQuit prints a
// diagnostic and changes nothing.
void tglInit();
void tglQuit();

// parent: an already placed box whose rectangle is the unit square of the
// Toggler's layout (the parent stays the owner's); its z must be at least 2.
// switchStart: the fraction of the parent's width where the switch region
// begins (0 <= switchStart < 1); the label takes the rest. state: any
// non-zero value is on; the knob starts settled at that end. The textures
// stay the owner's. There is no single destroy: Togglers live to the last
// tglQuit.
Toggler* tglCreateToggler(const char* text, Box* parent, uint8_t state, double switchStart, Texture* onTexture,
                          Texture* offTexture, uint32_t onColour, uint32_t offColour);
// Switches when state (any non-zero value meaning on) differs from the
// current one: the knob's look changes at once, it starts gliding, and
// onChange runs. Setting the current state does nothing.
void tglSetState(Toggler* toggler, uint8_t state);
