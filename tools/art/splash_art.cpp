// The title banner: "ROWDROP" in gold capitals with a dark outline and drop
// shadow, its two O's drawn as a red and a blue coin.
#include "tools/art/art.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// One channel of coverage, the size of the banner.
struct Mask {
    int width = 0, height = 0;
    std::vector<float> values;
    float& at(int x, int y) { return values[static_cast<size_t>(y) * width + x]; }
    float get(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return 0;
        return values[static_cast<size_t>(y) * width + x];
    }
};

struct TitleLayout {
    Mask letters;
    Vec2 coinCentres[2];
    float coinRadius;   // image units
    float left, right;  // extent of the title, image units
};

}  // namespace

static Mask makeMask(int width, int height) {
    Mask m;
    m.width = width;
    m.height = height;
    m.values.assign(static_cast<size_t>(width) * height, 0.0f);
    return m;
}

// Adds the rendered text's alpha to the mask with its top left at (left, top).
static bool stampText(Mask& mask, TTF_Font* font, const char* text, int left, int top) {
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, text, SDL_Color{255, 255, 255, 255});
    if (!rendered) return false;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    if (!rgba) return false;
    for (int y = 0; y < rgba->h; ++y) {
        const Uint8* row = static_cast<const Uint8*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x) {
            int mx = left + x, my = top + y;
            if (mx < 0 || my < 0 || mx >= mask.width || my >= mask.height) continue;
            mask.at(mx, my) = std::min(1.0f, mask.at(mx, my) + row[x * 4 + 3] / 255.0f);
        }
    }
    SDL_FreeSurface(rgba);
    return true;
}

// Grows the covered area by a disc of `radius` pixels (greyscale dilation).
static Mask dilated(const Mask& mask, int radius) {
    Mask out = makeMask(mask.width, mask.height);
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x) {
            float best = 0;
            for (int dy = -radius; dy <= radius && best < 1; ++dy)
                for (int dx = -radius; dx <= radius; ++dx) {
                    // Sub-pixel falloff at the disc's rim keeps the outline smooth.
                    float reach = clamp01(radius + 0.5f - std::sqrt(static_cast<float>(dx * dx + dy * dy)));
                    if (reach > 0) best = std::max(best, mask.get(x + dx, y + dy) * reach);
                }
            out.at(x, y) = best;
        }
    return out;
}

static void paintMask(Image& image, const Mask& mask, int shiftX, int shiftY, const Paint& paint) {
    fillPaint(image, [&](Vec2 p) {
        int x = static_cast<int>(p.x * image.height) - shiftX;
        int y = static_cast<int>(p.y * image.height) - shiftY;
        Rgba c = paint(p);
        c.a *= mask.get(x, y);
        return c;
    });
}

// Places the letters one by one with extra tracking; an O leaves room for a
// coin as wide as the letter, centred on the capitals' middle line.
static bool layOutTitle(TTF_Font* font, int width, int height, TitleLayout* layout) {
    const char* title = "ROWDROP";
    int minX, maxX, minY, capHeight;
    if (TTF_GlyphMetrics32(font, 'R', &minX, &maxX, &minY, &capHeight, nullptr) != 0) return false;
    int tracking = capHeight / 5;
    int advances[8] = {};
    int total = 0;
    for (int i = 0; title[i]; ++i) {
        int maxY;
        if (TTF_GlyphMetrics32(font, static_cast<Uint32>(title[i]), &minX, &maxX, &minY, &maxY, &advances[i]) != 0)
            return false;
        total += advances[i] + (title[i + 1] ? tracking : 0);
    }
    int x = (width - total) / 2;
    layout->left = static_cast<float>(x) / height;
    layout->right = static_cast<float>(x + total) / height;
    int baseline = (height + capHeight) / 2;
    int top = baseline - TTF_FontAscent(font);
    layout->letters = makeMask(width, height);
    layout->coinRadius = capHeight * 0.56f / height;
    int coin = 0;
    for (int i = 0; title[i]; ++i) {
        if (title[i] == 'O') {
            layout->coinCentres[coin++] = {(x + advances[i] * 0.5f) / height, (baseline - capHeight * 0.5f) / height};
        } else {
            char letter[2] = {title[i], 0};
            if (!stampText(layout->letters, font, letter, x, top)) return false;
        }
        x += advances[i] + tracking;
    }
    return true;
}

// Opens the font at the size whose capitals fill `capFraction` of the height.
static TTF_Font* openTitleFont(const char* fontPath, int height, float capFraction) {
    const int probeSize = 100;
    TTF_Font* probe = TTF_OpenFont(fontPath, probeSize);
    if (!probe) return nullptr;
    int minX, maxX, minY, capHeight = 0;
    TTF_GlyphMetrics32(probe, 'R', &minX, &maxX, &minY, &capHeight, nullptr);
    TTF_CloseFont(probe);
    if (capHeight <= 0) return nullptr;
    int size = static_cast<int>(std::lround(probeSize * capFraction * height / capHeight));
    return TTF_OpenFont(fontPath, size);
}

// Capitals fill this much of the banner's height.
static const float CapFraction = 0.64f;

// A rule on each side of the title: a long wedge tapering outward, with a
// diamond at its inner end.
static float sdOrnaments(Vec2 p, const TitleLayout& layout, float width) {
    float gap = 0.22f, diamond = 0.075f, thick = 0.028f;
    float best = 1e9f;
    for (int side = 0; side < 2; ++side) {
        float inner = side == 0 ? layout.left - gap : layout.right + gap;
        float outer = side == 0 ? 0.35f : width - 0.35f;
        float towardTitle = side == 0 ? 1.0f : -1.0f;
        Vec2 tip = {inner, 0.5f};
        const Vec2 rhomb[4] = {
            {tip.x - diamond, 0.5f}, {tip.x, 0.5f - diamond}, {tip.x + diamond, 0.5f}, {tip.x, 0.5f + diamond}};
        float wedgeStart = inner - towardTitle * diamond * 1.6f;
        const Vec2 wedge[3] = {{wedgeStart, 0.5f - thick}, {wedgeStart, 0.5f + thick}, {outer, 0.5f}};
        best = std::min({best, sdPolygon(p, rhomb, 4), sdPolygon(p, wedge, 3)});
    }
    return best;
}

bool paintSplash(int height, const char* fontPath, Image* out) {
    const int width = height * 9;
    if (TTF_Init() != 0) {
        std::fprintf(stderr, "rowdrop-art: cannot start SDL_ttf: %s\n", TTF_GetError());
        return false;
    }
    TTF_Font* font = openTitleFont(fontPath, height, CapFraction);
    TitleLayout layout;
    bool laidOut = font && layOutTitle(font, width, height, &layout);
    if (!laidOut) std::fprintf(stderr, "rowdrop-art: cannot letter the title with %s: %s\n", fontPath, TTF_GetError());
    if (font) TTF_CloseFont(font);
    TTF_Quit();
    if (!laidOut) return false;

    // Gold: letters and ornaments. Everything that gets an outline and a
    // shadow: the gold and the coins.
    Mask gold = layout.letters;
    Mask solid;
    float soft = artSoftness(height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            Vec2 p = {(x + 0.5f) / height, (y + 0.5f) / height};
            float ornament = edgeCoverage(sdOrnaments(p, layout, static_cast<float>(width) / height) * height, soft);
            gold.at(x, y) = std::max(gold.at(x, y), ornament);
        }
    solid = gold;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            Vec2 p = {(x + 0.5f) / height, (y + 0.5f) / height};
            for (const Vec2& c : layout.coinCentres) {
                float d = sdCircle(p, c, layout.coinRadius) * height;
                solid.at(x, y) = std::max(solid.at(x, y), edgeCoverage(d, soft));
            }
        }
    int outlineRadius = std::max(2, height / 26);
    Mask outline = dilated(solid, outlineRadius);

    Image image = makeImage(width, height);
    Image shadow = makeImage(width, height);
    int shadowShift = std::max(2, height / 32);
    paintMask(shadow, outline, shadowShift, shadowShift, [](Vec2) { return Rgba{0, 0, 0, 0.75f}; });
    boxBlur(shadow, std::max(1, height / 48));
    drawOver(image, shadow);
    paintMask(image, outline, 0, 0, [](Vec2) { return hexColour(0x2a1a05); });

    float capTop = 0.5f - CapFraction / 2, capBottom = 0.5f + CapFraction / 2;
    paintMask(image, gold, 0, 0, [=](Vec2 p) {
        float t = (p.y - capTop) / (capBottom - capTop);
        Rgba c = mixColour(hexColour(0xfff3c4), hexColour(0xf0c445), t / 0.5f);
        if (t > 0.5f) c = mixColour(hexColour(0xf0c445), hexColour(0xa8741a), (t - 0.5f) / 0.5f);
        return c;
    });
    for (int i = 0; i < 2; ++i)
        drawCoin(image, layout.coinCentres[i], layout.coinRadius, i == 0 ? CoinRed : CoinBlue, soft);
    *out = image;
    return true;
}
