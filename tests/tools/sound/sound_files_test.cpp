// The sounds the build synthesises into the run folder, loaded the way the
// game will load them (the engine's own Ogg Vorbis loader) and listened to by
// numbers: length, level, quiet edges, no DC, knocks that brighten up the
// board, a win that rises and a loss that falls. Then the generator itself:
// the same files on every run, and nothing half-made when it fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "engine/audio/sound_source.h"
#include "game/ui/sound_files.h"
#include "tests/support/audio_files.h"
#include "tests/support/process.h"
#include "tests/tools/sound/analysis.h"

namespace {

constexpr double Rate = 44100;

struct Expected {
    SoundFile file;
    double seconds;  // intended length
    double peakDb;   // intended peak, dBFS
};

// In the order of SoundFile.
const Expected Sounds[] = {
    {SoundLand1, 0.15, -5}, {SoundLand2, 0.15, -5},      {SoundLand3, 0.15, -5},  {SoundLand4, 0.15, -5},
    {SoundLand5, 0.15, -5}, {SoundLand6, 0.15, -5},      {SoundWin, 1.10, -3},    {SoundLoss, 1.30, -5},
    {SoundDraw, 0.90, -4},  {SoundMatchStart, 0.80, -4}, {SoundInvite, 1.00, -4}, {SoundClick, 0.05, -15},
};
static_assert(std::size(Sounds) == SoundFileCount);

std::string runFile(const std::string& name) { return testEnv("ROWDROP_RUN_DIR", "run") + "/" + name; }

struct Loaded {
    bool ok = false;             // the loader finished with samples
    uint32_t rate = 0;           // frames per second
    int channels = 0;            // samples per frame
    std::vector<float> samples;  // as the loader decoded them
};

Loaded load(const std::string& path) {
    Loaded out;
    SoundSource* source = qnLoadOgg(path.c_str());
    if (!source || !waitLoaded(source) || !source->samples) return out;
    out.ok = true;
    out.rate = source->rate;
    out.channels = source->channels;
    out.samples.assign(source->samples, source->samples + source->frames.load() * source->channels);
    return out;
}

std::vector<float> between(const std::vector<float>& samples, double from, double to) {
    const size_t first = static_cast<size_t>(from * Rate), last = static_cast<size_t>(to * Rate);
    return std::vector<float>(samples.begin() + first, samples.begin() + std::min(last, samples.size()));
}

class SoundFiles : public testing::Test {
protected:
    void TearDown() override { qnFreeAllSoundSources(); }
};

TEST_F(SoundFiles, EachHasItsLengthAndLevelAndStartsAndEndsInSilence) {
    for (const Expected& e : Sounds) {
        SCOPED_TRACE(SoundFileNames[e.file]);
        ASSERT_EQ(e.file, &e - Sounds);
        Loaded sound = load(runFile(SoundFileNames[e.file]));
        ASSERT_TRUE(sound.ok);
        EXPECT_EQ(sound.channels, 1);
        EXPECT_EQ(sound.rate, static_cast<uint32_t>(Rate));
        const std::vector<float>& s = sound.samples;
        EXPECT_NEAR(s.size() / Rate, e.seconds, 0.002);

        // Its peak where it was set, and Vorbis's overshoot still short of
        // clipping: never above -1 dBFS.
        const double peak = toDb(peakLevel(s));
        EXPECT_LE(peak, -1.0);
        EXPECT_NEAR(peak, e.peakDb, 0.5);
        EXPECT_GT(toDb(rmsLevel(s)), e.peakDb - 30) << "hardly anything but the peak";
        EXPECT_LT(std::fabs(meanLevel(s)), 0.001) << "DC offset";

        // No click at either end: the first sample near zero, the last few
        // milliseconds faded out.
        EXPECT_LT(std::fabs(s.front()), 0.01);
        EXPECT_LT(toDb(peakBetween(s, s.size() - static_cast<size_t>(0.01 * Rate), s.size())), -60);
        EXPECT_LT(std::fabs(s.back()), 0.0001);
    }
}

TEST_F(SoundFiles, KnocksGetALittleBrighterUpTheBoard) {
    // The centroid of the first 46 ms, where nearly all of a knock is.
    std::vector<double> centroids;
    for (int row = 0; row < LandingSounds; row++) {
        Loaded sound = load(runFile(SoundFileNames[landingSound(row)]));
        ASSERT_TRUE(sound.ok);
        centroids.push_back(spectralCentroid(sound.samples, 2048, Rate));
        // Heard the moment it is played, when the coin reaches its cell:
        // the strike is in the first few milliseconds.
        EXPECT_EQ(peakBetween(sound.samples, 0, static_cast<size_t>(0.005 * Rate)), peakLevel(sound.samples)) << row;
    }
    for (int row = 1; row < LandingSounds; row++) {
        SCOPED_TRACE(row);
        EXPECT_GT(centroids[row], centroids[row - 1] * 1.03);
    }
    // A little: the top knock is clearly brighter yet still the same knock.
    EXPECT_GT(centroids.back(), centroids.front() * 1.25);
    EXPECT_LT(centroids.back(), centroids.front() * 2.0);
    // A knock, not a tone or a hiss.
    EXPECT_GT(centroids.front(), 150);
    EXPECT_LT(centroids.back(), 2000);
    // Rows beyond the board take its nearest edge.
    EXPECT_EQ(landingSound(-1), SoundLand1);
    EXPECT_EQ(landingSound(9), SoundLand6);
}

TEST_F(SoundFiles, WinRisesAndLossFalls) {
    struct Figure {
        SoundFile file;
        double earlyFrom, earlyTo;  // the first note alone, seconds
        double lateFrom, lateTo;    // the last note, seconds
        bool rises;
    };
    const Figure figures[] = {
        {SoundWin, 0.0, 0.07, 0.25, 0.45, true},
        {SoundLoss, 0.0, 0.2, 0.45, 0.8, false},
        {SoundMatchStart, 0.0, 0.12, 0.27, 0.45, true},
    };
    for (const Figure& f : figures) {
        SCOPED_TRACE(SoundFileNames[f.file]);
        Loaded sound = load(runFile(SoundFileNames[f.file]));
        ASSERT_TRUE(sound.ok);
        const std::vector<float> early = between(sound.samples, f.earlyFrom, f.earlyTo);
        const std::vector<float> late = between(sound.samples, f.lateFrom, f.lateTo);
        const double first = spectralCentroid(early, early.size(), Rate);
        const double last = spectralCentroid(late, late.size(), Rate);
        if (f.rises) EXPECT_GT(last, first * 1.1);
        else EXPECT_LT(last, first / 1.1);
    }
}

TEST(SoundGenerator, WritesTheSameFilesAgain) {
    // The sounds depend on nothing but the generator (its noise is seeded),
    // so a second run gives the run folder's files byte for byte.
    const std::string dir = makeTempDir("sound");
    ChildResult r = runChild({ROWDROP_SOUND_TOOL, dir}, {}, 240);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const char* name : SoundFileNames) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(fileExists(dir + "/" + name));
        EXPECT_TRUE(readFile(dir + "/" + name) == readFile(runFile(name)));
        EXPECT_FALSE(fileExists(dir + "/" + name + ".part"));
    }
    removeTree(dir);
}

TEST(SoundGenerator, FailsClearlyAndLeavesNoHalfMadeSet) {
    const std::string dir = makeTempDir("sound");
    // A folder (not empty, so it stays) where the last file's temporary name
    // should go: every other file is written before the last one fails, and
    // none of them may be left behind.
    const std::string blocked = dir + "/blocked", lastTemporary = std::string(SoundFileNames[SoundClick]) + ".part";
    ASSERT_EQ(SoundClick, SoundFileCount - 1);
    std::filesystem::create_directories(blocked + "/" + lastTemporary);
    ASSERT_TRUE(writeFile(blocked + "/" + lastTemporary + "/x", "x"));
    ASSERT_TRUE(writeFile(dir + "/file", "x"));
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    };
    const Case cases[] = {
        {"a file cannot be written", {blocked}, 1, "cannot write"},
        {"the output folder cannot be made", {dir + "/file"}, 1, "cannot make"},
        {"no output folder given", {}, 2, "usage"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> argv = {ROWDROP_SOUND_TOOL};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        ChildResult r = runChild(argv, {}, 120);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    for (const char* name : SoundFileNames) {
        EXPECT_FALSE(fileExists(blocked + "/" + name)) << name;
        if (name != SoundFileNames[SoundClick]) {
            EXPECT_FALSE(fileExists(blocked + "/" + name + ".part")) << name;
        }
    }
    removeTree(dir);
}

}  // namespace
