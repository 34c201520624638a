/*
 * Runs the about screen as a loop of its own: runAboutScreen builds two buttons, steps frames with
 * backFlag as the signal to leave, then destroys them. The licence button needs no flag, since its
 * click opens the notice directly.
 */
#include "game/about_screen.h"

#include <SDL.h>

#include <cstdlib>
#ifndef _WIN32
#include <unistd.h>
#endif

#include "engine/ui/box.h"
#include "game/ui/look_box.h"
#include "game/ui/menu_button.h"
#include "game/ui/screen.h"

static uint8_t backFlag = 0;

static void goBack(Box*) { backFlag = 1; }
static void showLicense(Box*) { openEnetLicense(); }

std::string fileUrl(const std::string& absolutePath) {
    static const char hex[] = "0123456789ABCDEF";
    std::string url = "file://";
    // Read as unsigned so that bytes from 128 up still give hex indexes from 0 to 15: a space
    // becomes %20, the byte 0xE9 becomes %E9.
    for (unsigned char c : absolutePath) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.' || c == '~' || c == '/';
        if (plain) {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return url;
}

void openEnetLicense() {
#ifdef _WIN32
    (void)std::system("notepad LICENSE.enet.txt");
#else
    // No shell: SDL hands the URL to the desktop's opener as one argument
    // and does not wait for the viewer.
    char* cwd = getcwd(nullptr, 0);
    if (!cwd) return;
    std::string path = cwd;
    std::free(cwd);
    // In the root folder the path already ends in '/'.
    if (path.empty() || path.back() != '/') path += '/';
    (void)SDL_OpenURL(fileUrl(path + "LICENSE.enet.txt").c_str());
#endif
}

void runAboutScreen() {
    // The flag outlives the screen and still holds 1 after an earlier visit ended by goBack.
    backFlag = 0;
    Box* license = createMenuButton(LicenseButton, showLicense);
    Box* back = createMenuButton(AboutBackButton, goBack);

    while (screenStep(&backFlag)) {}

    qnDestroyBox(license);
    qnDestroyBox(back);
}
