/*
 * Builds a text button: a box made from the label's texture is placed, styled and given its click
 * callback.
 */
#include "game/ui/menu_button.h"

#include "engine/ui/box.h"
#include "game/ui/look_box.h"

Box* createMenuButton(const ButtonLayout& layout, void (*onClick)(Box* box)) {
    Box* button = qnCreateBox(labelText(layout.label), nullptr);
    placeBox(button, layout.place);
    setButtonLook(button);
    button->onLeftClick = onClick;
    return button;
}
