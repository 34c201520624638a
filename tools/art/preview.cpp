// rowdrop-art-preview RUN_DIR OUTPUT_DIR
//
// Composes the screens that show our pictures into PNG files, at 1280 x 720,
// 720 x 1280 and 1920 x 1080, so the art can be judged without running the
// game. The boxes are the engine's Box records, placed and styled by the
// game's look (game/ui/look.h); their rectangles, texture fits and turns come
// from the engine's own geometry (engine/ui/geometry.h), and they are drawn
// back to front by depth, the hovered one in its hover look, as the render
// pass draws them. Only the rasterising is the preview's own: nearest
// magnification and linear minification without mipmaps, alpha blending,
// one-pixel outlines. Not part of the default build.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "engine/ui/box.h"
#include "engine/ui/geometry.h"
#include "engine/ui/texture.h"
#include "game/ui/look_box.h"

namespace {

struct Frame {
    WindowShape shape;
    std::vector<float> rgb;  // opaque frame, starts black
};

// What one picture shows: boxes in the order the game makes them, and the
// one under the pointer (an index into boxes, or -1).
struct Scene {
    std::vector<Box> boxes;
    int hovered = -1;
};

std::string runDir;
// Textures as the engine keeps them: the pixels (bytes r, g, b, a) in
// surface and the aspect of the image; keyed by file name or by label.
std::map<std::string, Texture> textures;
TTF_Font* labelFont = nullptr;

Texture* keep(const std::string& key, SDL_Surface* loaded) {
    Texture t{};
    t.surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    t.aspect = static_cast<double>(loaded->w) / loaded->h;
    SDL_FreeSurface(loaded);
    return &(textures[key] = t);
}

Texture* image(const std::string& name) {
    auto found = textures.find(name);
    if (found != textures.end()) return &found->second;
    SDL_Surface* loaded = IMG_Load((runDir + "/" + name).c_str());
    if (!loaded) {
        std::fprintf(stderr, "preview: cannot load %s: %s\n", name.c_str(), IMG_GetError());
        return nullptr;
    }
    return keep(name, loaded);
}

Texture* text(const std::string& label, uint32_t colour = LabelColour) {
    const std::string key = "text:" + label + ":" + std::to_string(colour);
    auto found = textures.find(key);
    if (found != textures.end()) return &found->second;
    const SDL_Color c = {static_cast<Uint8>(colour), static_cast<Uint8>(colour >> 8), static_cast<Uint8>(colour >> 16),
                         static_cast<Uint8>(colour >> 24)};
    SDL_Surface* rendered = TTF_RenderText_Blended(labelFont, label.c_str(), c);
    if (!rendered) return nullptr;
    return keep(key, rendered);
}

// A box as the engine makes a new one (its texture untinted, nothing else
// drawn), placed.
Box box(Texture* texture, const Placement& place) {
    Box b{};
    b.texture = texture;
    b.textureScaleX = b.textureScaleY = 1.0;
    b.textureMask = b.hoverTextureMask = 0xffffffffu;
    b.visible = true;
    placeBox(&b, place);
    return b;
}

Box piece(const char* name, double x, double y, uint8_t z) {
    Box b = box(image(name), {});
    placePiece(&b, x, y, z);
    return b;
}

Box button(const ButtonLayout& layout) {
    Box b = box(text(layout.label), layout.place);
    setButtonLook(&b);
    return b;
}

void blend(Frame& f, int x, int y, const float* rgba) {
    if (x < 0 || y < 0 || x >= f.shape.width || y >= f.shape.height || rgba[3] <= 0) return;
    float* d = &f.rgb[(static_cast<size_t>(y) * f.shape.width + x) * 3];
    for (int c = 0; c < 3; ++c) d[c] = rgba[c] * rgba[3] + d[c] * (1 - rgba[3]);
}

void colourOf(uint32_t word, float* out) {
    for (int c = 0; c < 4; ++c) out[c] = ((word >> (8 * c)) & 0xff) / 255.0f;
}

// The texel colour the GPU would give at texture coordinates (u, v).
void sample(const Texture& t, double u, double v, bool minifying, float* out) {
    const SDL_Surface* s = t.surface;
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

// Draws a rectangle (window units) turned as the box is, either filled with
// a colour or with the texture tinted by it, pixel centres inside only.
void drawRect(Frame& f, const BoxTurn& turn, Rect r, const Texture* tex, uint32_t colour) {
    const double width = f.shape.width, height = f.shape.height;
    const double cx = turn.pivotX * width, cy = turn.pivotY * height, sn = turn.sin, cs = turn.cos;
    const double x0 = r.x * width, y0 = r.y * height, pw = r.w * width, ph = r.h * height;
    const bool minifying = tex && tex->surface->w > pw;
    float col[4], px[4];
    colourOf(colour, col);
    // Only the pixels around the turned rectangle can be inside it.
    double left = width, right = 0, top = height, bottom = 0;
    for (const double ex : {x0, x0 + pw})
        for (const double ey : {y0, y0 + ph}) {
            const double sx = cx + (ex - cx) * cs - (ey - cy) * sn, sy = cy + (ex - cx) * sn + (ey - cy) * cs;
            left = std::min(left, sx);
            right = std::max(right, sx);
            top = std::min(top, sy);
            bottom = std::max(bottom, sy);
        }
    const int xFrom = std::max(0, static_cast<int>(left) - 1),
              xTo = std::min(f.shape.width, static_cast<int>(right) + 2);
    const int yFrom = std::max(0, static_cast<int>(top) - 1),
              yTo = std::min(f.shape.height, static_cast<int>(bottom) + 2);
    for (int y = yFrom; y < yTo; ++y)
        for (int x = xFrom; x < xTo; ++x) {
            // Undo the clockwise turn to find the point in the unturned rectangle.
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

void drawOutline(Frame& f, Rect r, uint32_t colour) {
    float col[4];
    colourOf(colour, col);
    const int width = f.shape.width, height = f.shape.height;
    int left = static_cast<int>(std::floor(r.x * width)), right = static_cast<int>(std::floor((r.x + r.w) * width));
    int top = static_cast<int>(std::floor(r.y * height)), bottom = static_cast<int>(std::floor((r.y + r.h) * height));
    right = std::min(right, width - 1);
    bottom = std::min(bottom, height - 1);
    for (int x = left; x <= right; ++x) {
        blend(f, x, top, col);
        blend(f, x, bottom, col);
    }
    for (int y = top + 1; y < bottom; ++y) {
        blend(f, left, y, col);
        blend(f, right, y, col);
    }
}

// Fill, texture, then outline, in the look the box has (hovered or not).
void draw(Frame& f, const Box& b, bool hovered) {
    const Texture* texture = hovered && b.hoverTexture ? b.hoverTexture : b.texture;
    const uint32_t fill = hovered ? b.hoverFillColour : b.fillColour;
    const uint32_t border = hovered ? b.hoverBorderColour : b.borderColour;
    const uint32_t mask = hovered ? b.hoverTextureMask : b.textureMask;
    const BoxTurn turn = qnBoxTurn(&b, f.shape);
    const Rect rect = qnBoxRect(&b, f.shape);
    if (qnAlpha(fill)) drawRect(f, turn, rect, nullptr, fill);
    if (texture && qnAlpha(mask)) drawRect(f, turn, qnTextureRect(&b, texture->aspect, f.shape), texture, mask);
    if (qnAlpha(border)) drawOutline(f, rect, border);
}

// Every visible box, farthest first; boxes of equal depth in the scene's order.
Frame render(const Scene& scene, int width, int height) {
    Frame f{qnWindowShape(width, height), std::vector<float>(static_cast<size_t>(width) * height * 3, 0.0f)};
    std::vector<int> order(scene.boxes.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return scene.boxes[a].z > scene.boxes[b].z; });
    for (int i : order)
        if (scene.boxes[i].visible) draw(f, scene.boxes[i], i == scene.hovered);
    return f;
}

bool save(const Frame& f, const std::string& path) {
    const int width = f.shape.width, height = f.shape.height;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c) {
                float v = c == 3 ? 1.0f : f.rgb[(static_cast<size_t>(y) * width + x) * 3 + c];
                static_cast<Uint8*>(s->pixels)[static_cast<size_t>(y) * s->pitch + x * 4 + c] =
                    static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
            }
    bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", path.c_str());
    return ok;
}

// The board's frame, from the top left corner on or with the corners first.
void addFrame(Scene& s, bool cornersFirst) {
    const int corners = 4, firstCorner = FramePieceCount - corners;
    for (int n = 0; n < FramePieceCount; ++n) {
        // The corners are the last pieces: first, they are taken first.
        const int at = cornersFirst ? (n + firstCorner) % FramePieceCount : n;
        const FramePiece& p = BoardFrame[at];
        Box b = piece(p.image, p.x, p.y, FrameZ);
        if (p.outlined) b.borderColour = SquareOutline;
        s.boxes.push_back(b);
    }
}

// The score line, the way out and the choices of opponent and colour.
void addMatchButtons(Scene& s) {
    char score[64];
    std::snprintf(score, sizeof score, ScoreFormat, 2u, 3u);
    s.boxes.push_back(box(text(score), ScorePlace));
    s.boxes.push_back(button(LocalBackButton));
    Box opponent = button(OpponentButton);
    opponent.texture = text(OpponentLabels[1]);
    s.boxes.push_back(opponent);
    s.boxes.push_back(button(ColourButton));
}

// A match in progress: coins behind the frame, one falling, the arrows
// above with the pointer over one, the score line, the way out and the
// choices of opponent and colour.
// cornersFirst makes the corners before the other frame pieces: the order
// of boxes of equal depth is not fixed once boxes come and go.
Scene boardScene(bool cornersFirst) {
    Scene s;
    // Column, row from the bottom, blue?
    const int coins[][3] = {{3, 0, 0}, {3, 1, 1}, {2, 0, 1}, {4, 0, 0}, {4, 1, 1}, {4, 2, 0},
                            {5, 0, 1}, {1, 0, 0}, {3, 2, 0}, {0, 0, 1}, {6, 0, 1}, {6, 1, 0}};
    for (const auto& c : coins)
        s.boxes.push_back(piece(c[2] ? BlueCoinImage : RedCoinImage, boardCellX(c[0]), boardCellY(c[1]), CoinZ));
    // A coin falling in column 2, half way into the top row.
    s.boxes.push_back(piece(RedCoinImage, boardCellX(2), boardCellY(BoardRows - 1) + 0.06, CoinZ));
    for (int i = 0; i < BoardColumns; ++i) {
        Box arrow = piece(ArrowImage, boardCellX(i), ArrowY, ArrowZ);
        arrow.hoverTexture = image(BlueCoinImage);
        arrow.hoverable = true;
        if (i == 2) s.hovered = static_cast<int>(s.boxes.size());
        s.boxes.push_back(arrow);
    }
    addFrame(s, cornersFirst);
    addMatchButtons(s);
    return s;
}

// A won match: red's diagonal of four and blue's coins, each coin of the
// line under its ring.
Scene wonScene() {
    Scene s;
    // Column, row from the bottom, blue?, in the line?
    const int coins[][4] = {{0, 0, 0, 1}, {1, 0, 1, 0}, {1, 1, 0, 1}, {2, 0, 1, 0}, {2, 1, 1, 0}, {2, 2, 0, 1},
                            {3, 0, 1, 0}, {3, 1, 0, 0}, {3, 2, 1, 0}, {3, 3, 0, 1}, {4, 0, 0, 0}};
    for (const auto& c : coins) {
        s.boxes.push_back(piece(c[2] ? BlueCoinImage : RedCoinImage, boardCellX(c[0]), boardCellY(c[1]), CoinZ));
        if (c[3]) s.boxes.push_back(piece(WinMarkImage, boardCellX(c[0]), boardCellY(c[1]), WinMarkZ));
    }
    addFrame(s, false);
    addMatchButtons(s);
    return s;
}

Scene menuScene() {
    Scene s;
    s.boxes.push_back(box(image(SplashImage), SplashPlace));
    s.boxes.push_back(button(OnlineButton));
    s.hovered = static_cast<int>(s.boxes.size());
    s.boxes.push_back(button(LocalButton));
    for (const ButtonLayout* b : {&ExitButton, &OptionsButton, &AboutButton}) s.boxes.push_back(button(*b));
    return s;
}

// The connecting spinner at several angles side by side, the failure cross
// over the last one, the status line, and a scroll list's arrows.
Scene lobbyScene() {
    Scene s;
    const double angles[] = {0, 45, 100, 200, 300};
    for (int i = 0; i < 5; ++i) {
        Placement place = SpinnerPlace;
        place.x = 0.05 + 0.18 * i;
        Box spinner = box(image(SpinnerImage), place);
        qnRotateBox(&spinner, true, angles[i], true, 0, 0);
        s.boxes.push_back(spinner);
    }
    Box cross = box(text(CrossText, FailureColour), CrossPlace);
    qnPlaceBoxWithin(&cross, &s.boxes.back());
    s.boxes.push_back(cross);
    s.boxes.push_back(box(text(ConnectingText), StatusPlace));
    // A list's area with QuarnScroll's arrows and track beside it: the bar
    // 0.02 wide, the arrows twice as tall, in the module's own colours.
    const uint8_t z = PlayerListZ, inFront = z - 1;
    Box area = box(nullptr, {0.25, 0.0625, 0.75, 0.35, z});
    area.fillColour = ListShade;
    area.borderColour = 0xff7f7f7fu;
    s.boxes.push_back(area);
    Box up = box(image("tick-up.png"), {1 - 0.02, 0.0625, 0.02, 0.04, inFront});
    up.fillColour = 0xff4f4f4fu;
    s.boxes.push_back(up);
    Box track = box(nullptr, {1 - 0.02, 0.0625 + 0.04, 0.02, 0.35 - 0.08, z});
    track.fillColour = 0xff7f7f7fu;
    s.boxes.push_back(track);
    Box down = up;
    down.texture = image("tick-down.png");
    down.y = 0.0625 + 0.35 - 0.04;
    s.boxes.push_back(down);
    return s;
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
    for (const auto& size : sizes) {
        const int w = size[0], h = size[1];
        const std::string tag = std::to_string(w) + "x" + std::to_string(h);
        ok &= save(render(boardScene(false), w, h), out + "/board-" + tag + ".png");
        ok &= save(render(boardScene(true), w, h), out + "/board-corners-first-" + tag + ".png");
        ok &= save(render(wonScene(), w, h), out + "/board-won-" + tag + ".png");
        ok &= save(render(menuScene(), w, h), out + "/menu-" + tag + ".png");
        ok &= save(render(lobbyScene(), w, h), out + "/lobby-" + tag + ".png");
    }
    for (auto& t : textures) SDL_FreeSurface(t.second.surface);
    TTF_CloseFont(labelFont);
    TTF_Quit();
    return ok ? 0 : 1;
}
