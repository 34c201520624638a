// The audio module inside the running engine: its collection passes among
// the GC hooks, the frame step advancing sounds while no device is open,
// and shutdown with sounds playing, a device open and a loader running.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/audio/mixer.h"
#include "engine/audio/sound.h"
#include "engine/audio/sound_source.h"
#include "engine/base/allocator.h"
#include "engine/core/app.h"
#include "engine/core/gc.h"
#include "tests/support/audio_files.h"
#include "tests/support/engine_main.h"
#include "tests/support/process.h"

namespace {

int ends;
void countEnd(Sound*) { ends++; }

SoundSource* loadTone(const std::string& name, uint32_t frames, uint32_t rate) {
    const std::string path = engineTestDir() + "/" + name;
    if (!writeFile(path, swagBytes(frames, rate, 0, std::vector<uint16_t>(frames, 40000)))) return nullptr;
    SoundSource* s = qnLoadSwag(path.c_str());
    return waitLoaded(s) ? s : nullptr;
}

TEST(AudioEngine, SoundPassesAndAllocatorsAreAmongTheEngineGCHooks) {
    ASSERT_GE(qnGCHooks.count, 10u);
    auto hook = [](uint64_t i) { return qnListAt<GCHook>(&qnGCHooks, i); };
    EXPECT_EQ(hook(1)->fn, qnCollectSounds);
    EXPECT_EQ(hook(2)->fn, qnCollectSoundSources);
    EXPECT_EQ(hook(8)->fn, qnAllocatorCompactHook);
    EXPECT_EQ(hook(8)->arg, &qnSoundSourceAllocator);
    EXPECT_EQ(hook(9)->fn, qnAllocatorCompactHook);
    EXPECT_EQ(hook(9)->arg, &qnSoundAllocator);
}

TEST(AudioEngine, FrameStepAdvancesSoundsByTheFrameTimeWhileNoDeviceIsOpen) {
    ASSERT_FALSE(qnAudioOpen());
    SoundSource* tone = loadTone("fifth.swag", 200, 1000);  // a fifth of a second
    ASSERT_NE(tone, nullptr);
    ends = 0;
    runFrames(1);  // the next frame time starts now
    Sound* s = qnCreateSound(tone, false, true, false, 1, 1);
    s->onEnd = countEnd;
    double played = 0;
    int frames = 0;
    while (ends == 0 && frames < 100000) {
        runFrames(1);
        frames++;
        played += qnFrameTime();
        if (ends == 0) {
            // Where the frame times say it should be (float steps: within a frame).
            EXPECT_NEAR(static_cast<double>(s->position) + s->fraction, played * 1000, 1.0);
        }
    }
    EXPECT_EQ(ends, 1);
    EXPECT_GE(played, 0.199);
    EXPECT_FALSE(s->playing);
    qnFreeSound(s);
}

// With the device open the mixer alone advances sounds: holding the audio
// lock stops the mixer, and the frames then leave the Sound where it is.
TEST(AudioEngine, OpenDeviceTakesOverFromTheFrameStep) {
    SoundSource* tone = loadTone("long.swag", 100000, 1000);
    ASSERT_NE(tone, nullptr);
    Sound* s = qnCreateSound(tone, false, true, true, 1, 1);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (engineTestDir() + "/out.raw").c_str(), 1);
    qnOpenAudio(true, 0.01, 2, 44100, AUDIO_S16LSB);
    ASSERT_TRUE(qnAudioOpen());

    SDL_LockAudio();
    const uint64_t held = s->position;
    runFrames(3);
    EXPECT_EQ(s->position, held);
    SDL_UnlockAudio();

    qnCloseAudio();
    const uint64_t before = s->position;
    runFrames(3);
    EXPECT_GT(s->position, before);
    qnFreeSound(s);
}

// qnQuit with a device open, sounds playing and a loader still at work ends
// cleanly with code 0 (a child process: qnQuit ends it).
TEST(AudioEngine, QuitClosesTheDeviceAndFreesSoundsAndSources) {
    const std::string dir = makeTempDir("quarn-quit");
    ChildResult r =
        runChild({selfExecutable(), "--gtest_filter=AudioEngineChild.Quit"},
                 {"QUARN_QUIT_CHILD=1", "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + dir + "/out.raw"}, 120);
    EXPECT_TRUE(r.exited) << r.err;
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_TRUE(fileExists(dir + "/out.raw"));  // the device was open
    EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
    removeTree(dir);
}

TEST(AudioEngineChild, Quit) {
    if (!std::getenv("QUARN_QUIT_CHILD"))
        GTEST_SKIP() << "runs as the child of QuitClosesTheDeviceAndFreesSoundsAndSources";
    SoundSource* tone = loadTone("tone.swag", 4000, 8000);
    ASSERT_NE(tone, nullptr);
    for (int i = 0; i < 20; i++) qnCreateSound(tone, i % 2, true, true, 0.1, 1);
    // Large enough that its loader is most likely still reading at the end.
    const std::string big = engineTestDir() + "/big.swag";
    ASSERT_TRUE(writeFile(big, swagBytes(1000000, 44100, 1, std::vector<uint16_t>(2000000, 30000))));
    qnCreateSound(qnLoadSwag(big.c_str()), true, true, false, 1, 1);
    qnLoadOgg((engineTestDir() + "/missing.ogg").c_str());
    qnOpenAudio(true, 0.01, 2, 44100, AUDIO_S16LSB);
    ASSERT_TRUE(qnAudioOpen());
    runFrames(2);
    qnQuit();
}

}  // namespace
