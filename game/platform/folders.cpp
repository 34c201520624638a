/*
 * Decides which folder the process runs in and where the settings go, then applies that.
 * chooseGameFolders only looks for the splash picture and returns paths; settleGameFolders gathers
 * its inputs from SDL, the environment and the user database, and acts on the answer. An empty
 * data path means that nothing is changed.
 */
#include "game/platform/folders.h"

#include <SDL.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/core/app.h"
#include "game/ui/look.h"

namespace fs = std::filesystem;

// The error_code form does not throw: a folder that cannot be looked into counts as one without
// pictures.
static bool holdsPictures(const fs::path& folder) {
    std::error_code error;
    return fs::is_regular_file(folder / SplashImage, error);
}

GameFolders chooseGameFolders(const std::string& workingFolder, const std::string& programFolder,
                              const char* xdgDataHome, const std::string& home) {
    GameFolders folders;
    if (holdsPictures(workingFolder) || programFolder.empty()) return folders;
    // Relative to the program, so that an installed tree works wherever it
    // is moved to.
    const fs::path shared = (fs::path(programFolder) / ".." / "share" / "rowdrop").lexically_normal();
    if (!holdsPictures(shared)) return folders;
    folders.data = shared.string();
    // The XDG rules ignore a relative path in the variable.
    if (xdgDataHome && xdgDataHome[0] == '/') folders.settings = (fs::path(xdgDataHome) / "rowdrop").string();
    else folders.settings = (fs::path(home) / ".local" / "share" / "rowdrop").string();
    return folders;
}

bool prepareSettingsFolder(const std::string& folder, std::string* why) {
    fs::path made;
    // Walks down from the top, as mkdir makes one level at a time: "/home/a/.local" tries "/",
    // "/home", "/home/a" and then "/home/a/.local". Levels already there answer EEXIST and are
    // passed over.
    for (const fs::path& part : fs::path(folder)) {
        made /= part;
        if (mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) {
            *why = "cannot create " + made.string() + " (" + std::strerror(errno) + ")";
            return false;
        }
    }
    // mkdir answers "exists" for a file of that name too.
    struct stat info;
    // Becomes 0 when the path is a folder, ENOTDIR when it is something else, and stat's own error
    // when it cannot be looked at.
    const int missing = stat(folder.c_str(), &info) != 0 ? errno : S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
    if (missing) {
        *why = "cannot create " + folder + " (" + std::strerror(missing) + ")";
        return false;
    }
    // Making a file in a folder needs search permission as well as write permission.
    if (access(folder.c_str(), W_OK | X_OK) != 0) {
        *why = folder + " cannot be written (" + std::strerror(errno) + ")";
        return false;
    }
    return true;
}

// HOME when it names a folder, else the user's entry in the user database.
static std::string homeFolder() {
    const char* home = std::getenv("HOME");
    // Only an absolute path is taken, since a relative one would change its meaning after the
    // chdir in settleGameFolders.
    if (home && home[0] == '/') return home;
    const passwd* user = getpwuid(getuid());
    if (user && user->pw_dir && user->pw_dir[0] == '/') return user->pw_dir;
    return "/";
}

void settleGameFolders() {
    char* base = SDL_GetBasePath();
    const std::string programFolder = base ? base : "";
    SDL_free(base);
    std::error_code error;
    const std::string working = fs::current_path(error).string();
    const GameFolders folders = chooseGameFolders(working, programFolder, std::getenv("XDG_DATA_HOME"), homeFolder());
    if (folders.data.empty()) return;
    if (chdir(folders.data.c_str()) != 0) {
        std::fprintf(stderr, "rowdrop: cannot enter the data folder %s (%s)\n", folders.data.c_str(),
                     std::strerror(errno));
        return;
    }
    // Reached only once the process is in the data folder; when chdir fails, the engine is not
    // given a settings folder.
    qnSetSettingsFolder(folders.settings.c_str());
    std::string why;
    if (!prepareSettingsFolder(folders.settings, &why))
        std::fprintf(stderr, "rowdrop: settings and key binds will not be saved: %s\n", why.c_str());
}
