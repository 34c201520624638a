// Small marks: the column arrow, the scroll list's arrows, the spinner and
// the ring on a winning line's coins.
#include "tools/art/art.h"

#include <algorithm>
#include <cmath>

// A triangle with rounded corners: the polygon shrunk by the corner radius,
// then grown back by it.
static float sdRoundTriangle(Vec2 p, const Vec2* v, float cornerRadius) {
    Vec2 centre = (v[0] + v[1] + v[2]) * (1.0f / 3.0f);
    Vec2 inner[3];
    for (int i = 0; i < 3; ++i) {
        // Moving a vertex toward the centroid by twice the radius keeps the
        // rounded triangle close to the outline asked for.
        Vec2 toCentre = normalised(centre - v[i]);
        inner[i] = v[i] + toCentre * (2.0f * cornerRadius);
    }
    return sdPolygon(p, inner, 3) - cornerRadius;
}

Image paintArrow(int size) {
    Image image = makeImage(size, size);
    const Vec2 tri[3] = {{0.20f, 0.30f}, {0.80f, 0.30f}, {0.50f, 0.76f}};
    Field shape = [tri](Vec2 p) { return sdRoundTriangle(p, tri, 0.05f); };
    float soft = artSoftness(size);

    // A dark halo keeps the gold readable over anything behind it.
    fillShape(
        image, [shape](Vec2 p) { return shape(p) - 0.035f; },
        [](Vec2) {
            return Rgba{0.05f, 0.04f, 0.02f, 0.55f};
        },
        soft * 2);
    fillShape(
        image, shape,
        [shape](Vec2 p) {
            Rgba c = mixColour(hexColour(0xfbe7a6), hexColour(0xc08f22), (p.y - 0.30f) / 0.46f);
            float inside = -shape(p);
            if (inside < 0.06f) {
                float lit = dot(fieldNormal(shape, p), LightDir);
                c = shadeColour(c, lit * 0.30f * (1 - smoothstep(0.0f, 0.06f, inside)));
            }
            return c;
        },
        soft);
    return image;
}

Image paintTick(int size, bool up) {
    Image image = makeImage(size, size);
    // Large in its square: the arrow box is small, 15 to 40 pixels across.
    float tipY = up ? 0.28f : 0.72f;
    float baseY = up ? 0.66f : 0.34f;
    const Vec2 tri[3] = {{0.17f, baseY}, {0.83f, baseY}, {0.5f, tipY}};
    fillShape(
        image, [tri](Vec2 p) { return sdRoundTriangle(p, tri, 0.04f); }, [](Vec2) { return hexColour(0xe6e6e6); },
        std::max(1.0f, size / 40.0f));
    return image;
}

// Ten dots on a ring, the leading one biggest and brightest and the trail
// shrinking and fading behind it; it turns clockwise, so the trail lies
// counter-clockwise of the head.
Image paintSpinner(int size) {
    Image image = makeImage(size, size);
    const int dots = 10;
    const float pi = 3.14159265f;
    float soft = artSoftness(size);
    for (int i = dots - 1; i >= 0; --i) {
        float angle = -pi / 2 - i * (2 * pi / dots);
        Vec2 at = {0.5f + 0.37f * std::cos(angle), 0.5f + 0.37f * std::sin(angle)};
        float fade = static_cast<float>(i) / (dots - 1);
        float radius = 0.105f * (1 - 0.6f * fade);
        Rgba colour = mixColour(hexColour(0xfffaea), Gold, std::sqrt(fade));
        colour.a = 1 - 0.88f * std::sqrt(fade);
        fillShape(
            image, [at, radius](Vec2 p) { return sdCircle(p, at, radius); }, [colour](Vec2) { return colour; }, soft);
    }
    return image;
}

// A gold band, rounded across its width like a wire ring, lit from the top
// left and a little from the front, on a dark halo that keeps it apart from
// the coin's face and rim whatever their colour.
Image paintWinRing(int size) {
    Image image = makeImage(size, size);
    const Vec2 centre = {0.5f, 0.5f};
    Field band = [centre](Vec2 p) { return std::fabs(length(p - centre) - RingRadius) - RingHalfWidth; };
    float soft = artSoftness(size);

    fillShape(
        image, [band](Vec2 p) { return band(p) - 0.018f; },
        [](Vec2) {
            return Rgba{0.06f, 0.04f, 0.01f, 0.6f};
        },
        soft * 2);
    // The light: from the top left, raised well above the board.
    const float lightX = LightDir.x * 0.6f, lightY = LightDir.y * 0.6f, lightZ = 0.8f;
    fillShape(
        image, band,
        [=](Vec2 p) {
            Vec2 offset = p - centre;
            float r = length(offset);
            Vec2 radial = normalised(offset);
            // Across the band: -1 at its inner edge, 1 at its outer one.
            float across = std::clamp((r - RingRadius) / RingHalfWidth, -1.0f, 1.0f);
            float up = std::sqrt(1 - across * across);
            float lit = radial.x * across * lightX + radial.y * across * lightY + up * lightZ;
            Rgba c = shadeColour(Gold, 0.9f * (lit - 0.75f));
            // A glint where the band faces the light most.
            c = mixColour(c, hexColour(0xfff6d8), 0.7f * smoothstep(0.9f, 1.0f, lit));
            return c;
        },
        soft);
    return image;
}
