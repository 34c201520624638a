// The board frame: squares with a round hole, side posts and corner brackets.
#include "tools/art/art.h"

#include <algorithm>
#include <cmath>

float artSoftness(int size) { return size / 80.0f; }

static const Vec2 Centre = {0.5f, 0.5f};

Image paintSquare(int size) {
    Image image = makeImage(size, size);
    float soft = artSoftness(size);
    Field hole = [](Vec2 p) { return sdCircle(p, Centre, HoleRadius); };

    // Inside the hole the rim casts a shadow onto whatever lies behind: all
    // around a little, and more under the upper left edge, away from the light.
    fillShape(
        image, hole,
        [](Vec2 p) {
            float r = length(p - Centre);
            float ring = 0.30f * smoothstep(HoleRadius - 0.07f, HoleRadius, r);
            float cast = length(p - (Centre + Vec2{0.045f, 0.045f})) - HoleRadius;
            float a = std::fmax(ring, 0.55f * smoothstep(-0.06f, 0.02f, cast));
            return Rgba{0.0f, 0.0f, 0.02f, a};
        },
        soft);

    // The face, with a countersunk bevel into the hole: its lower right wall
    // faces the light.
    const float bevel = 0.07f;
    fillShape(
        image, [](Vec2 p) { return -sdCircle(p, Centre, HoleRadius); },
        [bevel](Vec2 p) {
            float r = length(p - Centre);
            float t = (r - HoleRadius) / bevel;
            Rgba c = BoardFace;
            if (t < 1) {
                float lit = dot(normalised(Centre - p), LightDir);
                c = shadeColour(c, lit * 0.38f * (1 - smoothstep(0.0f, 1.0f, t)));
            }
            return c;
        },
        soft);
    return image;
}

// Mirrors a point into the left/top orientation that the frame pieces are
// designed in.
static Vec2 canonical(Vec2 p, bool right, bool bottom) { return {right ? 1 - p.x : p.x, bottom ? 1 - p.y : p.y}; }

// The side post covers the half of the piece next to the squares and is
// shaded as a rounded column lit from the left.
static const float PostEdge = 0.5f;

Image paintSide(int size, bool right) {
    Image image = makeImage(size, size);
    Field post = [right](Vec2 p) { return PostEdge - canonical(p, right, false).x; };
    fillShape(
        image, post,
        [right](Vec2 p) {
            // Across the column: -1 at its left edge, +1 at its right edge.
            float middle = right ? 0.25f : 0.75f;
            float across = std::clamp((p.x - middle) / 0.25f, -1.0f, 1.0f);
            float lit = -across * 0.20f + 0.06f;
            // The edges round off more steeply.
            lit += -0.14f * std::pow(std::fabs(across), 6.0f) * (across > 0 ? 1.0f : -1.0f);
            return shadeColour(BoardFace, lit);
        },
        artSoftness(size));
    return image;
}

// A corner is a gold cap (at the top) or foot (at the bottom) behind the
// post, with the side piece drawn over it. The corner lies on the same spot
// and depth as a side piece, and either may be drawn last, so the corner must
// contain the side exactly: then both orders give the same picture.
Image paintCorner(int size, bool right, bool bottom) {
    Image image = makeImage(size, size);
    float soft = artSoftness(size);
    // A slab across the end of the post with a concave flare into it, like
    // a column's capital or base; the foot is the heavier of the two.
    float reach = bottom ? 0.05f : 0.10f;
    float thick = bottom ? 0.26f : 0.20f;
    float flare = bottom ? 0.22f : 0.16f;
    float depth = thick + flare;
    Field block = [=](Vec2 p) {
        Vec2 q = canonical(p, right, bottom);
        // Both parts run on under the post and past the piece's edge, where
        // they are hidden.
        float slab = sdRoundBox(q, {(reach + 0.62f) * 0.5f, (thick - 0.5f) * 0.5f},
                                {(0.62f - reach) * 0.5f, (thick + 0.5f) * 0.5f}, 0.05f);
        float corner = sdRoundBox(q, {0.56f - flare * 0.5f, thick - 0.1f + flare * 0.5f},
                                  {0.06f + flare * 0.5f, 0.1f + flare * 0.5f}, 0.0f);
        float hollow = sdCircle(q, {PostEdge - flare, thick + flare}, flare);
        return sdUnion(slab, sdSubtract(corner, hollow));
    };
    fillShape(
        image, block,
        [=](Vec2 p) {
            float fromEdge = (bottom ? 1 - p.y : p.y) / depth;
            Rgba c = mixColour(hexColour(0xf6dc8c), hexColour(0xba8b28), bottom ? 1 - fromEdge : fromEdge);
            float inside = -block(p);
            const float bevel = 0.06f;
            if (inside < bevel) {
                float lit = dot(fieldNormal(block, p), LightDir);
                c = shadeColour(c, lit * 0.40f * (1 - smoothstep(0.0f, bevel, inside)));
            }
            return c;
        },
        soft);
    // Under the side's anti-aliased edge the bracket takes the side's own
    // colour: a half-covered edge pixel then looks the same drawn once over
    // the bracket or twice over itself.
    Image side = paintSide(size, right);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        const Rgba& over = side.pixels[i];
        Rgba& under = image.pixels[i];
        if (over.a > 0 && under.a > 0)
            under = {over.r / over.a * under.a, over.g / over.a * under.a, over.b / over.a * under.a, under.a};
    }
    drawOver(image, side);
    return image;
}
