// rowdrop-sound OUTPUT_DIR
//
// Synthesises every sound the game plays and writes them as Ogg Vorbis under
// OUTPUT_DIR (the names of game/ui/sound_files.h; what each one is, in
// tools/sound/sounds.h), all or nothing.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "game/ui/sound_files.h"
#include "tools/common/file_set.h"
#include "tools/sound/ogg_writer.h"
#include "tools/sound/sounds.h"

// High enough that Vorbis keeps the knock's attack crisp; the files stay a
// few kilobytes each.
static constexpr float OggQuality = 0.7f;

static Signal makeSound(SoundFile file) {
    switch (file) {
    case SoundLand1:
    case SoundLand2:
    case SoundLand3:
    case SoundLand4:
    case SoundLand5:
    case SoundLand6: return landingKnock(file - SoundLand1);
    case SoundWin: return winJingle();
    case SoundLoss: return lossJingle();
    case SoundDraw: return drawJingle();
    case SoundMatchStart: return matchStartJingle();
    case SoundInvite: return inviteChime();
    case SoundClick: return buttonClick();
    case SoundFileCount: break;
    }
    return {};
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: rowdrop-sound OUTPUT_DIR\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    if (!makeOutputFolder("rowdrop-sound", root, "rd")) return 1;
    const std::vector<std::string> names(std::begin(SoundFileNames), std::end(SoundFileNames));
    const bool ok = writeFileSet("rowdrop-sound", root, names, [](size_t i, const std::string& temporary) {
        const bool written = encodeOgg(temporary, 1, SampleRate, makeSound(static_cast<SoundFile>(i)), OggQuality);
        if (!written) std::fprintf(stderr, "rowdrop-sound: cannot write %s\n", temporary.c_str());
        return written;
    });
    return ok ? 0 : 1;
}
