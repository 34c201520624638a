// The look put on boxes: the helpers that give a Box its place, its label
// and its button look from game/ui/look.h. Everything here but labelText
// works on Box records alone, without the engine running (the art preview
// places its boxes with them).
#pragma once
#include <cstdint>

#include "engine/ui/box.h"
#include "game/ui/look.h"

struct Texture;

// A label in the label font, white unless told otherwise; shared through
// the texture store like every text, so asking again costs nothing. Null
// for empty text.
Texture* labelText(const char* text, uint32_t colour = LabelColour);

// qnPlaceBox with a Placement.
inline void placeBox(Box* box, const Placement& place) { qnPlaceBox(box, place.x, place.y, place.w, place.h, place.z); }

// A board piece, arrow or coin: a square of PieceSize at (x, y) that keeps
// its aspect.
inline void placePiece(Box* box, double x, double y, uint8_t z) {
    qnPlaceBox(box, x, y, PieceSize, PieceSize, z);
    box->keepAspect = true;
}

// The look of every text button: its label in a light grey outline that
// fills dark red, outlined white, under the pointer.
inline void setButtonLook(Box* button) {
    button->hoverable = true;
    button->borderColour = ButtonOutline;
    button->hoverFillColour = ButtonHoverFill;
    button->hoverBorderColour = ButtonHoverOutline;
}
