/*
 * Makes a text button by rendering its label, placing the box and setting its click callback and
 * hover colours; the caller destroys the box it gets.
 */
#include "game/menu_button.h"

#include "engine/ui/box.h"
#include "engine/ui/texture.h"

Box* createMenuButton(const char* label, double x, double y, double w, double h, uint8_t z, void (*onClick)(Box* box)) {
    Box* button = qnCreateBox(qnRenderText(label, 0xffffffffu, qnLabelFont()), nullptr);
    qnPlaceBox(button, x, y, w, h, z);
    button->hoverable = true;
    button->onLeftClick = onClick;
    button->borderColour = 0xffbfbfbfu;
    button->hoverFillColour = 0xff00007fu;
    button->hoverBorderColour = 0xffffffffu;
    return button;
}
