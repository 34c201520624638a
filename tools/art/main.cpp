// rowdrop-art OUTPUT_DIR TITLE_FONT
//
// Draws every picture the game loads and writes them under OUTPUT_DIR
// ("rd/*.png" and the scroll arrows beside it), all or nothing.
#include "tools/art/art.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/common/file_set.h"

struct Picture {
    const char* fileName;
    Image image;
};

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: rowdrop-art OUTPUT_DIR TITLE_FONT\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    if (!makeOutputFolder("rowdrop-art", root, "rd")) return 1;

    const int cell = 256;
    Image splash;
    if (!paintSplash(128, argv[2], &splash)) return 1;
    std::vector<Picture> pictures = {
        {"rd/splash.png", splash},
        {"rd/square.png", paintSquare(cell)},
        {"rd/leftside.png", paintSide(cell, false)},
        {"rd/rightside.png", paintSide(cell, true)},
        {"rd/topleft.png", paintCorner(cell, false, false)},
        {"rd/topright.png", paintCorner(cell, true, false)},
        {"rd/bottomleft.png", paintCorner(cell, false, true)},
        {"rd/bottomright.png", paintCorner(cell, true, true)},
        {"rd/arrow.png", paintArrow(cell)},
        {"rd/coin_red.png", paintCoin(cell, CoinRed)},
        {"rd/coin_blue.png", paintCoin(cell, CoinBlue)},
        {"rd/spinner2.png", paintSpinner(cell)},
        {"tick-up.png", paintTick(64, true)},
        {"tick-down.png", paintTick(64, false)},
    };

    std::vector<std::string> names;
    for (const Picture& picture : pictures) names.push_back(picture.fileName);
    const bool ok = writeFileSet("rowdrop-art", root, names, [&](size_t i, const std::string& temporary) {
        return savePng(pictures[i].image, temporary.c_str());
    });
    return ok ? 0 : 1;
}
