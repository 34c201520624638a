// The game's icon: a corner of the board in its gold frame, with the
// splash's red and blue coins in three of its four holes.
#include "tools/art/art.h"

#include <algorithm>
#include <cmath>

namespace {
struct Hole {
    Vec2 centre;
    bool filled;    // a coin shows through it
    CoinKind kind;  // of that coin
};
}  // namespace

// Two rows of two holes; the top left one is still empty.
static const Hole Holes[4] = {
    {{0.30f, 0.30f}, false, CoinRed},
    {{0.70f, 0.30f}, true, CoinRed},
    {{0.30f, 0.70f}, true, CoinRed},
    {{0.70f, 0.70f}, true, CoinBlue},
};
// As on the board, a coin is larger than its hole so that the face hides its edge.
static const float IconHoleRadius = 0.14f;
static const float IconCoinRadius = IconHoleRadius * CoinRadius / HoleRadius;

Image paintIcon(int size) {
    Image image = makeImage(size, size);
    // Shown at its own size, not shrunk: edges are ramped over one pixel.
    const float soft = 1.0f;
    const float margin = 0.03f, corner = 0.18f;
    // The rim stays at least a pixel wide in the smallest icons.
    const float rim = std::max(0.05f, 1.2f / size);
    const Vec2 middle = {0.5f, 0.5f};
    Field outer = [=](Vec2 p) { return sdRoundBox(p, middle, {0.5f - margin, 0.5f - margin}, corner); };
    fillShape(
        image, outer, [](Vec2 p) { return mixColour(hexColour(0xf6dc8c), hexColour(0xba8b28), p.y); }, soft);

    // Behind the face: the dark of an empty hole, and the coins.
    for (const Hole& hole : Holes) {
        if (hole.filled) {
            drawCoin(image, hole.centre, IconCoinRadius, hole.kind, soft);
            continue;
        }
        Field back = [&](Vec2 p) { return sdCircle(p, hole.centre, IconCoinRadius); };
        fillShape(
            image, back, [](Vec2) { return hexColour(0x0b0f18); }, soft);
    }

    // The face, with a countersunk bevel into each hole whose lower right
    // wall faces the light, as on the board's squares.
    const Vec2 faceHalf = {0.5f - margin - rim, 0.5f - margin - rim};
    Field face = [=](Vec2 p) {
        float d = sdRoundBox(p, middle, faceHalf, corner - rim);
        for (const Hole& hole : Holes) d = sdSubtract(d, sdCircle(p, hole.centre, IconHoleRadius));
        return d;
    };
    const float bevel = 0.05f;
    fillShape(
        image, face,
        [=](Vec2 p) {
            const Hole* nearest = &Holes[0];
            for (const Hole& hole : Holes)
                if (length(p - hole.centre) < length(p - nearest->centre)) nearest = &hole;
            float t = (length(p - nearest->centre) - IconHoleRadius) / bevel;
            Rgba c = BoardFace;
            if (t < 1) {
                float lit = dot(normalised(nearest->centre - p), LightDir);
                c = shadeColour(c, lit * 0.38f * (1 - smoothstep(0.0f, 1.0f, t)));
            }
            return c;
        },
        soft);
    return image;
}
