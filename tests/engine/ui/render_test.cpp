// The render pass on a real OpenGL context: pixels read back from the frame
// just drawn, and the OpenGL calls it makes. Also the pointer wired into
// the frame step.
#include <SDL.h>
#include <glad/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/core/app.h"
#include "engine/core/frame.h"
#include "engine/core/frame_state.h"
#include "engine/core/gc.h"
#include "engine/ui/box.h"
#include "engine/ui/pointer.h"
#include "engine/ui/render.h"
#include "engine/ui/texture.h"
#include "tests/engine/ui/gl_spy.h"
#include "tests/engine/ui/test_images.h"
#include "tests/support/engine_main.h"
#include "tests/support/input.h"

namespace {

constexpr uint32_t Red = 0xff0000ffu, Green = 0xff00ff00u, Blue = 0xffff0000u, Yellow = 0xff00ffffu;
constexpr uint32_t White = 0xffffffffu;

uint32_t rgb(uint32_t colour) { return colour & 0xffffffu; }

// The frame just drawn, RGB only (the window may have no alpha channel).
struct Frame {
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    uint32_t at(int x, int y) const { return rgb(pixelAt(pixels, width, x, y)); }
    // Pixels of this colour inside [x0, x1) x [y0, y1).
    int countOf(uint32_t colour, int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++) n += at(x, y) == rgb(colour);
        return n;
    }
    // Bounding box [x0, x1) x [y0, y1) of the pixels that are not black.
    void litBounds(int* x0, int* y0, int* x1, int* y1, int* lit) const {
        *x0 = width, *y0 = height, *x1 = 0, *y1 = 0, *lit = 0;
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++)
                if (at(x, y) != 0) {
                    *x0 = std::min(*x0, x), *y0 = std::min(*y0, y);
                    *x1 = std::max(*x1, x + 1), *y1 = std::max(*y1, y + 1);
                    ++*lit;
                }
    }
};

Frame drawFrame() {
    runFrames(1);
    Frame f;
    f.pixels = readFrame(&f.width, &f.height);
    return f;
}

class Render : public testing::Test {
protected:
    void SetUp() override {
        // No collection pass may free a test's textures behind its back.
        qnSetGCPeriod(1e9);
        setWindowSize(1280, 720);
    }
    void TearDown() override {
        destroyAllBoxes();
        while (qnZHooks.count) qnRemoveZHook(qnListAt<ZHook>(&qnZHooks, 0));
    }
    static Box* box(double x, double y, double w, double h, uint8_t z, uint32_t fill = 0) {
        Box* b = qnCreateBox(nullptr, nullptr);
        qnPlaceBox(b, x, y, w, h, z);
        b->fillColour = fill;
        return b;
    }
    // The sort and the pass as the frame step runs them, without the rest
    // of the frame (a GlSpy made before records the calls).
    static void pass(Box* hovered = nullptr) {
        qnSortByDepth(&qnBoxes, qnBoxDepthOrder);
        qnRenderPass(hovered);
    }
    Texture* image(const char* name, int w, int h, uint32_t top, uint32_t bottom) {
        const std::string path = engineTestDir() + "/" + name;
        EXPECT_TRUE(writeBandedPng(path, w, h, top, bottom));
        Texture* t = qnLoadImage(path.c_str());
        EXPECT_NE(t, nullptr);
        return t;
    }
};

TEST_F(Render, NothingToDrawGivesBlack) {
    const Frame f = drawFrame();
    ASSERT_EQ(f.width, 1280);
    ASSERT_EQ(f.height, 720);
    EXPECT_EQ(f.countOf(0, 0, 0, f.width, f.height), f.width * f.height);
}

TEST_F(Render, FillAndOutlineLandOnTheirPixels) {
    Box* b = box(0.25, 0.25, 0.5, 0.5, 10, Red);
    b->borderColour = Green;
    const Frame f = drawFrame();
    // The fill covers [320, 960) x [180, 540); the outline runs along those
    // edges, one pixel wide, on one side or the other of each.
    EXPECT_EQ(f.countOf(Red, 322, 182, 958, 538), 636 * 356);
    EXPECT_EQ(f.countOf(0, 0, 0, 1280, 178), 1280 * 178);
    EXPECT_EQ(f.countOf(0, 0, 542, 1280, 720), 1280 * 178);
    EXPECT_EQ(f.countOf(0, 0, 0, 318, 720), 318 * 720);
    EXPECT_EQ(f.countOf(0, 962, 0, 1280, 720), 318 * 720);
    for (int y = 190; y < 530; y += 17) {
        SCOPED_TRACE(y);
        EXPECT_EQ(f.countOf(Green, 318, y, 322, y + 1), 1);
        EXPECT_EQ(f.countOf(Green, 958, y, 962, y + 1), 1);
        EXPECT_EQ(f.at(318, y), 0u);
        EXPECT_EQ(f.at(322, y), rgb(Red));
        EXPECT_EQ(f.at(957, y), rgb(Red));
        EXPECT_EQ(f.at(961, y), 0u);
    }
    for (int x = 330; x < 950; x += 23) {
        SCOPED_TRACE(x);
        EXPECT_EQ(f.countOf(Green, x, 178, x + 1, 182), 1);
        EXPECT_EQ(f.countOf(Green, x, 538, x + 1, 542), 1);
    }
}

TEST_F(Render, AlphaZeroDrawsNothing) {
    Texture* white = image("white.png", 8, 8, White, White);
    Box* b = box(0.1, 0.1, 0.8, 0.8, 5, 0x00ffffffu);
    b->texture = white;
    b->borderColour = 0x00ffffffu;
    b->textureBorderColour = 0x00ffffffu;
    b->textureMask = 0x00ffffffu;
    {
        GlSpy spy;
        pass();
        EXPECT_EQ(spy.count(GlCall::Draw), 0);
    }
    int w, h;
    const std::vector<uint32_t> pixels = readFrame(&w, &h);
    EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](uint32_t p) { return rgb(p) == 0; }));

    // A texture outline alone is still drawn when the mask hides the texture.
    b->textureBorderColour = Green;
    GlSpy spy;
    pass();
    const std::vector<GlCall> draws = spy.of(GlCall::Draw);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].mode, static_cast<uint32_t>(GL_LINE_LOOP));
    EXPECT_TRUE(isColourProgram(draws[0].program));
}

TEST_F(Render, LowerZLiesInFront) {
    // Created front first: the sort must put the back box first.
    box(0.3, 0.3, 0.3, 0.3, 3, Green);
    box(0.1, 0.1, 0.3, 0.3, 5, Red);
    Frame f = drawFrame();
    EXPECT_EQ(f.at(448, 252), rgb(Green));  // the overlap
    EXPECT_EQ(f.at(200, 120), rgb(Red));
    EXPECT_EQ(f.at(700, 400), rgb(Green));
    // Equal z: the later one in the List is drawn later, in front.
    destroyAllBoxes();
    box(0.1, 0.1, 0.3, 0.3, 4, Red);
    box(0.3, 0.3, 0.3, 0.3, 4, Blue);
    f = drawFrame();
    EXPECT_EQ(f.at(448, 252), rgb(Blue));
    // Destroying a box moves the last one into its place, out of depth
    // order; the frame still draws by depth.
    destroyAllBoxes();
    box(0.3, 0.3, 0.3, 0.3, 5, Red);
    Box* back = box(0.3, 0.3, 0.3, 0.3, 9, Blue);
    box(0.3, 0.3, 0.3, 0.3, 2, Green);
    runFrames(1);  // sorted: 9, 5, 2
    qnDestroyBox(back);
    ASSERT_EQ(qnListAt<Box>(&qnBoxes, 0)->z, 2);
    f = drawFrame();
    EXPECT_EQ(f.at(448, 252), rgb(Green));
}

TEST_F(Render, RotationTurnsBoxesRigidlyClockwise) {
    struct Case {
        const char* what;
        double x, y, w, h;
        bool keepAspect;
        double angle;
        double pixelW, pixelH;  // before the turn
        double cx, cy;          // centre in pixels
    } cases[] = {
        {"90 degrees", 0.4, 0.4, 0.2, 0.1, false, 90, 256, 72, 640, 324},
        {"keep-aspect 90 degrees", 0.45, 0.3, 0.1, 0.4, true, 90, 72, 288, 640, 360},
        {"keep-aspect 30 degrees", 0.45, 0.3, 0.1, 0.4, true, 30, 72, 288, 640, 360},
        {"keep-aspect -45 degrees", 0.45, 0.3, 0.1, 0.4, true, -45, 72, 288, 640, 360},
        // Off the centre line, the rotation point moves with the keep-aspect rule.
        {"keep-aspect off centre 90 degrees", 0.2, 0.3, 0.1, 0.4, true, 90, 72, 288, 460, 360},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        destroyAllBoxes();
        Box* b = box(c.x, c.y, c.w, c.h, 1, Red);
        b->keepAspect = c.keepAspect;
        qnRotateBox(b, true, c.angle, true, 0, 0);
        const Frame f = drawFrame();
        int x0, y0, x1, y1, lit;
        f.litBounds(&x0, &y0, &x1, &y1, &lit);
        const double a = c.angle * std::numbers::pi / 180, s = std::fabs(std::sin(a)), k = std::fabs(std::cos(a));
        const double boundW = c.pixelW * k + c.pixelH * s, boundH = c.pixelW * s + c.pixelH * k;
        // Same area, and the bounds of the turned rectangle about the same centre.
        EXPECT_NEAR(lit, c.pixelW * c.pixelH, c.pixelW * c.pixelH * 0.01);
        EXPECT_NEAR(x1 - x0, boundW, 2.0);
        EXPECT_NEAR(y1 - y0, boundH, 2.0);
        EXPECT_NEAR((x0 + x1) / 2.0, c.cx, 1.0);
        EXPECT_NEAR((y0 + y1) / 2.0, c.cy, 1.0);
        // Clockwise on screen: the end that pointed up (or left, for a wide
        // box) moves right (or up).
        const double reach = std::max(c.pixelW, c.pixelH) * 0.4;
        const double ux = c.pixelH > c.pixelW ? 0 : -1, uy = c.pixelH > c.pixelW ? -1 : 0;
        const double tx = ux * std::cos(a) - uy * std::sin(a), ty = uy * std::cos(a) + ux * std::sin(a);
        EXPECT_EQ(f.at(static_cast<int>(c.cx + tx * reach), static_cast<int>(c.cy + ty * reach)), rgb(Red));
        if (std::fabs(std::sin(2 * a)) > 0.1) {
            // The mirror image of that end is not lit.
            const double mx = ux * std::cos(a) + uy * std::sin(a), my = uy * std::cos(a) - ux * std::sin(a);
            EXPECT_EQ(f.at(static_cast<int>(c.cx + mx * reach), static_cast<int>(c.cy + my * reach)), 0u);
        }
    }
}

TEST_F(Render, HitTestAnswersAsDrawn) {
    struct Case {
        const char* what;
        double x, y, w, h;
        bool keepAspect;
        double angle;
        bool pivotIsCentre;
        double pivotX, pivotY;
    } cases[] = {
        {"plain", 0.3, 0.2, 0.3, 0.4, false, 0, true, 0, 0},
        {"30 degrees", 0.3, 0.2, 0.3, 0.4, false, 30, true, 0, 0},
        {"-60 degrees", 0.3, 0.2, 0.4, 0.1, false, -60, true, 0, 0},
        {"keep-aspect 20 degrees", 0.1, 0.3, 0.3, 0.2, true, 20, true, 0, 0},
        {"keep-aspect 120 degrees", 0.6, 0.5, 0.3, 0.2, true, 120, true, 0, 0},
        {"explicit pivot 45 degrees", 0.5, 0.3, 0.2, 0.2, false, 45, false, 0.4, 0.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        destroyAllBoxes();
        Box* b = box(c.x, c.y, c.w, c.h, 1, Red);
        b->keepAspect = c.keepAspect;
        qnRotateBox(b, c.angle != 0, c.angle, c.pivotIsCentre, c.pivotX, c.pivotY);
        const Frame f = drawFrame();
        const double px = 1.0 / f.width, py = 1.0 / f.height;
        int checked = 0, inside = 0;
        for (int y = 1; y < f.height - 1; y += 5)
            for (int x = 1; x < f.width - 1; x += 5) {
                const double cx = (x + 0.5) * px, cy = (y + 0.5) * py;
                const bool in = qnPointInBox(b, cx, cy);
                // Within a pixel and a half of an edge, rasterisation decides.
                bool nearEdge = false;
                for (const double d : {-1.5, 1.5})
                    nearEdge =
                        nearEdge || qnPointInBox(b, cx + d * px, cy) != in || qnPointInBox(b, cx, cy + d * py) != in;
                if (nearEdge) continue;
                checked++;
                inside += in;
                EXPECT_EQ(f.at(x, y) == rgb(Red), in) << "pixel " << x << ", " << y;
                if (HasFailure()) return;
            }
        EXPECT_GT(inside, 200);
        EXPECT_GT(checked, 30000);
    }
}

TEST_F(Render, TextureFittedAlignedAndTinted) {
    // 2:1, blue over green, in a keep-aspect square of 360 x 360 pixels at
    // [460, 820) x [180, 540): drawn 360 x 180.
    Texture* t = image("banded.png", 64, 32, Blue, Green);
    ASSERT_NE(t, nullptr);
    EXPECT_DOUBLE_EQ(t->aspect, 2.0);
    Box* b = qnCreateBox(t, nullptr);
    qnPlaceBox(b, 0.25, 0.25, 0.5, 0.5, 1);
    b->keepAspect = true;
    struct Case {
        uint8_t alignY;
        int top;
    } cases[] = {{0, 270}, {1, 180}, {2, 360}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.alignY));
        b->alignY = c.alignY;
        const Frame f = drawFrame();
        // The first row of the image is at the top.
        EXPECT_EQ(f.countOf(Blue, 461, c.top + 1, 819, c.top + 89), 358 * 88);
        EXPECT_EQ(f.countOf(Green, 461, c.top + 91, 819, c.top + 179), 358 * 88);
        EXPECT_EQ(f.at(640, c.top - 2), 0u);
        EXPECT_EQ(f.at(640, c.top + 182), 0u);
        EXPECT_EQ(f.at(458, c.top + 40), 0u);
        EXPECT_EQ(f.at(822, c.top + 40), 0u);
        int x0, y0, x1, y1, lit;
        f.litBounds(&x0, &y0, &x1, &y1, &lit);
        EXPECT_NEAR(x0, 460, 1);
        EXPECT_NEAR(x1, 820, 1);
        EXPECT_NEAR(y0, c.top, 1);
        EXPECT_NEAR(y1, c.top + 180, 1);
    }
    // The mask multiplies the texture's pixels.
    b->alignY = 0;
    Texture* white = image("white.png", 8, 8, White, White);
    qnSetBoxTexture(b, white);
    b->textureMask = Yellow;
    Frame f = drawFrame();
    EXPECT_EQ(f.countOf(Yellow, 461, 181, 819, 539), 358 * 358);
    b->textureMask = 0x80ffffffu;  // half transparent white over black
    f = drawFrame();
    const uint32_t grey = f.at(640, 360);
    EXPECT_NEAR(static_cast<int>(grey & 0xff), 128, 2);
    EXPECT_EQ(grey, (grey & 0xff) * 0x010101u);
}

TEST_F(Render, HoverLookOnlyForTheHoveredBox) {
    Texture* blue = image("blue.png", 4, 4, Blue, Blue);
    Texture* green = image("green.png", 4, 4, Green, Green);
    Box* a = box(0.1, 0.1, 0.2, 0.2, 5, Red);
    Box* b = box(0.5, 0.5, 0.2, 0.2, 5, Red);
    for (Box* x : {a, b}) {
        x->hoverable = true;
        x->hoverFillColour = Yellow;
    }
    pass(a);
    Frame f;
    f.pixels = readFrame(&f.width, &f.height);
    EXPECT_EQ(f.at(250, 140), rgb(Yellow));
    EXPECT_EQ(f.at(800, 400), rgb(Red));

    // Textures: the hover texture while hovered, else the normal one; with
    // no hover texture the normal one, with the hover mask.
    a->texture = blue;
    a->hoverTexture = green;
    b->texture = blue;
    b->hoverTextureMask = Red;
    pass(a);
    f.pixels = readFrame(&f.width, &f.height);
    EXPECT_EQ(f.at(250, 140), rgb(Green));
    EXPECT_EQ(f.at(800, 400), rgb(Blue));
    pass(b);
    f.pixels = readFrame(&f.width, &f.height);
    EXPECT_EQ(f.at(250, 140), rgb(Blue));
    EXPECT_EQ(f.at(800, 400), rgb(0xff000000u));  // blue masked by red: black
    EXPECT_EQ(f.at(642, 400), rgb(Yellow));       // the fill beside the square texture
}

TEST_F(Render, ATextureAloneIsOneDrawWithTheTextureProgram) {
    Texture* t = image("white.png", 8, 8, White, White);
    Box* b = qnCreateBox(t, nullptr);
    qnPlaceBox(b, 0.1, 0.1, 0.3, 0.3, 2);
    GlSpy spy;
    pass();
    const std::vector<GlCall> draws = spy.of(GlCall::Draw);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].mode, static_cast<uint32_t>(GL_TRIANGLE_FAN));
    EXPECT_EQ(draws[0].count, 4);
    EXPECT_TRUE(isTextureProgram(draws[0].program));
    EXPECT_EQ(draws[0].texture, t->glTexture);
}

TEST_F(Render, EveryPartOfABoxInOrder) {
    Texture* t = image("white.png", 8, 8, White, White);
    Box* b = box(0.1, 0.1, 0.3, 0.3, 2, Red);
    b->texture = t;
    b->textureBorderColour = Blue;
    b->borderColour = Green;
    qnRotateBox(b, true, 20, true, 0, 0);
    GlSpy spy;
    pass();
    const std::vector<GlCall> draws = spy.of(GlCall::Draw);
    ASSERT_EQ(draws.size(), 4u);
    EXPECT_EQ(draws[0].mode, static_cast<uint32_t>(GL_TRIANGLE_FAN));
    EXPECT_TRUE(isColourProgram(draws[0].program));
    EXPECT_EQ(draws[1].mode, static_cast<uint32_t>(GL_TRIANGLE_FAN));
    EXPECT_TRUE(isTextureProgram(draws[1].program));
    EXPECT_EQ(draws[2].mode, static_cast<uint32_t>(GL_LINE_LOOP));
    EXPECT_TRUE(isColourProgram(draws[2].program));
    EXPECT_EQ(draws[3].mode, static_cast<uint32_t>(GL_LINE_LOOP));
    EXPECT_TRUE(isColourProgram(draws[3].program));
    // Rotation set once per program for the box; the rectangle per draw.
    const uint32_t colour = draws[0].program, texture = draws[1].program;
    EXPECT_EQ(spy.uniformSets(colour, "RotPoint"), 1);
    EXPECT_EQ(spy.uniformSets(colour, "SinValue"), 1);
    EXPECT_EQ(spy.uniformSets(colour, "CosValue"), 1);
    EXPECT_EQ(spy.uniformSets(texture, "RotPoint"), 1);
    EXPECT_EQ(spy.uniformSets(colour, "XYWH"), 3);
    EXPECT_EQ(spy.uniformSets(colour, "Color"), 3);
    EXPECT_EQ(spy.uniformSets(texture, "Mask"), 1);
    EXPECT_EQ(spy.uniformSets(colour, "WindowAspect"), 1);
    EXPECT_EQ(spy.uniformSets(texture, "WindowAspect"), 1);
}

TEST_F(Render, OutlineAfterFillSetsOnlyItsColour) {
    Box* b = box(0.1, 0.1, 0.3, 0.3, 2, Red);
    b->borderColour = Green;
    GlSpy spy;
    pass();
    const std::vector<GlCall> draws = spy.of(GlCall::Draw);
    ASSERT_EQ(draws.size(), 2u);
    const uint32_t colour = draws[0].program;
    EXPECT_EQ(spy.uniformSets(colour, "XYWH"), 1);
    EXPECT_EQ(spy.uniformSets(colour, "Color"), 2);
    EXPECT_EQ(spy.uniformSets(colour, "RotPoint"), 1);
}

TEST_F(Render, SwitchesAlreadyInPlaceAreSkipped) {
    Texture* t1 = image("blue.png", 4, 4, Blue, Blue);
    Texture* t2 = image("green.png", 4, 4, Green, Green);
    for (int i = 0; i < 5; i++) box(0.1 * i, 0.1, 0.05, 0.05, 3, Red);
    {
        // Five fills: the two program uses of the set-up, then one switch.
        GlSpy spy;
        pass();
        EXPECT_EQ(spy.count(GlCall::Draw), 5);
        EXPECT_EQ(spy.count(GlCall::UseProgram), 3);
        EXPECT_EQ(spy.count(GlCall::BindTexture), 0);
    }
    destroyAllBoxes();
    for (int i = 0; i < 4; i++) qnPlaceBox(qnCreateBox(t1, nullptr), 0.1 * i, 0.1, 0.05, 0.05, 3);
    {
        GlSpy spy;
        pass();
        EXPECT_EQ(spy.count(GlCall::Draw), 4);
        EXPECT_EQ(spy.count(GlCall::UseProgram), 3);
        EXPECT_EQ(spy.count(GlCall::BindTexture), 1);
    }
    destroyAllBoxes();
    Texture* order[] = {t1, t1, t2, t1};
    for (int i = 0; i < 4; i++) qnPlaceBox(qnCreateBox(order[i], nullptr), 0.1 * i, 0.1, 0.05, 0.05, 3);
    {
        GlSpy spy;
        pass();
        const std::vector<GlCall> binds = spy.of(GlCall::BindTexture);
        ASSERT_EQ(binds.size(), 3u);
        EXPECT_EQ(binds[0].texture, t1->glTexture);
        EXPECT_EQ(binds[1].texture, t2->glTexture);
        EXPECT_EQ(binds[2].texture, t1->glTexture);
    }
    // A fill and a texture per box: two switches per box.
    for (uint64_t i = 0; i < qnBoxes.count; i++) qnListAt<Box>(&qnBoxes, i)->fillColour = Red;
    GlSpy spy;
    pass();
    EXPECT_EQ(spy.count(GlCall::UseProgram), 2 + 8);
}

struct HookRecord {
    ZHook hook;
    std::string name;
    bool paint;  // clears a region to blue, and leaves other GL state behind
};

void zHook(void* arg) {
    HookRecord* r = static_cast<HookRecord*>(arg);
    if (GlSpy* spy = activeGlSpy()) spy->mark(r->name);
    if (!r->paint) return;
    glEnable(GL_SCISSOR_TEST);
    glScissor(500, 200, 200, 200);  // window y from the bottom: rows 320 to 519 from the top
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0, 0, 0, 0);
    glDisable(GL_SCISSOR_TEST);
    // State the pass must not rely on afterwards.
    glUseProgram(0);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

std::vector<std::string> sequence(const GlSpy& spy) {
    std::vector<std::string> out;
    for (const GlCall& c : spy.calls) {
        if (c.kind == GlCall::Draw) out.push_back("draw");
        if (c.kind == GlCall::Mark) out.push_back(c.mark);
    }
    return out;
}

TEST_F(Render, ZHooksInterleavedByDepth) {
    HookRecord four{{zHook, nullptr, 4}, "hook 4", false};
    four.hook.arg = &four;
    qnAddZHook(&four.hook);
    box(0.1, 0.1, 0.1, 0.1, 2, Red);
    box(0.2, 0.1, 0.1, 0.1, 6, Red);
    box(0.3, 0.1, 0.1, 0.1, 4, Red);
    {
        GlSpy spy;
        pass();
        EXPECT_EQ(sequence(spy), (std::vector<std::string>{"draw", "draw", "hook 4", "draw"}));
    }
    // Only boxes of z 9 or more: the hook runs after all of them.
    destroyAllBoxes();
    box(0.1, 0.1, 0.1, 0.1, 9, Red);
    box(0.2, 0.1, 0.1, 0.1, 12, Red);
    {
        GlSpy spy;
        pass();
        EXPECT_EQ(sequence(spy), (std::vector<std::string>{"draw", "draw", "hook 4"}));
    }
    // Hooks added out of order are sorted; hidden boxes still let hooks run.
    HookRecord one{{zHook, nullptr, 1}, "hook 1", false}, seven{{zHook, nullptr, 7}, "hook 7", false};
    one.hook.arg = &one;
    seven.hook.arg = &seven;
    qnAddZHook(&one.hook);
    qnAddZHook(&seven.hook);
    destroyAllBoxes();
    box(0.1, 0.1, 0.1, 0.1, 2, Red);
    box(0.2, 0.1, 0.1, 0.1, 6, Red);
    box(0.3, 0.1, 0.1, 0.1, 3, Red)->visible = false;
    box(0.4, 0.1, 0.1, 0.1, 4, Red);
    GlSpy spy;
    pass();
    EXPECT_EQ(sequence(spy), (std::vector<std::string>{"hook 7", "draw", "draw", "hook 4", "draw", "hook 1"}));
    EXPECT_EQ(qnZHooks.items[0], &seven.hook);
}

TEST_F(Render, DrawingAfterAZHookRestoresItsState) {
    HookRecord four{{zHook, nullptr, 4}, "hook 4", true};
    four.hook.arg = &four;
    qnAddZHook(&four.hook);
    Texture* t = image("white.png", 8, 8, White, White);
    // Behind the hook's blue square, then in front of it.
    box(0.375, 0.4, 0.2, 0.4, 6, Red)->texture = t;
    Box* front = box(0.42, 0.5, 0.05, 0.05, 2, 0);
    front->texture = t;
    front->textureMask = Green;
    GlSpy spy;
    pass();
    Frame f;
    f.pixels = readFrame(&f.width, &f.height);
    EXPECT_EQ(f.at(600, 340), rgb(Blue));   // the hook painted over the back box
    EXPECT_EQ(f.at(570, 378), rgb(Green));  // the front box is drawn after it
    EXPECT_EQ(f.at(560, 310), rgb(White));  // the back box outside the hook's square
    // Program and texture issued again after the hook.
    const std::vector<std::string> seq = sequence(spy);
    EXPECT_EQ(seq, (std::vector<std::string>{"draw", "draw", "hook 4", "draw"}));
    int bindsAfterHook = 0, usesAfterHook = 0;
    bool after = false;
    for (const GlCall& c : spy.calls) {
        if (c.kind == GlCall::Mark) after = true;
        if (after && c.kind == GlCall::BindTexture && c.texture == t->glTexture) bindsAfterHook++;
        if (after && c.kind == GlCall::UseProgram && c.program != 0) usesAfterHook++;
    }
    EXPECT_EQ(bindsAfterHook, 1);
    EXPECT_EQ(usesAfterHook, 1);
}

std::vector<Box*> clicked;
void recordClick(Box* b) { clicked.push_back(b); }

TEST_F(Render, FrameStepDispatchesPressesAtTheirPosition) {
    clicked.clear();
    Box* left = box(0.0, 0.0, 0.5, 1.0, 3, Red);
    Box* right = box(0.5, 0.0, 0.5, 1.0, 3, Red);
    left->onLeftClick = recordClick;
    right->onRightClick = recordClick;
    pushPress(SDL_BUTTON_LEFT, 0.1, 0.5);
    pushRelease(SDL_BUTTON_LEFT, 0.1, 0.5);
    pushPress(SDL_BUTTON_RIGHT, 0.8, 0.5);
    pushPress(SDL_BUTTON_LEFT, 0.8, 0.5);  // the right box takes no left click
    runFrames(1);
    EXPECT_EQ(clicked, (std::vector<Box*>{left, right}));
}

TEST_F(Render, FrameStepHoversTheBoxUnderThePointer) {
    Box* a = box(0.0, 0.0, 0.5, 1.0, 3, Red);
    Box* b = box(0.5, 0.0, 0.5, 1.0, 3, Red);
    a->hoverable = b->hoverable = true;
    a->hoverFillColour = b->hoverFillColour = Yellow;
    ASSERT_TRUE(movePointer(0.75, 0.5));
    const Frame f = drawFrame();
    EXPECT_EQ(f.at(960, 360), rgb(Yellow));
    EXPECT_EQ(f.at(320, 360), rgb(Red));
    // Out of the way of later tests.
    movePointer(0.999, 0.999);
}

}  // namespace
