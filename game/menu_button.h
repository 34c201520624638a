// The look of every text button of the game: a white label in a light grey
// outline that fills dark red, outlined white, under the pointer.
#pragma once
#include <cstdint>

struct Box;

Box* createMenuButton(const char* label, double x, double y, double w, double h, uint8_t z, void (*onClick)(Box* box));
