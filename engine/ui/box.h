// Boxes: everything the program shows is a rectangle in window-relative
// coordinates (x right, y down, 0 to 1 across the window) with colours, a
// texture, rotation and click callbacks. Callers create a Box and then set
// the fields they need directly. Placing and the geometry of a box as drawn
// are in geometry.h.
//
// Colour words are 0xAABBGGRR (bytes red, green, blue, alpha in memory);
// alpha 0 means the element is not drawn. A lower z lies in front.
#pragma once
#include <cstdint>

#include "engine/base/allocator.h"
#include "engine/base/list.h"
#include "engine/ui/geometry.h"

struct Texture;

struct Box {
    Texture* texture;       // normal look
    Texture* hoverTexture;  // while hovered; null shows texture
    void* userData;
    void (*onLeftClick)(Box* box);
    void (*onRightClick)(Box* box);
    int64_t listIndex;      // kept by "Quarn: Boxes"
    int64_t slot;           // kept by "Quarn: Box Allocator"
    double angle;           // degrees, positive turns clockwise on screen
    double pivotX, pivotY;  // used when pivotIsCentre is false
    double x, y, w, h;
    double textureScaleX, textureScaleY;
    uint32_t fillColour;
    uint32_t borderColour;
    uint32_t hoverFillColour;
    uint32_t hoverBorderColour;
    uint32_t textureBorderColour;
    uint32_t hoverTextureBorderColour;
    uint32_t textureMask;  // multiplied into the texture; alpha 0 hides it
    uint32_t hoverTextureMask;
    bool rotated;
    bool pivotIsCentre;
    bool hoverable;   // can become the hovered box and show the hover look
    bool keepAspect;  // squeezed toward the centre so that w == h is square
    bool visible;     // drawn, hovered and clicked
    uint8_t z;
    uint8_t alignX;  // texture: 0 centred, 1 left edge, other right edge
    uint8_t alignY;  // texture: 0 centred, 1 top edge, other bottom edge
};

extern List qnBoxes;              // "Quarn: Boxes"
extern Allocator qnBoxAllocator;  // "Quarn: Box Allocator"

// A Box showing texture (either may be null), drawn untinted with no fill
// or outline, visible, not hoverable, taking no clicks. Its rectangle, z
// and rotation start at zero: place it before the next frame.
Box* qnCreateBox(Texture* texture, Texture* hoverTexture);
// Removes the Box (the last Box takes its registry position) and frees it.
// Textures, callbacks and userData are left alone.
void qnDestroyBox(Box* box);
// Sets texture and frees the previous one at once if nothing uses it.
void qnSetBoxTexture(Box* box, Texture* texture);
// Below 0 gives 0, above 1 gives 255, otherwise 255 * f truncated.
uint8_t qnFractionToByte(double f);

// Colour word bytes.
constexpr uint8_t qnAlpha(uint32_t colour) { return static_cast<uint8_t>(colour >> 24); }
constexpr uint32_t qnWithAlpha(uint32_t colour, uint8_t alpha) {
    return (colour & 0x00ffffffu) | static_cast<uint32_t>(alpha) << 24;
}
