/*
 * Boxes live in an allocator and are registered in a list, which the pointer code searches.
 * Creation allocates, then registers; destruction goes the other way round, so that the list does
 * not keep a freed box.
 */
#include "engine/ui/box.h"

#include "engine/ui/texture.h"

List qnBoxes = qnListMake("Quarn: Boxes", QN_INDEX_FIELD(Box, listIndex), false, 64, true);
Allocator qnBoxAllocator = qnAllocatorMake("Quarn: Box Allocator", sizeof(Box), QN_INDEX_FIELD(Box, slot), 384, false);

Box* qnCreateBox(Texture* texture, Texture* hoverTexture) {
    Box* b = qnAllocatorNew<Box>(&qnBoxAllocator);
    b->texture = texture;
    b->hoverTexture = hoverTexture;
    b->textureScaleX = 1.0;
    b->textureScaleY = 1.0;
    b->textureMask = 0xffffffffu;
    b->hoverTextureMask = 0xffffffffu;
    b->visible = true;
    qnListAdd(&qnBoxes, b);
    return b;
}

void qnDestroyBox(Box* box) {
    qnListRemove(&qnBoxes, box);
    qnAllocatorFree(&qnBoxAllocator, box);
}

void qnSetBoxTexture(Box* box, Texture* texture) {
    Texture* previous = box->texture;
    // Stored before the check below, so that this box no longer points at the previous texture,
    // unless both are the same.
    box->texture = texture;
    if (previous) qnFreeTextureIfCollectable(previous);
}

uint8_t qnFractionToByte(double f) {
    // Not a number (a fade computed from a zero duration) gives 0 too,
    // rather than an undefined conversion.
    if (!(f >= 0)) return 0;
    if (f > 1) return 255;
    // Truncated, not rounded: 0.5 gives 127.
    return static_cast<uint8_t>(255.0 * f);
}
