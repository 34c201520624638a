// The rolling garbage collection and the hook lists through which add-on
// modules plug into the engine. Nothing is freed when its last user lets go:
// GC hooks run one at a time, spread evenly over gcPeriod (20 s by default),
// and the collection passes schedule the release of what nobody uses.
#pragma once
#include <cstdint>

#include "engine/base/list.h"

struct Box;
struct Texture;
struct SoundSource;

struct GCHook {
    void (*fn)(void* arg);
    void* arg;
};

struct ZHook {
    void (*fn)(void* arg);
    void* arg;
    uint8_t z;  // drawn among the boxes by depth, lower in front
};

extern List qnGCHooks;               // "Quarn: GC Hooks", owns its GCHook records
extern List qnTextureUsedHooks;      // bool fn(Texture*): true = in use
extern List qnSoundSourceUsedHooks;  // bool fn(SoundSource*): true = in use
extern List qnPreRenderHooks;        // void fn(Box* hovered)
extern List qnZHooks;                // ZHook records owned by whoever adds them

GCHook* qnAddGCHook(void (*fn)(void* arg), void* arg);
// Removes and frees the hook; the last hook takes its place in the turn. A
// hook that is not registered (removed already) is reported and not freed.
void qnRemoveGCHook(GCHook* hook);
// Runs the hooks that the gathered time pays for, at most one full turn.
void qnGCStep(double frameTime);

using TextureUsedHook = bool (*)(Texture* texture);
using SoundSourceUsedHook = bool (*)(SoundSource* source);
using PreRenderHook = void (*)(Box* hovered);

void qnAddTextureUsedHook(TextureUsedHook fn);
void qnRemoveTextureUsedHook(TextureUsedHook fn);
void qnAddSoundSourceUsedHook(SoundSourceUsedHook fn);
void qnRemoveSoundSourceUsedHook(SoundSourceUsedHook fn);
void qnAddPreRenderHook(PreRenderHook fn);
void qnRemovePreRenderHook(PreRenderHook fn);
void qnAddZHook(ZHook* hook);
void qnRemoveZHook(ZHook* hook);

// Registers the engine's own hooks, in order: the texture, sound and
// sound-source collection passes, the scheduled-call allocator release and
// the compaction of the texture, box, typing-box, slider, sound-source and
// sound allocators.
void qnRegisterEngineGCHooks();
// Frees every GCHook and releases the List's storage (shutdown).
void qnFreeGCHooks();
