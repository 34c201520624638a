// rowdrop-sound OUTPUT_DIR
//
// Synthesises every sound the game plays and writes them as Ogg Vorbis under
// OUTPUT_DIR (the names of tools/sound/sound_files.h; what each one is, in
// tools/sound/sounds.h). Each file is first written under a temporary name
// and renamed only once all of them are done, so a failed run never leaves a
// half-made set that the build takes as current.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/sound/ogg_writer.h"
#include "tools/sound/sound_files.h"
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
    namespace fs = std::filesystem;
    fs::path root = argv[1];
    std::error_code error;
    fs::create_directories(root / "rd", error);
    if (error) {
        std::fprintf(stderr, "rowdrop-sound: cannot make %s: %s\n", (root / "rd").c_str(), error.message().c_str());
        return 1;
    }

    bool ok = true;
    for (int i = 0; i < SoundFileCount && ok; i++) {
        const std::string temporary = (root / SoundFileNames[i]).string() + ".part";
        ok = encodeOgg(temporary, 1, SampleRate, makeSound(static_cast<SoundFile>(i)), OggQuality);
        if (!ok) std::fprintf(stderr, "rowdrop-sound: cannot write %s\n", temporary.c_str());
    }
    for (const char* name : SoundFileNames) {
        fs::path final = root / name;
        fs::path temporary = final.string() + ".part";
        if (ok) {
            fs::rename(temporary, final, error);
            if (error) {
                std::fprintf(stderr, "rowdrop-sound: cannot write %s: %s\n", final.c_str(), error.message().c_str());
                ok = false;
            }
        }
        fs::remove(temporary, error);
    }
    return ok ? 0 : 1;
}
