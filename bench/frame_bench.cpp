// CPU cost of one qnFrame with many visible boxes (each with a fill, a
// texture and an outline: three draws), against the empty frame measured in
// the same run. Needs an X display (an Xvfb will do); see bench/README.md.
//
//   bench_frame                       table for 0, 100, 1,000 and 5,000 boxes
//   bench_frame --parts fto           which parts each box has: fill,
//                                     texture, outline (default all three)
//   bench_frame --textures K          how many different images the boxes
//                                     show in turn (default 4)
//   bench_frame --warmup W            frames drawn before measuring (20)
//   bench_frame --boxes N --frames F  one size only (for callgrind: the
//                                     measured frames are the only ones
//                                     collected when run with
//                                     --collect-atstart=no)
#include <SDL.h>
#include <stdlib.h>
#include <unistd.h>
#include <valgrind/callgrind.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/app.h"
#include "engine/core/frame.h"
#include "engine/ui/box.h"
#include "engine/ui/texture.h"

namespace {

double seconds(clockid_t clock) {
    timespec t;
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

std::vector<Texture*> textures;
const char* parts = "fto";  // fill, texture, outline
int textureCount = 4;

// 16 x 16 images (four by default), so that the pass binds textures as a
// real screen does.
void makeTextures() {
    std::vector<uint8_t> pixels(16 * 16 * 4);
    for (int t = 0; t < textureCount; t++) {
        for (size_t i = 0; i < pixels.size(); i++)
            pixels[i] = static_cast<uint8_t>((i * 37 + static_cast<size_t>(t) * 91) & 0xff);
        textures.push_back(qnTextureFromPixels(16, 16, pixels.data(), true));
    }
}

// n boxes of 12.8 x 14.4 pixels on a grid over the 1280 x 720 window (100
// columns, 50 rows, wrapping), with depths 0 to 6 mixed.
void makeBoxes(int n) {
    for (int i = 0; i < n; i++) {
        Texture* t = std::strchr(parts, 't') ? textures[static_cast<size_t>(i) % textures.size()] : nullptr;
        Box* b = qnCreateBox(t, nullptr);
        const int cell = i % 5000;
        qnPlaceBox(b, (cell % 100) * 0.01, (cell / 100) * 0.02, 0.01, 0.02, static_cast<uint8_t>(i % 7));
        if (std::strchr(parts, 'f')) b->fillColour = 0xff203040u;
        if (std::strchr(parts, 'o')) b->borderColour = 0xff80c0ffu;
    }
}

void destroyBoxes() {
    while (qnBoxes.count) qnDestroyBox(qnListAt<Box>(&qnBoxes, 0));
}

struct Figures {
    double wall, process, thread;  // seconds per frame
};

Figures measure(int frames) {
    const double w0 = seconds(CLOCK_MONOTONIC), p0 = seconds(CLOCK_PROCESS_CPUTIME_ID),
                 t0 = seconds(CLOCK_THREAD_CPUTIME_ID);
    for (int i = 0; i < frames; i++) qnFrame();
    return {(seconds(CLOCK_MONOTONIC) - w0) / frames, (seconds(CLOCK_PROCESS_CPUTIME_ID) - p0) / frames,
            (seconds(CLOCK_THREAD_CPUTIME_ID) - t0) / frames};
}

// The median of several rounds, each field on its own.
Figures median(std::vector<Figures> rounds) {
    Figures m;
    auto pick = [&](double Figures::*field) {
        std::sort(rounds.begin(), rounds.end(),
                  [&](const Figures& a, const Figures& b) { return a.*field < b.*field; });
        return rounds[rounds.size() / 2].*field;
    };
    m.wall = pick(&Figures::wall);
    m.process = pick(&Figures::process);
    m.thread = pick(&Figures::thread);
    return m;
}

Figures run(int boxes, int frames, int rounds) {
    makeBoxes(boxes);
    measure(20);  // the driver compiles its shader variants in the first frames
    std::vector<Figures> all;
    for (int r = 0; r < rounds; r++) all.push_back(measure(frames));
    destroyBoxes();
    return median(all);
}

}  // namespace

int main(int argc, char** argv) {
    int onlyBoxes = -1, frames = 200, rounds = 5, warmup = 20;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--boxes") == 0) onlyBoxes = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--frames") == 0) frames = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--parts") == 0) parts = argv[i + 1];
        else if (std::strcmp(argv[i], "--warmup") == 0) warmup = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--textures") == 0) textureCount = std::max(1, std::atoi(argv[i + 1]));
    }
    // A folder of its own for the settings files the engine reads.
    char dir[] = "/tmp/bench-frame-XXXXXX";
    if (!mkdtemp(dir) || chdir(dir) != 0) return 2;
    qnInit("Quarn frame benchmark");
    SDL_SetWindowSize(qnWindow(), 1280, 720);
    qnSetVSync(false);
    // Only the frame itself: no garbage-collection hook runs while measuring.
    qnSetGCPeriod(1e12);
    makeTextures();
    for (int i = 0; i < 50; i++) qnFrame();  // until the window has its size

    if (onlyBoxes >= 0) {
        makeBoxes(onlyBoxes);
        measure(warmup);
        CALLGRIND_TOGGLE_COLLECT;
        const Figures f = measure(frames);
        CALLGRIND_TOGGLE_COLLECT;
        std::printf("%d boxes, %d frames: %.1f us wall, %.1f us process CPU per frame\n", onlyBoxes, frames,
                    f.wall * 1e6, f.process * 1e6);
    } else {
        const Figures base = run(0, frames, rounds);
        std::printf("%8s %14s %14s %14s %16s %16s\n", "boxes", "wall us/frame", "CPU us/frame", "main us/frame",
                    "CPU us/box", "main us/box");
        std::printf("%8d %14.1f %14.1f %14.1f %16s %16s\n", 0, base.wall * 1e6, base.process * 1e6, base.thread * 1e6,
                    "-", "-");
        for (int n : {100, 1000, 5000}) {
            const Figures f = run(n, std::max(10, frames * 100 / n), rounds);
            std::printf("%8d %14.1f %14.1f %14.1f %16.3f %16.3f\n", n, f.wall * 1e6, f.process * 1e6, f.thread * 1e6,
                        (f.process - base.process) * 1e6 / n, (f.thread - base.thread) * 1e6 / n);
        }
    }
    std::fflush(stdout);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return 0;
}
