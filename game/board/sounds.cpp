#include "game/board/sounds.h"

#include <SDL.h>

#include "engine/audio/mixer.h"
#include "engine/audio/sound.h"
#include "engine/audio/sound_source.h"
#include "engine/core/app.h"
#include "engine/core/frame.h"
#include "engine/core/gc.h"
#include "engine/ui/box.h"
#include "game/board/board_view.h"

// The generator writes 44.1 kHz: the device runs at that rate, so the mixer
// copies the sources frame by frame. Buffers of 1024 frames (23 ms) keep a
// knock close to the frame that landed the coin.
constexpr int SoundRate = 44100;
constexpr double SoundBufferSeconds = 1024.5 / SoundRate;
constexpr uint8_t SoundChannels = 2;

struct GameSounds {
    SoundSource* sources[SoundFileCount] = {};  // one per file, from startGameSounds on
    bool waiting = false;                       // a result waits for the falling coin
    SoundFile afterLanding = SoundWin;          // the result that waits
};

static GameSounds gameSounds;

// Nothing plays the sounds most of the time: claimed here, they stay loaded
// instead of being read again for each use. Runs on the Bulk Handler threads
// and only reads what startGameSounds wrote before installing it.
static bool claimGameSound(SoundSource* source) {
    for (SoundSource* own : gameSounds.sources)
        if (own == source) return true;
    return false;
}

// A button is what lights up under the pointer and answers a left press; the
// column arrows answer with the coin's knock instead, and panels that only
// swallow presses are not buttons.
static void clickButton(Box* box, uint8_t button) {
    if (button != 1 || !box->hoverable || box->onLeftClick == qnDoNothing || arrowColumn(box) >= 0) return;
    playGameSound(SoundClick);
}

// The board's falling coin came to rest in row: its knock, and the result
// that waited for it.
static void knockCoin(void* context, int row) {
    GameSounds& sounds = *static_cast<GameSounds*>(context);
    playGameSound(landingSound(row));
    if (sounds.waiting) playGameSound(sounds.afterLanding);
    sounds.waiting = false;
}

// The board was emptied before its falling coin landed: nothing waits for
// it any more.
static void forgetResult(void* context) { static_cast<GameSounds*>(context)->waiting = false; }

static BoardViewHook boardSounds = {.coinRested = knockCoin, .cleared = forgetResult, .context = &gameSounds};

void startGameSounds() {
    // A result left waiting while nobody heard the board is not played now.
    gameSounds = {};
    qnOpenAudio(true, SoundBufferSeconds, SoundChannels, SoundRate, AUDIO_S16LSB);
    for (int i = 0; i < SoundFileCount; i++) gameSounds.sources[i] = qnLoadOgg(SoundFileNames[i]);
    qnAddSoundSourceUsedHook(claimGameSound);
    qnSetClickCallback(clickButton);
    addBoardViewHook(&boardSounds);
}

void stopGameSounds() {
    removeBoardViewHook(&boardSounds);
    qnSetClickCallback(nullptr);
    qnRemoveSoundSourceUsedHook(claimGameSound);
    gameSounds = {};
}

void playGameSound(SoundFile file) {
    if (file >= SoundFileCount || !gameSounds.sources[file]) return;
    // Freed by the garbage collection once it has played.
    qnCreateSound(gameSounds.sources[file], true, true, false, 1.0, 1.0);
}

void playGameSoundAfterLanding(SoundFile file) {
    if (!boardView.fallingCoin) {
        playGameSound(file);
        return;
    }
    gameSounds.waiting = true;
    gameSounds.afterLanding = file;
}
