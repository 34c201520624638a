// Which of the game's sounds play when, through real frames of the local
// match with a real (silent) audio device open: each sound played is a
// Sound of the engine on the source of its file. What the device then
// outputs is the end-to-end test's (game_sound_output_test.cpp).
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/audio/mixer.h"
#include "engine/audio/sound_source.h"
#include "game/board/sounds.h"
#include "tests/game/board/sound_count.h"
#include "tests/game/local/local_match_fixture.h"
#include "tests/support/audio_files.h"

namespace {

class GameSoundsTest : public LocalMatchTest {
protected:
    static void SetUpTestSuite() {
        LocalMatchTest::SetUpTestSuite();
        useSilentAudioDevice();
    }
    void SetUp() override {
        const uint64_t sources = qnSoundSources.count;
        startGameSounds();
        ASSERT_TRUE(qnAudioOpen());
        // Loaded once: later runs find them registered.
        EXPECT_LE(qnSoundSources.count, sources + SoundFileCount);
        ASSERT_NO_FATAL_FAILURE(LocalMatchTest::SetUp());
        pauseSoundCollection();
    }
    void TearDown() override {
        resumeSoundCollection();
        LocalMatchTest::TearDown();
        stopGameSounds();
        qnCloseAudio();
    }

    // Drops into column, then checks that the knock of row comes when the
    // coin lands, not before, with then more of the sound given.
    void dropAndHear(int column, int row, SoundFile then = SoundFileCount) {
        const int knocks = soundsPlayed(landingSound(row));
        const int results = then < SoundFileCount ? soundsPlayed(then) : 0;
        pushClickOnBox(boardView.columnArrows[column]);
        step();
        if (boardView.fallingCoin) {
            EXPECT_EQ(soundsPlayed(landingSound(row)), knocks) << "knocked before landing";
            if (then < SoundFileCount) {
                EXPECT_EQ(soundsPlayed(then), results) << "the result came before the knock";
            }
        }
        untilLanded();
        EXPECT_EQ(soundsPlayed(landingSound(row)), knocks + 1);
        if (then < SoundFileCount) {
            EXPECT_EQ(soundsPlayed(then), results + 1);
        }
    }
};

TEST_F(GameSoundsTest, EverySoundIsLoadedAndKeptWhileNothingPlaysIt) {
    for (int f = 0; f < SoundFileCount; f++) {
        SoundSource* source = qnLoadOgg(SoundFileNames[f]);
        ASSERT_TRUE(waitLoaded(source)) << SoundFileNames[f];
        EXPECT_GT(source->frames.load(), 0u) << SoundFileNames[f];
        EXPECT_FALSE(qnSoundSourceCollectable(source)) << SoundFileNames[f];
    }
}

TEST_F(GameSoundsTest, ACoinKnocksWhenItLandsBrighterUpTheColumn) {
    const int clicks = soundsPlayed(SoundClick);
    for (int row = 0; row < BoardRows; row++) ASSERT_NO_FATAL_FAILURE(dropAndHear(4, row));
    EXPECT_EQ(soundsPlayed(SoundClick), clicks) << "an arrow is no button";
}

TEST_F(GameSoundsTest, AWinAfterTheKnockAndForTwoPeopleNeverALoss) {
    const int losses = soundsPlayed(SoundLoss);
    playAll("010101");
    ASSERT_NO_FATAL_FAILURE(dropAndHear(0, 3, SoundWin));
    // Blue wins the next: a win again, no one lost to a computer.
    pushClick(0.5, 0.5);
    step();
    playAll("3120313322");
    ASSERT_EQ(localMatch.outcome, MatchWon);
    EXPECT_EQ(soundsPlayed(SoundLoss), losses);
}

TEST_F(GameSoundsTest, TheComputersWinIsALossAndThePersonsAWinWhicheverColourItPlays) {
    // Red wins down column 0, blue down column 1.
    const struct {
        Cell computer;
        const char* moves;
        int column;
        SoundFile sound;
    } wins[] = {
        {CellBlue, "0101012", 1, SoundLoss},
        {CellBlue, "010101", 0, SoundWin},
        {CellRed, "010101", 0, SoundLoss},
        {CellRed, "0101012", 1, SoundWin},
    };
    for (const auto& w : wins) {
        SCOPED_TRACE(w.moves);
        localMatch.computerPlays = w.computer;
        const SoundFile other = w.sound == SoundWin ? SoundLoss : SoundWin;
        const int others = soundsPlayed(other);
        playAll(w.moves);
        ASSERT_NO_FATAL_FAILURE(dropAndHear(w.column, 3, w.sound));
        EXPECT_EQ(soundsPlayed(other), others);
        pushClick(0.5, 0.5);
        step();
    }
}

TEST_F(GameSoundsTest, AFullBoardPlaysTheDraw) {
    playAll("43601455115016015510463266046520424222333");
    ASSERT_NO_FATAL_FAILURE(dropAndHear(3, 5, SoundDraw));
}

TEST_F(GameSoundsTest, AButtonClicksOnItsPress) {
    const int clicks = soundsPlayed(SoundClick);
    pushClickOnBox(localMatch.backButton);
    EXPECT_FALSE(stepLocalMatch());
    EXPECT_EQ(soundsPlayed(SoundClick), clicks + 1);
}

}  // namespace
