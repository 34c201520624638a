// A PNG from the run folder as plain 8-bit RGBA, for checks by pixel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Picture {
    int width = 0, height = 0;
    bool hasAlpha = false;  // the file itself carries an alpha channel
    std::vector<uint8_t> rgba;

    const uint8_t* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
    int alpha(int x, int y) const { return at(x, y)[3]; }
    // Alpha at a point given in fractions of the width and height.
    int alphaAt(double fx, double fy) const;
};

// Every picture the build draws, by its name in the run folder.
extern const char* const ArtFiles[16];

// Loads the file with SDL_image; false when it cannot be read.
bool loadPicture(const std::string& path, Picture* out);
// The build's run folder, given to every test by the environment.
std::string runFile(const std::string& name);
