// What the real game plays, heard through SDL's disk audio driver (a real
// audio device that writes what the mixer outputs, silence included, into a
// file at real-time pace): after a coin lands the file holds its knock,
// sample for sample; muted while away, or at master volume 0, it holds
// silence.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/audio/sound_source.h"
#include "game/ui/sound_files.h"
#include "tests/engine/core/file_bytes.h"
#include "tests/support/audio_files.h"
#include "tests/support/board_picture.h"
#include "tests/support/desktop.h"
#include "tests/support/game_window.h"
#include "tests/support/process.h"

namespace {

const WindowGeometry g{GameWindowTest::W, GameWindowTest::H};
// The game's device: 44.1 kHz, two channels of signed 16-bit samples.
constexpr size_t FrameBytes = 4;
constexpr double Rate = 44100;

class SoundOutput : public GameWindowTest {
protected:
    void TearDown() override {
        if (game.running()) {
            EXPECT_TRUE(requestClose(window));
            const ChildResult r = game.wait(60);
            EXPECT_TRUE(r.exited && r.exitCode == 0) << r.err;
        }
        GameWindowTest::TearDown();
    }

    std::string output() const { return dir + "/out.raw"; }
    size_t written() const {
        struct stat s {};
        return stat(output().c_str(), &s) == 0 ? static_cast<size_t>(s.st_size) : 0;
    }

    // Starts the game with this "settings" file (none: the defaults), its
    // sound going into the output file, and opens the local match.
    void startHeard(const std::string& settings = "") {
        if (!settings.empty()) {
            ASSERT_TRUE(writeFile(dir + "/settings", settings));
        }
        ASSERT_NO_FATAL_FAILURE(start({"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + output()}));
        ASSERT_TRUE(until(mainMenuShown));
        ASSERT_TRUE(clickAt(window, g.px(0.5), g.py(0.5)));  // "Local 2-Player Game (Offline)"
        ASSERT_TRUE(until(boardShownAtAll));
        parkPointer();
        // The button's click has been played out.
        usleep(300000);
    }

    // Drops the mover's coin into column (row 0), waits until it rests
    // there and a second more has been played, and gives what was played
    // from just before the drop: the left channel (the right must be the
    // same: the sounds are mono).
    void dropAndListen(int column, char mover, std::vector<int16_t>* left) {
        const size_t from = written() / FrameBytes * FrameBytes;
        ASSERT_TRUE(clickAt(window, g.cellX(column), g.arrowY()));
        parkPointer();
        ASSERT_TRUE(until([&](const Picture& p) { return cellShows(p, column, 0) == mover; }));
        const size_t until = written() + static_cast<size_t>(Rate) * FrameBytes;
        ASSERT_TRUE(waitUntil([&] { return written() >= until; }, 30)) << "the device stopped writing";
        const std::string bytes = readFile(output());
        left->clear();
        for (size_t i = from; i + FrameBytes <= bytes.size(); i += FrameBytes) {
            int16_t l = 0, r = 0;
            std::memcpy(&l, bytes.data() + i, 2);
            std::memcpy(&r, bytes.data() + i + 2, 2);
            ASSERT_EQ(l, r) << "at byte " << i;
            left->push_back(l);
        }
    }

    static size_t firstSound(const std::vector<int16_t>& samples) {
        for (size_t i = 0; i < samples.size(); i++)
            if (samples[i] != 0) return i;
        return samples.size();
    }
};

TEST_F(SoundOutput, TheKnockOfTheBottomRowIsPlayedOutSampleForSample) {
    ASSERT_NO_FATAL_FAILURE(startHeard());
    ASSERT_TRUE(focusWindow(window));
    usleep(300000);

    // The knock as the engine's loader decodes the generator's file, in the
    // device's format: at master volume 1 the mixer passes it unchanged.
    SoundSource* source = qnLoadOgg((testEnv("ROWDROP_RUN_DIR") + "/" + SoundFileNames[SoundLand1]).c_str());
    ASSERT_TRUE(waitLoaded(source));
    ASSERT_EQ(source->channels, 1);
    std::vector<int16_t> knock;
    for (uint32_t i = 0; i < source->frames.load(); i++)
        knock.push_back(static_cast<int16_t>(source->samples[i] * 32767.0f));
    qnFreeAllSoundSources();

    std::vector<int16_t> heard;
    ASSERT_NO_FATAL_FAILURE(dropAndListen(0, 'R', &heard));
    const size_t start = firstSound(heard), knockStart = firstSound(knock);
    ASSERT_LT(start, heard.size()) << "nothing was played";
    const size_t length = knock.size() - knockStart;
    ASSERT_GE(heard.size(), start + length + static_cast<size_t>(Rate / 2));
    int differing = 0;
    for (size_t i = 0; i < length; i++) differing += heard[start + i] != knock[knockStart + i];
    EXPECT_EQ(differing, 0) << "of " << length << " samples";
    // Then silence: nothing else sounds for a coin.
    EXPECT_EQ(firstSound(std::vector<int16_t>(heard.begin() + start + length, heard.end())),
              heard.size() - start - length);
}

TEST_F(SoundOutput, MutedWhileAwayNothingIsHeardUntilTheWindowHasTheFocusAgain) {
    ASSERT_NO_FATAL_FAILURE(startHeard());  // mute while away is on by default
    ASSERT_TRUE(focusAway());
    usleep(300000);
    std::vector<int16_t> heard;
    ASSERT_NO_FATAL_FAILURE(dropAndListen(0, 'R', &heard));
    EXPECT_EQ(firstSound(heard), heard.size()) << "a knock while away";

    ASSERT_TRUE(focusWindow(window));
    usleep(300000);
    ASSERT_NO_FATAL_FAILURE(dropAndListen(1, 'B', &heard));
    EXPECT_LT(firstSound(heard), heard.size()) << "no knock with the focus back";
}

TEST_F(SoundOutput, AtMasterVolumeZeroNothingIsHeard) {
    ASSERT_NO_FATAL_FAILURE(startHeard(settingsBytes(false, true, true, false, 1280, 720, 0.0f)));
    ASSERT_TRUE(focusWindow(window));
    usleep(300000);
    std::vector<int16_t> heard;
    ASSERT_NO_FATAL_FAILURE(dropAndListen(0, 'R', &heard));
    ASSERT_GT(heard.size(), static_cast<size_t>(Rate));
    EXPECT_EQ(firstSound(heard), heard.size());
}

}  // namespace
