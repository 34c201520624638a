// Click dispatch and the hover search, front to back, without a display.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/frame_state.h"
#include "engine/ui/box.h"
#include "engine/ui/geometry.h"
#include "engine/ui/pointer.h"

namespace {

std::vector<Box*> clicked;
void record(Box* b) { clicked.push_back(b); }
void destroySelf(Box* b) {
    clicked.push_back(b);
    qnDestroyBox(b);
}

class Dispatch : public testing::Test {
protected:
    void SetUp() override {
        qnFrameState.window = qnWindowShape(1280, 720);
        clicked.clear();
    }
    void TearDown() override {
        while (qnBoxes.count) qnDestroyBox(qnListAt<Box>(&qnBoxes, 0));
    }
    static Box* box(double x, double y, double w, double h, uint8_t z) {
        Box* b = qnCreateBox(nullptr, nullptr);
        qnPlaceBox(b, x, y, w, h, z);
        return b;
    }
    static void pointAt(double x, double y) {
        qnFrameState.pointerX = x;
        qnFrameState.pointerY = y;
    }
};

TEST_F(Dispatch, FrontBoxTakesTheClick) {
    Box* back = box(0.1, 0.1, 0.4, 0.4, 5);
    Box* front = box(0.3, 0.3, 0.4, 0.4, 3);
    back->onLeftClick = record;
    front->onLeftClick = record;
    pointAt(0.4, 0.4);
    EXPECT_TRUE(qnDispatchClick(1));
    EXPECT_EQ(clicked, std::vector<Box*>{front});
    // Outside the front box only the back one is under the pointer.
    clicked.clear();
    pointAt(0.2, 0.2);
    EXPECT_TRUE(qnDispatchClick(1));
    EXPECT_EQ(clicked, std::vector<Box*>{back});
    // Nothing under the pointer: the click is not taken.
    clicked.clear();
    pointAt(0.9, 0.9);
    EXPECT_FALSE(qnDispatchClick(1));
    EXPECT_TRUE(clicked.empty());
}

TEST_F(Dispatch, ABoxWithoutCallbackForTheButtonLetsItThrough) {
    // Created front first, so the sort has to move the back box before it.
    Box* front = box(0.3, 0.3, 0.4, 0.4, 3);
    Box* back = box(0.1, 0.1, 0.4, 0.4, 5);
    back->onLeftClick = record;
    front->onRightClick = record;
    pointAt(0.4, 0.4);
    EXPECT_TRUE(qnDispatchClick(1));
    EXPECT_EQ(clicked, std::vector<Box*>{back});
    clicked.clear();
    EXPECT_TRUE(qnDispatchClick(3));
    EXPECT_EQ(clicked, std::vector<Box*>{front});
    // The middle button never reaches boxes.
    clicked.clear();
    front->onLeftClick = record;
    back->onRightClick = record;
    EXPECT_FALSE(qnDispatchClick(2));
    EXPECT_TRUE(clicked.empty());
}

TEST_F(Dispatch, HiddenBoxesNeverTakeClicks) {
    Box* back = box(0.1, 0.1, 0.4, 0.4, 5);
    Box* front = box(0.3, 0.3, 0.4, 0.4, 3);
    back->onLeftClick = record;
    front->onLeftClick = record;
    front->visible = false;
    pointAt(0.4, 0.4);
    EXPECT_TRUE(qnDispatchClick(1));
    EXPECT_EQ(clicked, std::vector<Box*>{back});
    clicked.clear();
    back->visible = false;
    EXPECT_FALSE(qnDispatchClick(1));
    EXPECT_TRUE(clicked.empty());
}

TEST_F(Dispatch, ACallbackMayDestroyItsOwnBox) {
    Box* back = box(0.1, 0.1, 0.4, 0.4, 5);
    back->onLeftClick = record;
    for (int i = 0; i < 3; i++) box(0.0, 0.0, 0.01, 0.01, static_cast<uint8_t>(i));
    Box* back2 = box(0.3, 0.3, 0.4, 0.4, 3);
    back2->onLeftClick = destroySelf;
    pointAt(0.4, 0.4);
    EXPECT_TRUE(qnDispatchClick(1));
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(qnBoxes.count, 4u);
    // The next click reaches the box that was behind it.
    clicked.clear();
    EXPECT_TRUE(qnDispatchClick(1));
    EXPECT_EQ(clicked, std::vector<Box*>{back});
}

TEST_F(Dispatch, EqualDepthsKeepTheirOrder) {
    Box* first = box(0.1, 0.1, 0.4, 0.4, 4);
    Box* second = box(0.3, 0.3, 0.4, 0.4, 4);
    first->onLeftClick = record;
    second->onLeftClick = record;
    first->hoverable = second->hoverable = true;
    pointAt(0.4, 0.4);
    // The later one in the List is in front.
    EXPECT_TRUE(qnDispatchClick(1));
    EXPECT_EQ(clicked, std::vector<Box*>{second});
    EXPECT_EQ(qnFindHoveredBox(), second);
}

TEST_F(Dispatch, ClickFollowsTheDrawnShape) {
    // Rotated by 90 degrees about its centre: 72 x 256 pixels on screen.
    Box* b = box(0.4, 0.4, 0.2, 0.1, 1);
    qnRotateBox(b, true, 90, true, 0, 0);
    b->onLeftClick = record;
    pointAt(0.55, 0.45);
    EXPECT_FALSE(qnDispatchClick(1));
    pointAt(0.5, 0.3);
    EXPECT_TRUE(qnDispatchClick(1));
}

TEST_F(Dispatch, ClickTargetNamesWhatAPressAtAPointWouldReachAndRunsNothing) {
    Box* back = box(0.1, 0.1, 0.4, 0.4, 5);
    Box* front = box(0.3, 0.3, 0.4, 0.4, 3);
    Box* hidden = box(0.0, 0.0, 1.0, 1.0, 1);
    back->onLeftClick = record;
    back->onRightClick = record;
    front->onLeftClick = record;
    hidden->onLeftClick = record;
    hidden->visible = false;
    pointAt(0.9, 0.9);  // the pointer plays no part
    const struct {
        double x, y;
        uint8_t button;
        Box* target;
    } cases[] = {
        {0.4, 0.4, 1, front},   {0.2, 0.2, 1, back},    {0.4, 0.4, 3, back},
        {0.6, 0.6, 3, nullptr}, {0.9, 0.1, 1, nullptr}, {0.4, 0.4, 2, nullptr},
    };
    for (const auto& c : cases) EXPECT_EQ(qnClickTarget(c.button, c.x, c.y), c.target) << c.x << "," << c.y;
    EXPECT_TRUE(clicked.empty());
}

TEST_F(Dispatch, HoverSearch) {
    Box* hoverable = box(0.1, 0.1, 0.4, 0.4, 8);
    hoverable->hoverable = true;
    Box* cover = box(0.1, 0.1, 0.4, 0.4, 2);  // in front, not hoverable
    cover->onLeftClick = record;
    pointAt(0.3, 0.3);
    EXPECT_EQ(qnFindHoveredBox(), hoverable);
    // A hoverable box in front wins.
    cover->hoverable = true;
    EXPECT_EQ(qnFindHoveredBox(), cover);
    // Hidden boxes are never hovered.
    cover->visible = false;
    EXPECT_EQ(qnFindHoveredBox(), hoverable);
    hoverable->visible = false;
    EXPECT_EQ(qnFindHoveredBox(), nullptr);
    hoverable->visible = true;
    pointAt(0.6, 0.6);
    EXPECT_EQ(qnFindHoveredBox(), nullptr);
    // On the edge is outside.
    pointAt(0.1, 0.3);
    EXPECT_EQ(qnFindHoveredBox(), nullptr);
}

}  // namespace
