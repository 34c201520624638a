/*
 * Turns distance functions and paints into pixels. fillShape samples a field at each pixel's
 * centre, scales the distance to pixels, makes a coverage of it, and blendPixel lays the paint's
 * colour down with that weight. Paints return straight colours while an Image holds premultiplied
 * ones, so blendPixel multiplies alpha in and pixelColour divides it out again; drawOver and
 * boxBlur work on the premultiplied values as they are. savePng ends the path: bledColours gives
 * straight colours, which are rounded to bytes and written through SDL.
 */
#include "tools/art/raster.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

float length(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }
float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }

// A zero vector comes back as zero instead of dividing by a zero length.
Vec2 normalised(Vec2 v) {
    float l = length(v);
    return l > 0 ? v * (1.0f / l) : Vec2{0, 0};
}

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// The edges must differ, since their difference is the divisor. With edge0 above edge1 the ramp
// falls instead of rising. Between 0 and 1, v = 0.25 gives 0.0625 * 2.5 = 0.15625.
float smoothstep(float edge0, float edge1, float v) {
    float t = clamp01((v - edge0) / (edge1 - edge0));
    return t * t * (3 - 2 * t);
}

Rgba hexColour(unsigned rgb, float alpha) {
    return {((rgb >> 16) & 0xff) / 255.0f, ((rgb >> 8) & 0xff) / 255.0f, (rgb & 0xff) / 255.0f, alpha};
}

// Red sits in the lowest byte, the reverse of hexColour's order: 0xff0000ff is opaque red here.
Rgba wordColour(uint32_t word) {
    return {(word & 0xff) / 255.0f, ((word >> 8) & 0xff) / 255.0f, ((word >> 16) & 0xff) / 255.0f,
            ((word >> 24) & 0xff) / 255.0f};
}

Rgba mixColour(Rgba a, Rgba b, float t) {
    t = clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Both targets carry c's own alpha, so mixing changes the colour alone. An amount of -0.5 halves
// each channel; amounts past 1 or -1 are clamped by mixColour.
Rgba shadeColour(Rgba c, float amount) {
    Rgba target = amount > 0 ? Rgba{1, 1, 1, c.a} : Rgba{0, 0, 0, c.a};
    return mixColour(c, target, std::fabs(amount));
}

Rgba withAlpha(Rgba c, float alpha) { return {c.r, c.g, c.b, alpha}; }

Image makeImage(int width, int height) {
    Image image;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<size_t>(width) * height, Rgba{0, 0, 0, 0});
    return image;
}

// x and y must lie inside the image, as nothing checks them here.
Rgba pixelColour(const Image& image, int x, int y) {
    Rgba p = image.pixels[static_cast<size_t>(y) * image.width + x];
    if (p.a <= 0) return {0, 0, 0, 0};
    return {p.r / p.a, p.g / p.a, p.b / p.a, p.a};
}

// With softPx 2, distances of -1, 0 and 1 pixel give 1, 0.5 and 0. A width of zero or less gives a
// hard edge and avoids the division.
float edgeCoverage(float distancePx, float softPx) {
    if (softPx <= 0) return distancePx <= 0 ? 1.0f : 0.0f;
    return clamp01(0.5f - distancePx / softPx);
}

// src is straight and dst premultiplied, so src is multiplied by its weight here and dst is merely
// scaled by what remains. Red at alpha 0.5 over an empty pixel leaves r and a at 0.5; a second
// coat brings both to 0.75.
static void blendPixel(Rgba& dst, Rgba src, float coverage) {
    float a = clamp01(src.a * coverage);
    if (a <= 0) return;
    float keep = 1 - a;
    dst.r = clamp01(src.r) * a + dst.r * keep;
    dst.g = clamp01(src.g) * a + dst.g * keep;
    dst.b = clamp01(src.b) * a + dst.b * keep;
    dst.a = a + dst.a * keep;
}

// x is divided by the height too, which keeps units square: in a 900 by 100 image, pixel (450, 50)
// lies at (4.505, 0.505).
static Vec2 samplePoint(const Image& image, int x, int y) {
    float unit = static_cast<float>(image.height);
    return {(x + 0.5f) / unit, (y + 0.5f) / unit};
}

void fillShape(Image& image, const Field& shape, const Paint& paint, float softPx) {
    float unit = static_cast<float>(image.height);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            Vec2 p = samplePoint(image, x, y);
            float c = edgeCoverage(shape(p) * unit, softPx);
            // The paint is called just where the shape has coverage, so a costly paint costs
            // nothing outside it.
            if (c > 0) blendPixel(image.pixels[static_cast<size_t>(y) * image.width + x], paint(p), c);
        }
}

void fillPaint(Image& image, const Paint& paint) {
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            blendPixel(image.pixels[static_cast<size_t>(y) * image.width + x], paint(samplePoint(image, x, y)), 1);
}

// top is already premultiplied, so its channels are added without another multiplication by alpha.
// The loop ends with the shorter pixel array.
void drawOver(Image& bottom, const Image& top) {
    for (size_t i = 0; i < bottom.pixels.size() && i < top.pixels.size(); ++i) {
        const Rgba& s = top.pixels[i];
        Rgba& d = bottom.pixels[i];
        float keep = 1 - s.a;
        d = {s.r + d.r * keep, s.g + d.g * keep, s.b + d.b * keep, s.a + d.a * keep};
    }
}

Image flippedImage(const Image& image, bool horizontally, bool vertically) {
    Image out = makeImage(image.width, image.height);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            int sx = horizontally ? image.width - 1 - x : x;
            int sy = vertically ? image.height - 1 - y : y;
            out.pixels[static_cast<size_t>(y) * image.width + x] =
                image.pixels[static_cast<size_t>(sy) * image.width + sx];
        }
    return out;
}

// One pass of a box blur along rows (step 1) or columns (step width), with
// the edge pixels repeated beyond the border.
static void blurPass(Image& image, int radius, bool alongRows) {
    int lines = alongRows ? image.height : image.width;
    int count = alongRows ? image.width : image.height;
    // Averages collect here and are copied back once the line is done; written straight into the
    // image, they would feed into the sums of the pixels after them.
    std::vector<Rgba> line(count);
    for (int l = 0; l < lines; ++l) {
        auto at = [&](int i) -> Rgba& {
            return alongRows ? image.pixels[static_cast<size_t>(l) * image.width + i]
                             : image.pixels[static_cast<size_t>(i) * image.width + l];
        };
        for (int i = 0; i < count; ++i) {
            Rgba sum{0, 0, 0, 0};
            for (int k = -radius; k <= radius; ++k) {
                // At i = 0 with radius 2 the indices read are 0, 0, 0, 1, 2, so the divisor is 2 *
                // radius + 1 at the border as well.
                const Rgba& s = at(std::clamp(i + k, 0, count - 1));
                sum = {sum.r + s.r, sum.g + s.g, sum.b + s.b, sum.a + s.a};
            }
            float n = 2.0f * radius + 1;
            line[i] = {sum.r / n, sum.g / n, sum.b / n, sum.a / n};
        }
        for (int i = 0; i < count; ++i) at(i) = line[i];
    }
}

// Two passes read 2 * (2r+1) samples a pixel instead of (2r+1) squared: 10 instead of 25 for
// radius 2. Averaging premultiplied values keeps transparent neighbours from tinting the result.
void boxBlur(Image& image, int radius) {
    if (radius <= 0) return;
    blurPass(image, radius, true);
    blurPass(image, radius, false);
}

float sdCircle(Vec2 p, Vec2 centre, float radius) { return length(p - centre) - radius; }

// Folds p into one quadrant and measures to a box shrunk by radius, then takes radius off. At the
// centre of a box with half size (2, 1) and radius 0.5, q is (-1.5, -0.5) and the result -0.5 -
// 0.5 = -1, the distance to the nearer side.
float sdRoundBox(Vec2 p, Vec2 centre, Vec2 halfSize, float radius) {
    Vec2 q{std::fabs(p.x - centre.x) - halfSize.x + radius, std::fabs(p.y - centre.y) - halfSize.y + radius};
    Vec2 outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
    return length(outside) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

// Needs at least one vertex, and neighbouring vertices must differ because dot(e, e) is a divisor.
// Distances stay squared until the end, which saves a root for each edge.
float sdPolygon(Vec2 p, const Vec2* v, int count) {
    float best = dot(p - v[0], p - v[0]);
    bool inside = false;
    for (int i = 0, j = count - 1; i < count; j = i, ++i) {
        Vec2 e = v[j] - v[i];
        Vec2 w = p - v[i];
        float t = std::clamp(dot(w, e) / dot(e, e), 0.0f, 1.0f);
        Vec2 b = w - e * t;
        best = std::min(best, dot(b, b));
        // Crossing count of a ray toward +x decides inside or outside.
        if ((v[i].y > p.y) != (v[j].y > p.y) && p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x)
            inside = !inside;
    }
    float d = std::sqrt(best);
    return inside ? -d : d;
}

float sdUnion(float a, float b) { return std::min(a, b); }
float sdIntersect(float a, float b) { return std::max(a, b); }
// Negating cut swaps its inside and outside: a point at -3 in the shape and -1 in the cut gives
// max(-3, 1) = 1, outside.
float sdSubtract(float from, float cut) { return std::max(from, -cut); }

Vec2 fieldNormal(const Field& shape, Vec2 p) {
    const float h = 1e-3f;
    // The differences are not divided by 2h, since normalised drops the scale anyway. Where the
    // field is flat the result is the zero vector.
    return normalised({shape({p.x + h, p.y}) - shape({p.x - h, p.y}), shape({p.x, p.y + h}) - shape({p.x, p.y - h})});
}

static Uint8 toByte(float v) { return static_cast<Uint8>(std::lround(clamp01(v) * 255.0f)); }

// Straight colours of the image in which fully transparent pixels take the
// colour of their nearest visible neighbours. The game's textures are sampled
// with linear filtering and straight alpha: a transparent neighbour with a
// black colour would darken every anti-aliased edge into a dark fringe.
static std::vector<Rgba> bledColours(const Image& image) {
    int w = image.width, h = image.height;
    std::vector<Rgba> colours(image.pixels.size());
    std::vector<char> known(image.pixels.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            size_t i = static_cast<size_t>(y) * w + x;
            colours[i] = pixelColour(image, x, y);
            // Judged by the byte that will be saved, so an alpha too faint to survive rounding
            // counts as transparent and gets a neighbour's colour.
            known[i] = toByte(colours[i].a) > 0;
        }
    const int passes = 16;
    for (int pass = 0; pass < passes; ++pass) {
        // Pixels filled in this pass become sources in the next one. Marking them in known at once
        // would make the spread depend on the scan order; this way colour grows by one pixel a
        // pass, at most 16 in all.
        std::vector<char> nowKnown = known;
        bool changed = false;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                size_t i = static_cast<size_t>(y) * w + x;
                if (known[i]) continue;
                Rgba sum{0, 0, 0, 0};
                float n = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                        size_t j = static_cast<size_t>(ny) * w + nx;
                        if (!known[j]) continue;
                        sum = {sum.r + colours[j].r, sum.g + colours[j].g, sum.b + colours[j].b, 0};
                        n += 1;
                    }
                if (n > 0) {
                    colours[i] = {sum.r / n, sum.g / n, sum.b / n, 0};
                    nowKnown[i] = 1;
                    changed = true;
                }
            }
        known.swap(nowKnown);
        if (!changed) break;
    }
    return colours;
}

bool savePng(const Image& image, const char* path) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, image.width, image.height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        std::fprintf(stderr, "rowdrop-art: cannot make a surface for %s: %s\n", path, SDL_GetError());
        return false;
    }
    std::vector<Rgba> colours = bledColours(image);
    for (int y = 0; y < image.height; ++y) {
        // Rows are stepped by pitch, which may be larger than width * 4.
        Uint8* row = static_cast<Uint8*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch;
        for (int x = 0; x < image.width; ++x) {
            const Rgba& c = colours[static_cast<size_t>(y) * image.width + x];
            row[x * 4 + 0] = toByte(c.r);
            row[x * 4 + 1] = toByte(c.g);
            row[x * 4 + 2] = toByte(c.b);
            row[x * 4 + 3] = toByte(c.a);
        }
    }
    bool ok = IMG_SavePNG(surface, path) == 0;
    if (!ok) std::fprintf(stderr, "rowdrop-art: cannot write %s: %s\n", path, SDL_GetError());
    SDL_FreeSurface(surface);
    return ok;
}
