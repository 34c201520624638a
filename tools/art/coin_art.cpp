// Red and blue coins: a flat face with a groove, a raised rounded rim, and a
// soft highlight toward the light.
#include "tools/art/art.h"

#include <cmath>

namespace {
struct CoinColours {
    Rgba base, dark;
};
}  // namespace

static CoinColours coinColours(CoinKind kind) {
    if (kind == CoinRed) return {hexColour(0xdb2a2f), hexColour(0x6e0c10)};
    return {hexColour(0x2b6be3), hexColour(0x0d2c6e)};
}

static float bump(float v, float centre, float width) {
    float t = (v - centre) / width;
    return std::exp(-t * t);
}

void drawCoin(Image& image, Vec2 centre, float radius, CoinKind kind, float softPx) {
    CoinColours colours = coinColours(kind);
    Field disc = [centre, radius](Vec2 p) { return sdCircle(p, centre, radius); };
    fillShape(
        image, disc,
        [=](Vec2 p) {
            Vec2 offset = (p - centre) * (1.0f / radius);
            float r = length(offset);
            Vec2 radial = normalised(offset);
            float towardLight = dot(radial, LightDir);

            // Face: lit a little more on the side of the light.
            float shade = 0.10f * dot(offset, LightDir);
            // Rim: a rounded ridge, its outer slope facing away from the centre.
            const float rimStart = 0.74f;
            if (r > rimStart) {
                float t = (r - rimStart) / (1 - rimStart);
                float slope = std::cos(t * 3.14159265f);
                shade += 0.30f * slope * towardLight + 0.10f * std::sin(t * 3.14159265f);
            }
            // A groove in the face: its inner wall away from the light is dark,
            // its outer wall lit.
            shade -= 0.22f * bump(r, 0.56f, 0.035f) * (0.6f + 0.4f * towardLight);
            shade += 0.16f * bump(r, 0.62f, 0.035f) * (0.6f - 0.4f * towardLight);

            Rgba c = shadeColour(colours.base, shade);
            // The very edge darkens toward the coin's deep colour.
            c = mixColour(c, colours.dark, 0.8f * smoothstep(0.9f, 1.0f, r));
            // Specular highlight up and to the left.
            float spot = length(offset - Vec2{-0.32f, -0.36f});
            c = mixColour(c, Rgba{1, 1, 1, 1}, 0.38f * (1 - smoothstep(0.0f, 0.34f, spot)));
            return c;
        },
        softPx);
}

Image paintCoin(int size, CoinKind kind) {
    Image image = makeImage(size, size);
    drawCoin(image, {0.5f, 0.5f}, CoinRadius, kind, artSoftness(size));
    return image;
}
