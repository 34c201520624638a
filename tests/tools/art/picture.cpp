/*
 * Decodes image files into tightly packed RGBA bytes that tests read pixel by pixel, and finds
 * those files in the run folder.
 */
#include "tests/tools/art/picture.h"

#include "tests/support/process.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>

const char* const ArtFiles[16] = {
    "rd/splash.png",  "rd/square.png",   "rd/leftside.png",   "rd/rightside.png",
    "rd/topleft.png", "rd/topright.png", "rd/bottomleft.png", "rd/bottomright.png",
    "rd/arrow.png",   "rd/coin_red.png", "rd/coin_blue.png",  "rd/spinner2.png",
    "tick-up.png",    "tick-down.png",   "rd/icon.png",       "rd/win_ring.png",
};

int Picture::alphaAt(double fx, double fy) const {
    // The clamp keeps a fraction of 1.0 inside the picture: at width 128, 0.999 gives column 127,
    // and 1.0 gives 128, cut to 127.
    int x = std::clamp(static_cast<int>(fx * width), 0, width - 1);
    int y = std::clamp(static_cast<int>(fy * height), 0, height - 1);
    return alpha(x, y);
}

bool loadPicture(const std::string& path, Picture* out) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return false;
    // Taken before the conversion, because RGBA32 has an alpha mask even when the file had none.
    out->hasAlpha = loaded->format->Amask != 0;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return false;
    out->width = rgba->w;
    out->height = rgba->h;
    out->rgba.resize(static_cast<size_t>(rgba->w) * rgba->h * 4);
    // Copied row by row, since SDL may pad rows to pitch bytes while out->rgba holds exactly width
    // * 4 per row.
    for (int y = 0; y < rgba->h; ++y)
        std::copy_n(static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                    static_cast<size_t>(rgba->w) * 4, &out->rgba[static_cast<size_t>(y) * rgba->w * 4]);
    SDL_FreeSurface(rgba);
    return true;
}

std::string runFile(const std::string& name) { return testEnv("ROWDROP_RUN_DIR", "run") + "/" + name; }
