// rowdrop-art OUTPUT_DIR TITLE_FONT [ICON_DIR SIZE...]
//
// Draws every picture the game loads and writes them under OUTPUT_DIR
// ("rd/*.png" and the scroll arrows beside it), all or nothing. Given an
// ICON_DIR, also draws the desktop's icon at each SIZE (pixels) into it, laid
// out as an icon theme is ("48x48/apps/rowdrop.png").
#include "tools/art/art.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/common/file_set.h"

struct Picture {
    std::string fileName;
    Image image;
};

static bool writePictures(const std::filesystem::path& root, const std::vector<Picture>& pictures) {
    std::vector<std::string> names;
    for (const Picture& picture : pictures) names.push_back(picture.fileName);
    return writeFileSet("rowdrop-art", root, names, [&](size_t i, const std::string& temporary) {
        return savePng(pictures[i].image, temporary.c_str());
    });
}

// The icon theme's sizes from the command line; false on one that is not a
// sensible icon size.
static bool iconSizes(int count, char** texts, std::vector<int>* sizes) {
    for (int i = 0; i < count; i++) {
        char* end = nullptr;
        const long size = std::strtol(texts[i], &end, 10);
        if (*end || size < 8 || size > 1024) {
            std::fprintf(stderr, "rowdrop-art: not an icon size: %s\n", texts[i]);
            return false;
        }
        sizes->push_back(static_cast<int>(size));
    }
    return true;
}

int main(int argc, char** argv) {
    std::vector<int> sizes;
    if (argc < 3 || argc == 4 || (argc > 4 && !iconSizes(argc - 4, argv + 4, &sizes))) {
        std::fprintf(stderr, "usage: rowdrop-art OUTPUT_DIR TITLE_FONT [ICON_DIR SIZE...]\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    if (!makeOutputFolder("rowdrop-art", root, "rd")) return 1;

    const int cell = 256;
    Image splash;
    if (!paintSplash(128, argv[2], &splash)) return 1;
    const std::vector<Picture> pictures = {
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
        {WinMarkImage, paintWinRing(cell)},
        {"tick-up.png", paintTick(64, true)},
        {"tick-down.png", paintTick(64, false)},
        {WindowIconImage, paintIcon(128)},
    };
    if (!writePictures(root, pictures)) return 1;
    if (sizes.empty()) return 0;

    const std::filesystem::path iconRoot = argv[3];
    std::vector<Picture> icons;
    for (int size : sizes) {
        const std::string folder = std::to_string(size) + "x" + std::to_string(size) + "/apps";
        if (!makeOutputFolder("rowdrop-art", iconRoot, folder.c_str())) return 1;
        icons.push_back({folder + "/rowdrop.png", paintIcon(size)});
    }
    return writePictures(iconRoot, icons) ? 0 : 1;
}
