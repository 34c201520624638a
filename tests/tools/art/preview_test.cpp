// The art preview, run as a developer runs it on the build's run folder: it
// composes every screen at every size, and draws the boxes where the game's
// look puts them.
#include <gtest/gtest.h>

#include <string>

#include "game/ui/look.h"
#include "tests/support/process.h"
#include "tests/tools/art/picture.h"

namespace {

TEST(ArtPreview, ComposesEveryScreenAtEverySize) {
    const std::string dir = makeTempDir("preview");
    const ChildResult r = runChild({ROWDROP_ART_PREVIEW, testEnv("ROWDROP_RUN_DIR", "run"), dir}, {}, 600);
    ASSERT_TRUE(r.exited) << r.err;
    EXPECT_EQ(r.exitCode, 0) << r.err;

    const int sizes[][2] = {{1280, 720}, {720, 1280}, {1920, 1080}};
    for (const auto& size : sizes)
        for (const char* scene : {"board", "board-corners-first", "board-won", "menu", "lobby"}) {
            const std::string name =
                std::string(scene) + "-" + std::to_string(size[0]) + "x" + std::to_string(size[1]) + ".png";
            SCOPED_TRACE(name);
            Picture p;
            ASSERT_TRUE(loadPicture(dir + "/" + name, &p));
            EXPECT_EQ(p.width, size[0]);
            EXPECT_EQ(p.height, size[1]);
        }

    // On the menu the pointer is over the local game's button: its hover fill
    // shows just inside its outline, and the online button beside it stays
    // unfilled (black). Neither label reaches that far out.
    Picture menu;
    ASSERT_TRUE(loadPicture(dir + "/menu-1280x720.png", &menu));
    const auto inside = [&](const ButtonLayout& b) {
        return menu.at(static_cast<int>(b.place.x * 1280) + 4, static_cast<int>(b.place.y * 720) + 4);
    };
    const uint8_t* hovered = inside(LocalButton);
    EXPECT_EQ(hovered[0], ButtonHoverFill & 0xff);
    EXPECT_EQ(hovered[1], (ButtonHoverFill >> 8) & 0xff);
    EXPECT_EQ(hovered[2], (ButtonHoverFill >> 16) & 0xff);
    const uint8_t* plain = inside(OnlineButton);
    EXPECT_EQ(plain[0] + plain[1] + plain[2], 0);
    removeTree(dir);
}

}  // namespace
