/*
 * Makes a label's texture by rendering its text in the label font.
 */
#include "game/ui/look_box.h"

#include "engine/ui/texture.h"

Texture* labelText(const char* text, uint32_t colour) { return qnRenderText(text, colour, qnLabelFont()); }
