// Every text button of the game: its label where its layout puts it, in the
// button look of game/ui/look.h, calling onClick when clicked.
#pragma once

struct Box;
struct ButtonLayout;

Box* createMenuButton(const ButtonLayout& layout, void (*onClick)(Box* box));
