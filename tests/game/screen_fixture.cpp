#include "tests/game/screen_fixture.h"

#include <SDL.h>
#include <SDL_image.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/app.h"
#include "engine/ui/box.h"
#include "engine/ui/texture.h"
#include "game/rules.h"
#include "tests/support/engine_main.h"
#include "tests/support/process.h"

// Stand-ins for pictures the build does not ship yet: small real PNG files,
// one plain colour each, so that every box has a texture of its own.
static void drawMissingPictures() {
    static const char* const names[] = {
        "rd/splash.png",     "rd/square.png",   "rd/leftside.png",    "rd/rightside.png",
        "rd/topleft.png",    "rd/topright.png", "rd/bottomleft.png",  "rd/bottomright.png",
        "rd/arrow.png",      "rd/coin_red.png", "rd/coin_blue.png",
    };
    // Never write into the build's own folder of pictures.
    struct stat st;
    if (lstat((engineTestDir() + "/rd").c_str(), &st) == 0) return;
    mkdir((engineTestDir() + "/rd").c_str(), 0755);
    uint32_t colour = 0xff203040u;
    for (const char* name : names) {
        const std::string path = engineTestDir() + "/" + name;
        colour += 0x00101010u;
        if (fileExists(path)) continue;
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ABGR8888);
        SDL_FillRect(s, nullptr, colour);
        IMG_SavePNG(s, path.c_str());
        SDL_FreeSurface(s);
    }
}

void ScreenTest::SetUpTestSuite() {
    static bool linked = false;
    if (linked) return;
    linked = true;
    linkGameFiles(engineTestDir());
    // Labels need a font even before the build ships its own.
    const std::string font = engineTestDir() + "/seguisym.ttf";
    if (!fileExists(font)) (void)symlink("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", font.c_str());
    drawMissingPictures();
}

void ScreenTest::SetUp() {
    setWindowSize(1280, 720);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    qnCancelQuit();
}

void ScreenTest::TearDown() {
    // Every screen destroys whatever it created.
    EXPECT_EQ(qnBoxes.count, 0u);
    destroyAllBoxes();
    qnCancelQuit();
}

std::string boardText(const Board* board) {
    std::string text;
    for (int r = 0; r < BoardRows; r++) {
        if (r) text += '/';
        for (int c = 0; c < BoardColumns; c++) text += ".RB"[boardCell(board, c, r) % 3];
    }
    return text;
}

std::string textureKey(const Box* box) {
    return box && box->texture && box->texture->key ? box->texture->key : "";
}
