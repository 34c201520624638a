// Box geometry without a display: the window shape, the keep-aspect rule,
// placement within a parent, the texture rectangle, the turn, the hit test
// and the depth sort.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/frame_state.h"
#include "engine/ui/box.h"
#include "engine/ui/geometry.h"
#include "engine/ui/pointer.h"
#include "engine/ui/render.h"
#include "engine/ui/texture.h"

namespace {

struct R {
    double x, y, w, h;
};

// Each side of a rectangle (a Rect or an R) within eps of the expected one.
template <typename Rectangle>
void expectNear(const Rectangle& got, const R& want, double eps) {
    EXPECT_NEAR(got.x, want.x, eps);
    EXPECT_NEAR(got.y, want.y, eps);
    EXPECT_NEAR(got.w, want.w, eps);
    EXPECT_NEAR(got.h, want.h, eps);
}
R sides(const Rect& r) { return {r.x, r.y, r.w, r.h}; }

class Geometry : public testing::Test {
protected:
    void TearDown() override {
        while (qnBoxes.count) qnDestroyBox(qnListAt<Box>(&qnBoxes, 0));
    }
};

TEST_F(Geometry, NewBoxDefaults) {
    Texture t{};
    Box* b = qnCreateBox(&t, nullptr);
    EXPECT_EQ(b->texture, &t);
    EXPECT_EQ(b->hoverTexture, nullptr);
    EXPECT_EQ(b->onLeftClick, nullptr);
    EXPECT_EQ(b->onRightClick, nullptr);
    EXPECT_EQ(b->textureScaleX, 1.0);
    EXPECT_EQ(b->textureScaleY, 1.0);
    EXPECT_EQ(b->fillColour, 0u);
    EXPECT_EQ(b->borderColour, 0u);
    EXPECT_EQ(b->hoverFillColour, 0u);
    EXPECT_EQ(b->hoverBorderColour, 0u);
    EXPECT_EQ(b->textureBorderColour, 0u);
    EXPECT_EQ(b->hoverTextureBorderColour, 0u);
    EXPECT_EQ(b->textureMask, 0xffffffffu);
    EXPECT_EQ(b->hoverTextureMask, 0xffffffffu);
    EXPECT_FALSE(b->rotated);
    EXPECT_FALSE(b->hoverable);
    EXPECT_FALSE(b->keepAspect);
    EXPECT_TRUE(b->visible);
    EXPECT_EQ(b->alignX, 0);
    EXPECT_EQ(b->alignY, 0);
    EXPECT_EQ(qnBoxes.count, 1u);
    EXPECT_EQ(b->listIndex, 0);

    qnPlaceBox(b, 0.1, 0.2, 0.3, 0.4, 7);
    EXPECT_EQ(b->x, 0.1);
    EXPECT_EQ(b->y, 0.2);
    EXPECT_EQ(b->w, 0.3);
    EXPECT_EQ(b->h, 0.4);
    EXPECT_EQ(b->z, 7);
    qnRotateBox(b, true, 30.5, false, 0.6, 0.7);
    EXPECT_TRUE(b->rotated);
    EXPECT_EQ(b->angle, 30.5);
    EXPECT_FALSE(b->pivotIsCentre);
    EXPECT_EQ(b->pivotX, 0.6);
    EXPECT_EQ(b->pivotY, 0.7);
}

TEST_F(Geometry, DestroyMovesTheLastBoxIntoThePlace) {
    Box* a = qnCreateBox(nullptr, nullptr);
    Box* b = qnCreateBox(nullptr, nullptr);
    Box* c = qnCreateBox(nullptr, nullptr);
    qnDestroyBox(a);
    ASSERT_EQ(qnBoxes.count, 2u);
    EXPECT_EQ(qnBoxes.items[0], c);
    EXPECT_EQ(c->listIndex, 0);
    EXPECT_EQ(qnBoxes.items[1], b);
    EXPECT_EQ(b->listIndex, 1);
}

TEST(WindowShape, FromPixelSize) {
    struct Case {
        int width, height;  // as the window reports them
        int w, h;           // as the shape keeps them
    } cases[] = {
        {1280, 720, 1280, 720}, {720, 1280, 720, 1280}, {600, 600, 600, 600}, {1, 1, 1, 1},
        {0, 0, 1, 1},           {-7, 300, 1, 300},      {300, 0, 300, 1},     {1920, 1080, 1920, 1080},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const WindowShape s = qnWindowShape(c.width, c.height);
        EXPECT_EQ(s.width, c.w);
        EXPECT_EQ(s.height, c.h);
        EXPECT_EQ(s.aspect, static_cast<double>(c.w) / c.h);
        EXPECT_EQ(s.inverse, 1.0 / (static_cast<double>(c.w) / c.h));
        EXPECT_EQ(s.aspectF, static_cast<float>(s.aspect));
        EXPECT_EQ(s.inverseF, static_cast<float>(s.inverse));
    }
    // An unset shape is a square pixel, and agrees with itself like a built one.
    const WindowShape unset, square = qnWindowShape(1, 1);
    EXPECT_EQ(unset.width, square.width);
    EXPECT_EQ(unset.height, square.height);
    EXPECT_EQ(unset.aspect, square.aspect);
    EXPECT_EQ(unset.inverse, square.inverse);
    EXPECT_EQ(unset.aspectF, square.aspectF);
    EXPECT_EQ(unset.inverseF, square.inverseF);
    // The shape a 16:9 window starts with, in the precision the drawing used
    // before it was computed from the size.
    const WindowShape wide = qnWindowShape(1280, 720);
    EXPECT_EQ(wide.aspectF, 16.0f / 9.0f);
    EXPECT_EQ(wide.inverseF, 9.0f / 16.0f);
}

TEST(KeepAspect, Table) {
    struct Case {
        int width, height;
        R in, out;
    } cases[] = {
        // Wider than tall: x and w squeezed toward the centre line (360 x 360 pixels).
        {1280, 720, {0.25, 0.25, 0.5, 0.5}, {0.359375, 0.25, 0.28125, 0.5}},
        {1280, 720, {0.0, 0.0, 1.0, 1.0}, {0.21875, 0.0, 0.5625, 1.0}},
        // Square: unchanged.
        {600, 600, {0.25, 0.1, 0.5, 0.3}, {0.25, 0.1, 0.5, 0.3}},
        // Taller than wide: y and h change, never x and w.
        {720, 1280, {0.25, 0.25, 0.5, 0.5}, {0.25, 0.359375, 0.5, 0.28125}},
        {720, 1280, {0.1, 0.0, 0.2, 1.0}, {0.1, 0.21875, 0.2, 0.5625}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " (" << c.in.x << ", " << c.in.y << ")");
        const WindowShape shape = qnWindowShape(c.width, c.height);
        R r = c.in;
        qnKeepAspect(shape.aspect, shape.inverse, &r.x, &r.y, &r.w, &r.h);
        expectNear(r, c.out, 1e-12);

        // A point moves as the rectangle's corner does.
        double px = c.in.x, py = c.in.y;
        qnKeepAspectPoint(shape.aspect, shape.inverse, &px, &py);
        EXPECT_EQ(px, r.x);
        EXPECT_EQ(py, r.y);

        // The drawing rectangle applies the same rule in single precision.
        Box* b = qnCreateBox(nullptr, nullptr);
        qnPlaceBox(b, c.in.x, c.in.y, c.in.w, c.in.h, 0);
        b->keepAspect = true;
        const Rect d = qnBoxRect(b, shape);
        expectNear(d, c.out, 1e-6);
        b->keepAspect = false;
        const Rect plain = qnBoxRect(b, shape);
        EXPECT_FLOAT_EQ(plain.x, static_cast<float>(c.in.x));
        EXPECT_FLOAT_EQ(plain.w, static_cast<float>(c.in.w));
        qnDestroyBox(b);
    }
}

TEST_F(Geometry, PlaceWithinParent) {
    Box* parent = qnCreateBox(nullptr, nullptr);
    qnPlaceBox(parent, 0.2, 0.1, 0.4, 0.6, 9);
    parent->keepAspect = true;  // the parent's own keep-aspect and rotation play no part
    qnRotateBox(parent, true, 45, true, 0, 0);
    struct Case {
        R child, out;
    } cases[] = {
        {{0, 0, 1, 1}, {0.2, 0.1, 0.4, 0.6}},
        {{0.5, 0.5, 0.5, 0.5}, {0.4, 0.4, 0.2, 0.3}},
        {{0.25, 0.0, 0.5, 0.1}, {0.3, 0.1, 0.2, 0.06}},
        {{-0.5, 1.5, 2, 0}, {0.0, 1.0, 0.8, 0.0}},
    };
    for (const Case& c : cases) {
        Box* b = qnCreateBox(nullptr, nullptr);
        qnPlaceBox(b, c.child.x, c.child.y, c.child.w, c.child.h, 3);
        qnRotateBox(b, true, 10, false, 0.3, 0.4);
        b->keepAspect = false;
        qnPlaceBoxWithin(b, parent);
        EXPECT_NEAR(b->x, c.out.x, 1e-12);
        EXPECT_NEAR(b->y, c.out.y, 1e-12);
        EXPECT_NEAR(b->w, c.out.w, 1e-12);
        EXPECT_NEAR(b->h, c.out.h, 1e-12);
        EXPECT_EQ(b->z, 3);
        EXPECT_EQ(b->angle, 10);
        EXPECT_EQ(b->pivotX, 0.3);
        EXPECT_FALSE(b->keepAspect);
    }
}

TEST(FractionToByte, Table) {
    struct Case {
        double f;
        int byte;
    } cases[] = {
        {-0.1, 0},
        {0.0, 0},
        {0.5, 127},
        {1.0, 255},
        {1.5, 255},
        {0.999, 254},
        {0.004, 1},
        {-1e300, 0},
        {1e300, 255},
        {std::numeric_limits<double>::infinity(), 255},
        {-std::numeric_limits<double>::infinity(), 0},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(qnFractionToByte(c.f), c.byte) << c.f;
}

TEST_F(Geometry, TextureRectFitsAndAligns) {
    Texture wide{};
    wide.aspect = 2.0;
    Texture square{};
    square.aspect = 1.0;
    struct Case {
        const char* what;
        int width, height;
        Texture* texture;
        R box;
        bool keepAspect;
        uint8_t alignX, alignY;
        R out;
    } cases[] = {
        // Aspect 2 in a keep-aspect square (360 x 360 pixels): the box's width and
        // half its height, centred, at the top edge, at the bottom edge.
        {"wide centred", 1280, 720, &wide, {0.25, 0.25, 0.5, 0.5}, true, 0, 0, {0.359375, 0.375, 0.28125, 0.25}},
        {"wide top", 1280, 720, &wide, {0.25, 0.25, 0.5, 0.5}, true, 0, 1, {0.359375, 0.25, 0.28125, 0.25}},
        {"wide bottom", 1280, 720, &wide, {0.25, 0.25, 0.5, 0.5}, true, 0, 2, {0.359375, 0.5, 0.28125, 0.25}},
        {"wide other value", 1280, 720, &wide, {0.25, 0.25, 0.5, 0.5}, true, 0, 200, {0.359375, 0.5, 0.28125, 0.25}},
        // A square image in a 640 x 360 pixel box: 360 x 360, centred, left, right.
        {"square centred", 1280, 720, &square, {0, 0, 0.5, 0.5}, false, 0, 0, {0.109375, 0, 0.28125, 0.5}},
        {"square left", 1280, 720, &square, {0, 0, 0.5, 0.5}, false, 1, 0, {0, 0, 0.28125, 0.5}},
        {"square right", 1280, 720, &square, {0, 0, 0.5, 0.5}, false, 2, 0, {0.21875, 0, 0.28125, 0.5}},
        // Aspect 2 in a box of 640 x 180 pixels (aspect 3.55): height kept.
        {"wide in wider", 1280, 720, &wide, {0.5, 0.5, 0.5, 0.25}, false, 0, 0, {0.609375, 0.5, 0.28125, 0.25}},
        // Aspect 2 in a box of 128 x 256 pixels: width kept, centred vertically.
        {"wide in tall",
         1280,
         720,
         &wide,
         {0.1, 0.1, 0.1, 0.3555555555555556},
         false,
         0,
         0,
         {0.1, 0.2333333333333333, 0.1, 0.0888888888888889}},
        // On a tall window the keep-aspect rule moves y and h.
        {"wide keep tall window",
         720,
         1280,
         &wide,
         {0.25, 0.25, 0.5, 0.5},
         true,
         0,
         0,
         {0.25, 0.4296875, 0.5, 0.140625}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Box* b = qnCreateBox(c.texture, nullptr);
        qnPlaceBox(b, c.box.x, c.box.y, c.box.w, c.box.h, 0);
        b->keepAspect = c.keepAspect;
        b->alignX = c.alignX;
        b->alignY = c.alignY;
        const Rect r = qnTextureRect(b, c.texture->aspect, qnWindowShape(c.width, c.height));
        expectNear(r, c.out, 1e-6);
        qnDestroyBox(b);
    }
}

TEST_F(Geometry, PointInBoxExamples) {
    const WindowShape shape = qnWindowShape(1280, 720);
    Box* plain = qnCreateBox(nullptr, nullptr);
    qnPlaceBox(plain, 0.4, 0.4, 0.2, 0.1, 0);
    Box* turned = qnCreateBox(nullptr, nullptr);
    qnPlaceBox(turned, 0.4, 0.4, 0.2, 0.1, 0);
    qnRotateBox(turned, true, 90, true, 0, 0);
    Box* square = qnCreateBox(nullptr, nullptr);
    qnPlaceBox(square, 0.25, 0.25, 0.5, 0.5, 0);
    square->keepAspect = true;
    // The same rotation about an explicit pivot at the centre.
    Box* pivoted = qnCreateBox(nullptr, nullptr);
    qnPlaceBox(pivoted, 0.4, 0.4, 0.2, 0.1, 0);
    qnRotateBox(pivoted, true, 90, false, 0.5, 0.45);
    // Hidden and not hoverable: the test ignores both.
    Box* hidden = qnCreateBox(nullptr, nullptr);
    qnPlaceBox(hidden, 0.4, 0.4, 0.2, 0.1, 0);
    hidden->visible = false;

    struct Case {
        Box* box;
        double x, y;
        bool inside;
    } cases[] = {
        {plain, 0.55, 0.45, true},
        {plain, 0.5, 0.3, false},
        {plain, 0.4, 0.45, false},        // on the left edge
        {plain, 0.4 + 0.2, 0.45, false},  // right edge, as the box computes it
        {plain, 0.5, 0.4, false},         // top edge
        {plain, 0.5, 0.5, false},         // bottom edge
        {plain, 0.4000001, 0.4000001, true},
        {hidden, 0.55, 0.45, true},
        // Rotated by 90 degrees: drawn 72 pixels wide (604..676) and 256 high (196..452).
        {turned, 0.5, 0.3, true},
        {turned, 0.55, 0.45, false},
        {turned, 0.5, 0.45, true},
        {turned, 0.52, 0.62, true},
        {turned, 0.535, 0.45, false},
        {turned, 0.465, 0.45, false},
        {turned, 0.5, 0.265, false},
        {turned, 0.5, 0.635, false},
        {pivoted, 0.5, 0.3, true},
        {pivoted, 0.55, 0.45, false},
        // Keep-aspect: tested as (0.359375, 0.25, 0.28125, 0.5).
        {square, 0.4, 0.5, true},
        {square, 0.3, 0.5, false},
        {square, 0.359375, 0.5, false},
        {square, 0.64, 0.74, true},
        {square, 0.645, 0.5, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qnPointInBox(c.box, c.x, c.y, shape), c.inside)
            << "box " << c.box->listIndex << " at (" << c.x << ", " << c.y << ")";
}

TEST_F(Geometry, PointInRotatedKeepAspectBox) {
    // A keep-aspect box of 72 x 288 pixels turned by 90 degrees about its
    // centre covers 288 x 72 pixels around the window's centre.
    Box* b = qnCreateBox(nullptr, nullptr);
    qnPlaceBox(b, 0.45, 0.3, 0.1, 0.4, 0);
    b->keepAspect = true;
    qnRotateBox(b, true, 90, true, 0, 0);
    const int sizes[2][2] = {{1280, 720}, {720, 1280}};
    for (const auto& size : sizes) {
        const WindowShape shape = qnWindowShape(size[0], size[1]);
        const double cx = 0.5, cy = 0.5, pw = size[0], ph = size[1];
        const double shortSide = std::min(pw, ph);
        const double halfW = 0.4 * shortSide / 2, halfH = 0.1 * shortSide / 2;  // in pixels, after the turn
        EXPECT_TRUE(qnPointInBox(b, cx, cy, shape));
        EXPECT_TRUE(qnPointInBox(b, cx + (halfW - 2) / pw, cy + (halfH - 2) / ph, shape));
        EXPECT_TRUE(qnPointInBox(b, cx - (halfW - 2) / pw, cy - (halfH - 2) / ph, shape));
        EXPECT_FALSE(qnPointInBox(b, cx + (halfW + 2) / pw, cy, shape));
        EXPECT_FALSE(qnPointInBox(b, cx, cy + (halfH + 2) / ph, shape));
    }
}

TEST_F(Geometry, TurnAsTheShaderTakesIt) {
    // The box (0.1, 0.2, 0.2, 0.2) has its centre at (0.2, 0.3).
    struct Case {
        const char* what;
        int width, height;
        bool rotated, pivotIsCentre, keepAspect;
        double angle;
        BoxTurn out;
    } cases[] = {
        {"not rotated: no turn, about the centre", 1280, 720, false, false, false, 90, {0, 1, 0.2f, 0.3f}},
        {"quarter turn about the centre", 1280, 720, true, true, false, 90, {1, 0, 0.2f, 0.3f}},
        {"half turn about the pivot", 1280, 720, true, false, false, 180, {0, -1, 0.6f, 0.7f}},
        {"keep-aspect centre, wide window", 1280, 720, true, true, true, 30, {0.5f, 0.8660254f, 0.33125f, 0.3f}},
        {"keep-aspect centre, tall window", 720, 1280, true, true, true, 30, {0.5f, 0.8660254f, 0.2f, 0.3875f}},
        {"keep-aspect centre, not rotated", 720, 1280, false, true, true, 0, {0, 1, 0.2f, 0.3875f}},
        // The drawing moves an explicit pivot too (the hit test does not).
        {"keep-aspect pivot, wide window", 1280, 720, true, false, true, 0, {0, 1, 0.55625f, 0.7f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Box* b = qnCreateBox(nullptr, nullptr);
        qnPlaceBox(b, 0.1, 0.2, 0.2, 0.2, 0);
        qnRotateBox(b, c.rotated, c.angle, c.pivotIsCentre, 0.6, 0.7);
        b->keepAspect = c.keepAspect;
        const BoxTurn t = qnBoxTurn(b, qnWindowShape(c.width, c.height));
        EXPECT_NEAR(t.sin, c.out.sin, 1e-6);
        EXPECT_NEAR(t.cos, c.out.cos, 1e-6);
        EXPECT_NEAR(t.pivotX, c.out.pivotX, 1e-6);
        EXPECT_NEAR(t.pivotY, c.out.pivotY, 1e-6);
        qnDestroyBox(b);
    }
}

TEST_F(Geometry, EntryPointsUseTheShapeTheFrameStepTook) {
    Texture wide{};
    wide.aspect = 2.0;
    Box* b = qnCreateBox(&wide, nullptr);
    qnPlaceBox(b, 0.25, 0.25, 0.5, 0.5, 0);
    b->keepAspect = true;
    qnRotateBox(b, true, 30, true, 0, 0);
    const WindowShape saved = qnFrameState.window;
    for (const WindowShape shape : {qnWindowShape(1280, 720), qnWindowShape(720, 1280)}) {
        qnFrameState.window = shape;
        expectNear(qnBoxRect(b), sides(qnBoxRect(b, shape)), 0);
        expectNear(qnTextureRect(b, &wide), sides(qnTextureRect(b, wide.aspect, shape)), 0);
        for (double x = 0.05; x < 1; x += 0.1)
            for (double y = 0.05; y < 1; y += 0.1) EXPECT_EQ(qnPointInBox(b, x, y), qnPointInBox(b, x, y, shape));
    }
    qnFrameState.window = saved;
}

TEST_F(Geometry, SortByDepthIsStableAndKeepsIndices) {
    const int zs[] = {5, 3, 5, 9, 3, 0, 9};
    std::vector<Box*> boxes;
    for (int z : zs) {
        Box* b = qnCreateBox(nullptr, nullptr);
        b->z = static_cast<uint8_t>(z);
        boxes.push_back(b);
    }
    qnSortByDepth(&qnBoxes, qnBoxDepthOrder);
    const std::vector<Box*> expected = {boxes[3], boxes[6], boxes[0], boxes[2], boxes[1], boxes[4], boxes[5]};
    ASSERT_EQ(qnBoxes.count, expected.size());
    for (uint64_t i = 0; i < qnBoxes.count; i++) {
        EXPECT_EQ(qnBoxes.items[i], expected[i]) << i;
        EXPECT_EQ(qnListAt<Box>(&qnBoxes, i)->listIndex, static_cast<int64_t>(i));
    }
    // Removal still works from the rewritten indices.
    qnDestroyBox(boxes[0]);
    EXPECT_EQ(qnBoxes.count, 6u);
}

}  // namespace
