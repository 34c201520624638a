/*
 * Starts the engine once in a fresh temporary folder and gives tests the helpers that step it
 * frame by frame, read its pixels and reset its boxes. main enters the folder before qnInit, and
 * every test then runs in that one process, sharing the same window and engine state.
 */
#include "tests/support/engine_main.h"

#include <SDL.h>
#include <glad/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "engine/core/app.h"
#include "engine/core/frame.h"
#include "engine/core/frame_state.h"
#include "engine/ui/box.h"
#include "tests/support/process.h"

static std::string dir;

const std::string& engineTestDir() { return dir; }

void runFrames(int n) {
    for (int i = 0; i < n; i++) qnFrame();
}

std::vector<uint32_t> readFrame(int* width, int* height) {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(qnWindow(), &w, &h);
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h), flipped(pixels.size());
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // OpenGL returns the bottom row first, so row y is copied to row h - 1 - y: with h = 720, row
    // 0 lands in row 719.
    for (int y = 0; y < h; y++)
        std::copy(pixels.begin() + static_cast<long>(y) * w, pixels.begin() + static_cast<long>(y + 1) * w,
                  flipped.begin() + static_cast<long>(h - 1 - y) * w);
    if (width) *width = w;
    if (height) *height = h;
    return flipped;
}

uint32_t pixelAt(const std::vector<uint32_t>& frame, int width, int x, int y) {
    return frame[static_cast<size_t>(y) * width + x];
}

void setWindowSize(int width, int height) {
    SDL_SetWindowSize(qnWindow(), width, height);
    // Gives up quietly after 200 tries; a test that depends on the size has to check it.
    for (int i = 0; i < 200; i++) {
        runFrames(1);
        if (qnFrameState.window.width == width && qnFrameState.window.height == height) break;
        SDL_Delay(5);
    }
    runFrames(2);
}

void destroyAllBoxes() {
    while (qnBoxes.count) qnDestroyBox(qnListAt<Box>(&qnBoxes, 0));
}

// Weak, so a test program can define its own version to put files in the folder before qnInit
// runs.
__attribute__((weak)) void prepareEngineTestDir(const std::string&) {}

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    dir = makeTempDir("quarn-test");
    if (dir.empty() || chdir(dir.c_str()) != 0) return 2;
    prepareEngineTestDir(dir);
    qnInit("Quarn test");
    const int result = RUN_ALL_TESTS();
    std::fflush(stdout);
    removeTree(dir);
    return result;
}
