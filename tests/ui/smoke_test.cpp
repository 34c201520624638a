#include <gtest/gtest.h>

#include "engine/ui/box.h"
#include "engine/ui/texture.h"
#include "tests/support/engine_main.h"

TEST(Smoke, FilledBoxLandsWhereExpected) {
    setWindowSize(1280, 720);
    Box* b = qnCreateBox(nullptr, nullptr);
    qnPlaceBox(b, 0.25, 0.25, 0.5, 0.5, 10);
    b->fillColour = 0xff0000ffu;
    runFrames(1);
    int w, h;
    auto frame = readFrame(&w, &h);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(pixelAt(frame, w, 640, 360), 0xff0000ffu);
    EXPECT_EQ(pixelAt(frame, w, 100, 100) & 0xffffff, 0u);
    Font* f = qnLoadFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    ASSERT_NE(f, nullptr);
    Box* t = qnCreateBox(qnRenderText("Hello", 0xffffffffu, f), nullptr);
    qnPlaceBox(t, 0.0, 0.0, 0.5, 0.2, 5);
    runFrames(1);
    frame = readFrame(&w, &h);
    int white = 0;
    for (int y = 0; y < 144; y++)
        for (int x = 0; x < 640; x++) white += (pixelAt(frame, w, x, y) & 0xffffff) == 0xffffff;
    EXPECT_GT(white, 500);
    destroyAllBoxes();
}
