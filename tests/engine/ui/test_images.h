// Small PNG files written at test time, for the image store and the pixel
// tests.
#pragma once
#include <cstdint>
#include <string>

// An image of width x height whose top half is colour top and bottom half
// colour bottom (colour words 0xAABBGGRR). Returns false if it could not
// be written.
bool writeBandedPng(const std::string& path, int width, int height, uint32_t top, uint32_t bottom);
inline bool writeSolidPng(const std::string& path, int width, int height, uint32_t colour) {
    return writeBandedPng(path, width, height, colour, colour);
}
