// The SWAG loader on arbitrary files: whatever the bytes, the load finishes,
// stays within the data the file holds, and every sample lies in [-1, 1).
#include <SDL.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/audio/sound_source.h"

// One file, rewritten for every input and removed at exit.
struct InputFile {
    InputFile() {
        char name[] = "/tmp/fuzz_swag-XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0) std::abort();
        close(fd);
        path = name;
    }
    ~InputFile() { unlink(path.c_str()); }
    std::string path;
};

static const std::string& inputPath() {
    static InputFile file;
    return file.path;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* f = std::fopen(inputPath().c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);

    SoundSource* s = qnLoadSwag(inputPath().c_str());
    while (s->loadState.load(std::memory_order_acquire) != LoadFinished) SDL_Delay(0);
    const uint32_t frames = s->frames.load(std::memory_order_acquire);
    if (s->samples) {
        if (s->channels != 1 && s->channels != 2) std::abort();
        if (size < 11 || frames > (size - 11) / (2u * s->channels)) std::abort();
        for (uint64_t i = 0; i < uint64_t{frames} * s->channels; i++)
            if (!(s->samples[i] >= -1.0f && s->samples[i] < 1.0f)) std::abort();
    } else if (frames != 0) {
        std::abort();
    }
    qnFreeSoundSource(s);
    return 0;
}
