// rowdrop-art-preview RUN_DIR OUTPUT_DIR
//
// Composes the screens that show our pictures the way the engine draws them
// (keep-aspect squeeze, a texture fitted into its box keeping its aspect,
// nearest magnification and linear minification without mipmaps, alpha
// blending, one-pixel outlines) into PNG files, at 1280 x 720 and 720 x 1280,
// so the art can be judged without running the game. Not part of the build.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

struct Texture {
    SDL_Surface* pixels = nullptr;  // RGBA32
    double aspect = 1;
};

struct Frame {
    int width, height;
    std::vector<float> rgb;  // opaque frame, starts black
};

struct Quad {
    const Texture* texture = nullptr;
    double x = 0, y = 0, w = 0, h = 0;
    bool keepAspect = false;
    unsigned fill = 0, border = 0, mask = 0xffffffff;  // colour words 0xAABBGGRR
    double angle = 0;                                  // degrees clockwise about the centre
};

std::string runDir;
std::map<std::string, Texture> textures;
TTF_Font* labelFont = nullptr;

const Texture* image(const std::string& name) {
    auto found = textures.find(name);
    if (found != textures.end()) return &found->second;
    SDL_Surface* loaded = IMG_Load((runDir + "/" + name).c_str());
    if (!loaded) {
        std::fprintf(stderr, "preview: cannot load %s: %s\n", name.c_str(), IMG_GetError());
        return nullptr;
    }
    Texture t;
    t.pixels = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    t.aspect = static_cast<double>(loaded->w) / loaded->h;
    SDL_FreeSurface(loaded);
    return &(textures[name] = t);
}

const Texture* text(const std::string& label, SDL_Color colour = {255, 255, 255, 255}) {
    std::string key = "text:" + label + std::to_string(colour.r) + std::to_string(colour.g);
    auto found = textures.find(key);
    if (found != textures.end()) return &found->second;
    SDL_Surface* rendered = TTF_RenderText_Blended(labelFont, label.c_str(), colour);
    if (!rendered) return nullptr;
    Texture t;
    t.pixels = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    t.aspect = static_cast<double>(rendered->w) / rendered->h;
    SDL_FreeSurface(rendered);
    return &(textures[key] = t);
}

struct Rect {
    double x, y, w, h;
};

Rect keepAspect(Rect r, double windowAspect) {
    if (windowAspect > 1) return {(r.x - 0.5) / windowAspect + 0.5, r.y, r.w / windowAspect, r.h};
    return {r.x, (r.y - 0.5) * windowAspect + 0.5, r.w, r.h * windowAspect};
}

Rect textureRect(const Quad& q, double windowAspect) {
    Rect r{q.x, q.y, q.w, q.h};
    double fit = (r.w / r.h) / q.texture->aspect;
    if (!q.keepAspect) fit *= windowAspect;
    if (fit > 1) {
        double w = r.w / fit;
        r.x += (r.w - w) * 0.5;
        r.w = w;
    } else {
        double h = r.h * fit;
        r.y += (r.h - h) * 0.5;
        r.h = h;
    }
    return q.keepAspect ? keepAspect(r, windowAspect) : r;
}

void blend(Frame& f, int x, int y, const float* rgba) {
    if (x < 0 || y < 0 || x >= f.width || y >= f.height || rgba[3] <= 0) return;
    float* d = &f.rgb[(static_cast<size_t>(y) * f.width + x) * 3];
    for (int c = 0; c < 3; ++c) d[c] = rgba[c] * rgba[3] + d[c] * (1 - rgba[3]);
}

void colourOf(unsigned word, float* out) {
    for (int c = 0; c < 4; ++c) out[c] = ((word >> (8 * c)) & 0xff) / 255.0f;
}

// The texel colour the GPU would give at texture coordinates (u, v).
void sample(const Texture& t, double u, double v, bool minifying, float* out) {
    const SDL_Surface* s = t.pixels;
    auto texel = [&](int x, int y, int c) {
        x = std::clamp(x, 0, s->w - 1);
        y = std::clamp(y, 0, s->h - 1);
        return static_cast<const Uint8*>(s->pixels)[static_cast<size_t>(y) * s->pitch + x * 4 + c] / 255.0f;
    };
    double sx = u * s->w - 0.5, sy = v * s->h - 0.5;
    if (!minifying) {
        int x = static_cast<int>(std::floor(u * s->w)), y = static_cast<int>(std::floor(v * s->h));
        for (int c = 0; c < 4; ++c) out[c] = texel(x, y, c);
        return;
    }
    int x0 = static_cast<int>(std::floor(sx)), y0 = static_cast<int>(std::floor(sy));
    float fx = static_cast<float>(sx - x0), fy = static_cast<float>(sy - y0);
    for (int c = 0; c < 4; ++c) {
        float top = texel(x0, y0, c) * (1 - fx) + texel(x0 + 1, y0, c) * fx;
        float bottom = texel(x0, y0 + 1, c) * (1 - fx) + texel(x0 + 1, y0 + 1, c) * fx;
        out[c] = top * (1 - fy) + bottom * fy;
    }
}

// Draws a rectangle (window units) rotated about the quad's box centre,
// either filled with a colour or with the texture, pixel centres inside only.
void drawRect(Frame& f, const Quad& q, Rect r, const Texture* tex, unsigned colour) {
    double aspect = static_cast<double>(f.width) / f.height;
    Rect box{q.x, q.y, q.w, q.h};
    if (q.keepAspect) box = keepAspect(box, aspect);
    double cx = (box.x + box.w * 0.5) * f.width, cy = (box.y + box.h * 0.5) * f.height;
    double a = q.angle * 3.14159265358979 / 180, sn = std::sin(a), cs = std::cos(a);
    double x0 = r.x * f.width, y0 = r.y * f.height, pw = r.w * f.width, ph = r.h * f.height;
    bool minifying = tex && tex->pixels->w > pw;
    float col[4], px[4];
    colourOf(colour, col);
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
            // Undo the clockwise turn to find the point in the unrotated rectangle.
            double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            double ux = dx * cs + dy * sn + cx, uy = -dx * sn + dy * cs + cy;
            double u = (ux - x0) / pw, v = (uy - y0) / ph;
            if (u < 0 || v < 0 || u >= 1 || v >= 1) continue;
            if (!tex) {
                blend(f, x, y, col);
                continue;
            }
            sample(*tex, u, v, minifying, px);
            for (int c = 0; c < 4; ++c) px[c] *= col[c];
            blend(f, x, y, px);
        }
}

void drawOutline(Frame& f, Rect r, unsigned colour) {
    float col[4];
    colourOf(colour, col);
    int left = static_cast<int>(std::floor(r.x * f.width)), right = static_cast<int>(std::floor((r.x + r.w) * f.width));
    int top = static_cast<int>(std::floor(r.y * f.height)),
        bottom = static_cast<int>(std::floor((r.y + r.h) * f.height));
    right = std::min(right, f.width - 1);
    bottom = std::min(bottom, f.height - 1);
    for (int x = left; x <= right; ++x) {
        blend(f, x, top, col);
        blend(f, x, bottom, col);
    }
    for (int y = top + 1; y < bottom; ++y) {
        blend(f, left, y, col);
        blend(f, right, y, col);
    }
}

void draw(Frame& f, const Quad& q) {
    double aspect = static_cast<double>(f.width) / f.height;
    Rect box{q.x, q.y, q.w, q.h};
    if (q.keepAspect) box = keepAspect(box, aspect);
    if (q.fill >> 24) drawRect(f, q, box, nullptr, q.fill);
    if (q.texture && (q.mask >> 24)) drawRect(f, q, textureRect(q, aspect), q.texture, q.mask);
    if (q.border >> 24) drawOutline(f, box, q.border);
}

bool save(const Frame& f, const std::string& path) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, f.width, f.height, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
            for (int c = 0; c < 4; ++c) {
                float v = c == 3 ? 1.0f : f.rgb[(static_cast<size_t>(y) * f.width + x) * 3 + c];
                static_cast<Uint8*>(s->pixels)[static_cast<size_t>(y) * s->pitch + x * 4 + c] =
                    static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
            }
    bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", path.c_str());
    return ok;
}

Quad piece(const char* name, double x, double y) {
    Quad q;
    q.texture = image(name);
    q.x = x;
    q.y = y;
    q.w = q.h = 0.1;
    q.keepAspect = true;
    return q;
}

Quad button(const char* label, double x, double y, double w, double h, bool hovered = false) {
    Quad q;
    q.texture = text(label);
    q.x = x;
    q.y = y;
    q.w = w;
    q.h = h;
    q.border = hovered ? 0xffffffff : 0xffbfbfbf;
    q.fill = hovered ? 0xff00007f : 0;
    return q;
}

// A match in progress: coins behind the frame, the arrows above, one of
// them under the pointer. `cornersFirst` draws the corners before the sides.
Frame boardScene(int width, int height, bool cornersFirst) {
    Frame f{width, height, std::vector<float>(static_cast<size_t>(width) * height * 3, 0.0f)};
    // Column, row from the bottom, blue?
    const int coins[][3] = {{3, 0, 0}, {3, 1, 1}, {2, 0, 1}, {4, 0, 0}, {4, 1, 1}, {4, 2, 0},
                            {5, 0, 1}, {1, 0, 0}, {3, 2, 0}, {0, 0, 1}, {6, 0, 1}, {6, 1, 0}};
    for (const auto& c : coins)
        draw(f, piece(c[2] ? "rd/coin_blue.png" : "rd/coin_red.png", 0.15 + 0.1 * c[0], 0.7 - 0.1 * c[1]));
    // A coin falling in column 2, half way into the top row.
    draw(f, piece("rd/coin_red.png", 0.35, 0.26));
    for (int i = 0; i < 7; ++i) {
        Quad arrow = piece(i == 2 ? "rd/coin_blue.png" : "rd/arrow.png", 0.15 + 0.1 * i, 0.1);
        draw(f, arrow);
    }
    auto corners = [&] {
        draw(f, piece("rd/topleft.png", 0.05, 0.2));
        draw(f, piece("rd/topright.png", 0.85, 0.2));
        draw(f, piece("rd/bottomleft.png", 0.05, 0.7));
        draw(f, piece("rd/bottomright.png", 0.85, 0.7));
    };
    if (cornersFirst) corners();
    for (int j = 0; j < 6; ++j)
        for (int i = 0; i < 7; ++i) {
            Quad square = piece("rd/square.png", 0.15 + 0.1 * i, 0.2 + 0.1 * j);
            square.border = 0xff59c8ee;
            draw(f, square);
        }
    for (int j = 0; j < 6; ++j) {
        draw(f, piece("rd/leftside.png", 0.05, 0.2 + 0.1 * j));
        draw(f, piece("rd/rightside.png", 0.85, 0.2 + 0.1 * j));
    }
    if (!cornersFirst) corners();
    Quad score;
    score.texture = text("Blue: 2 | Red: 3");
    score.x = 0;
    score.y = 0.9;
    score.w = 1;
    score.h = 0.05;
    draw(f, score);
    draw(f, button("Back to Main Menu", 0.01, 0.94, 0.23, 0.05));
    return f;
}

Frame menuScene(int width, int height) {
    Frame f{width, height, std::vector<float>(static_cast<size_t>(width) * height * 3, 0.0f)};
    Quad splash;
    splash.texture = image("rd/splash.png");
    splash.x = 0.3;
    splash.y = 0.22;
    splash.w = 0.4;
    splash.h = 0.08;
    draw(f, splash);
    draw(f, button("Connect to Public Lobby (Online)", 0.2, 0.34, 0.6, 0.08));
    draw(f, button("Local 2-Player Game (Offline)", 0.2, 0.46, 0.6, 0.08, true));
    draw(f, button("Exit", 0.375, 0.76, 0.25, 0.05));
    draw(f, button("Options", 0.375, 0.67, 0.25, 0.05));
    draw(f, button("About", 0.375, 0.58, 0.25, 0.05));
    return f;
}

// The connecting spinner at several angles side by side, the failure cross
// over the last one, and a scroll list's arrows.
Frame spinnerScene(int width, int height) {
    Frame f{width, height, std::vector<float>(static_cast<size_t>(width) * height * 3, 0.0f)};
    const double angles[] = {0, 45, 100, 200, 300};
    for (int i = 0; i < 5; ++i) {
        Quad spinner;
        spinner.texture = image("rd/spinner2.png");
        spinner.x = 0.05 + 0.18 * i;
        spinner.y = 0.45;
        spinner.w = spinner.h = 0.1;
        spinner.angle = angles[i];
        draw(f, spinner);
    }
    Quad cross;
    cross.texture = text("X", {255, 0, 0, 255});
    cross.x = 0.05 + 0.18 * 4;
    cross.y = 0.45;
    cross.w = cross.h = 0.1;
    draw(f, cross);
    Quad label;
    label.texture = text("Connecting to lobby server...");
    label.x = 0;
    label.y = 0.57;
    label.w = 1;
    label.h = 0.06;
    draw(f, label);
    Quad area;
    area.x = 0.25;
    area.y = 0.0625;
    area.w = 0.75;
    area.h = 0.35;
    area.fill = 0x601f1f1f;
    area.border = 0xff7f7f7f;
    draw(f, area);
    Quad up;
    up.texture = image("tick-up.png");
    up.fill = 0xff4f4f4f;
    up.x = 1 - 0.02;
    up.y = 0.0625;
    up.w = 0.02;
    up.h = 0.04;
    draw(f, up);
    Quad track = up;
    track.texture = nullptr;
    track.fill = 0xff7f7f7f;
    track.y = 0.0625 + 0.04;
    track.h = 0.35 - 0.08;
    draw(f, track);
    Quad down = up;
    down.texture = image("tick-down.png");
    down.y = 0.0625 + 0.35 - 0.04;
    draw(f, down);
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: rowdrop-art-preview RUN_DIR OUTPUT_DIR\n");
        return 2;
    }
    runDir = argv[1];
    std::string out = argv[2];
    if (TTF_Init() != 0 || !(labelFont = TTF_OpenFont((runDir + "/seguisym.ttf").c_str(), 64))) {
        std::fprintf(stderr, "preview: no label font: %s\n", TTF_GetError());
        return 1;
    }
    bool ok = true;
    const int sizes[][2] = {{1280, 720}, {720, 1280}, {1920, 1080}};
    for (const auto& s : sizes) {
        std::string tag = std::to_string(s[0]) + "x" + std::to_string(s[1]);
        ok &= save(boardScene(s[0], s[1], false), out + "/board-" + tag + ".png");
        ok &= save(boardScene(s[0], s[1], true), out + "/board-corners-first-" + tag + ".png");
        ok &= save(menuScene(s[0], s[1]), out + "/menu-" + tag + ".png");
        ok &= save(spinnerScene(s[0], s[1]), out + "/lobby-" + tag + ".png");
    }
    for (auto& t : textures) SDL_FreeSurface(t.second.pixels);
    TTF_CloseFont(labelFont);
    TTF_Quit();
    return ok ? 0 : 1;
}
