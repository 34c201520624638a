/*
 * Gives the screen tests a known starting state and lets them read boxes, board and sounds as
 * plain text and numbers. The game's files are linked once per process; SetUp then fixes the
 * window size and drops old input before each test, and TearDown reports and clears leftover
 * boxes. The sound helpers work on the engine's own list of sounds, so a count covers only those
 * not yet collected.
 */
#include "tests/game/screen_fixture.h"

#include <SDL.h>

#include <cstdlib>

#include "engine/audio/sound.h"
#include "engine/audio/sound_source.h"
#include "engine/core/app.h"
#include "engine/core/engine_state.h"
#include "engine/ui/box.h"
#include "engine/ui/texture.h"
#include "game/board/board_view.h"
#include "rules/board.h"
#include "tests/game/board/sound_count.h"
#include "tests/support/engine_main.h"
#include "tests/support/process.h"

void ScreenTest::SetUpTestSuite() {
    // Each suite built on this fixture calls this function, but they share one engine folder, so
    // the links are made only the first time.
    static bool linked = false;
    if (linked) return;
    linked = true;
    // The engine runs in a fresh folder: give it the game's pictures and
    // label font, as the run folder has them.
    linkGameFiles(engineTestDir());
}

void ScreenTest::SetUp() {
    ASSERT_TRUE(fileExists(engineTestDir() + "/rd/coin_red.png"));
    ASSERT_TRUE(fileExists(engineTestDir() + "/seguisym.ttf"));
    setWindowSize(1280, 720);
    // A click or quit left over from an earlier test would otherwise act on this test's first
    // frame.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    qnCancelQuit();
}

void ScreenTest::TearDown() {
    // Every screen destroys whatever it created.
    EXPECT_EQ(qnBoxes.count, 0u);
    // The check above does not stop the function, so leftovers are cleared and cannot fail the
    // next test too.
    destroyAllBoxes();
    qnCancelQuit();
}

std::string boardText(const Board* board) {
    std::string text;
    for (int r = 0; r < BoardRows; r++) {
        if (r) text += '/';
        // Relies on the cell values 0 empty, 1 red and 2 blue.
        for (int c = 0; c < BoardColumns; c++) text += ".RB"[boardCell(board, c, r) % 3];
    }
    return text;
}

std::string textureKey(const Box* box) { return box && box->texture && box->texture->key ? box->texture->key : ""; }

std::string marksShown() {
    std::string text;
    for (int r = 0; r < BoardRows; r++) {
        if (r) text += '/';
        for (int c = 0; c < BoardColumns; c++) {
            const Box* mark = boardView.winMarks[cellIndex(c, r)];
            const bool ring = mark && mark->visible && textureKey(mark) == WinMarkImage && mark->x == boardCellX(c) &&
                              mark->y == boardCellY(r) && mark->w == PieceSize && mark->h == PieceSize &&
                              mark->keepAspect && mark->z == WinMarkZ;
            text += !mark ? '.' : ring ? 'X' : '?';
        }
    }
    return text;
}

void useSilentAudioDevice() {
    // SDL chooses its driver when the audio subsystem starts, so the variable is set before the
    // restart.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SDL_InitSubSystem(SDL_INIT_AUDIO);
}

int soundsPlayed(SoundFile file) {
    const SoundSource* source = qnLoadOgg(SoundFileNames[file]);
    int count = 0;
    // Keeps the audio callback from running while the list is walked. Sources are compared by
    // pointer, so the count needs qnLoadOgg to return the same source for the same file.
    SDL_LockAudio();
    for (uint64_t i = 0; i < qnSounds.count; i++) count += qnListAt<Sound>(&qnSounds, i)->source == source;
    SDL_UnlockAudio();
    return count;
}

void pauseSoundCollection() { qnSetGCPeriod(1e9); }

void resumeSoundCollection() { qnSetGCPeriod(EngineState{}.gcPeriod); }
