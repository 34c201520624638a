#include "tests/engine/ui/test_images.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

bool writeBandedPng(const std::string& path, int width, int height, uint32_t top, uint32_t bottom) {
    // ABGR8888 keeps the bytes red, green, blue, alpha in memory, as a
    // colour word is laid out on a little-endian machine.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ABGR8888);
    if (!s) return false;
    for (int y = 0; y < height; y++) {
        uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < width; x++) row[x] = y < height / 2 ? top : bottom;
    }
    const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}
