// rowdrop-art OUTPUT_DIR TITLE_FONT
//
// Draws every picture the game loads and writes them under OUTPUT_DIR
// ("rd/*.png" and the scroll arrows beside it). Each file is first written
// under a temporary name and renamed only once all of them are done, so a
// failed run never leaves a half-made set that the build takes as current.
#include "tools/art/art.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

struct Picture {
    const char* fileName;
    Image image;
};

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: rowdrop-art OUTPUT_DIR TITLE_FONT\n");
        return 2;
    }
    namespace fs = std::filesystem;
    fs::path root = argv[1];
    std::error_code error;
    fs::create_directories(root / "rd", error);
    if (error) {
        std::fprintf(stderr, "rowdrop-art: cannot make %s: %s\n", (root / "rd").c_str(), error.message().c_str());
        return 1;
    }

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

    bool ok = true;
    for (const Picture& picture : pictures) {
        std::string temporary = (root / picture.fileName).string() + ".part";
        ok = ok && savePng(picture.image, temporary.c_str());
    }
    for (const Picture& picture : pictures) {
        fs::path final = root / picture.fileName;
        fs::path temporary = final.string() + ".part";
        if (ok) {
            fs::rename(temporary, final, error);
            if (error) {
                std::fprintf(stderr, "rowdrop-art: cannot write %s: %s\n", final.c_str(), error.message().c_str());
                ok = false;
            }
        }
        fs::remove(temporary, error);
    }
    return ok ? 0 : 1;
}
