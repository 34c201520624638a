// Sound sources: the SWAG and Ogg Vorbis loaders on real files, sharing by
// path, loaders still running when a source is freed, and the collection.
#include <SDL.h>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vorbis/vorbisfile.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/sound.h"
#include "engine/audio/sound_source.h"
#include "engine/base/bulk.h"
#include "engine/core/gc.h"
#include "tests/support/audio_files.h"
#include "tests/support/process.h"

namespace {

class SourceTest : public testing::Test {
protected:
    void SetUp() override { dir = makeTempDir("quarn-sources"); }
    void TearDown() override {
        // A loader still waiting for a writer on a pipe gets an empty file.
        for (const std::string& p : pipes) {
            const int fd = open(p.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) close(fd);
        }
        while (qnSounds.count) qnFreeSound(qnListAt<Sound>(&qnSounds, 0));
        qnFreeAllSoundSources();
        removeTree(dir);
    }
    std::string file(const std::string& name) { return dir + "/" + name; }
    // A named pipe: its loader waits in its open until the test writes.
    std::string makePipe(const std::string& name) {
        const std::string path = file(name);
        if (mkfifo(path.c_str(), 0600) != 0) return "";
        pipes.push_back(path);
        return path;
    }
    std::string dir;
    std::vector<std::string> pipes;
};

std::vector<float> samplesOf(const SoundSource* s) {
    const size_t n = static_cast<size_t>(s->frames.load()) * s->channels;
    return s->samples ? std::vector<float>(s->samples, s->samples + n) : std::vector<float>();
}

// Threads of this process with the given name (empty: all of them).
int threadsNamed(const std::string& name) {
    int count = 0;
    DIR* tasks = opendir("/proc/self/task");
    while (dirent* e = readdir(tasks)) {
        if (e->d_name[0] == '.') continue;
        std::string comm = readFile(std::string("/proc/self/task/") + e->d_name + "/comm");
        if (!comm.empty() && comm.back() == '\n') comm.pop_back();
        count += name.empty() || comm == name;
    }
    closedir(tasks);
    return count;
}

// ---- SWAG ------------------------------------------------------------------

struct SwagCase {
    const char* name;
    std::string bytes;  // the file; empty name below means no file at all
    bool loads;         // false: no samples, 0 frames
    uint8_t channels;
    uint32_t rate;
    std::vector<float> samples;  // what the first frames decode to
};

TEST_F(SourceTest, SwagFilesDecodeOrFailAsSpecified) {
    const std::vector<SwagCase> cases = {
        {"mono",
         swagBytes(4, 8000, 0, {0, 32768, 65535, 16384}),
         true,
         1,
         8000,
         {-1.0f, 0.0f, 0.999969482421875f, -0.5f}},
        {"stereo flag 1",
         swagBytes(2, 44100, 1, {0, 65535, 32768, 49152}),
         true,
         2,
         44100,
         {-1.0f, 0.999969482421875f, 0.0f, 0.5f}},
        {"stereo flag 5",
         swagBytes(2, 22050, 5, {1, 2, 3, 4}),
         true,
         2,
         22050,
         {-1.0f + 1 / 32768.0f, -1.0f + 2 / 32768.0f, -1.0f + 3 / 32768.0f, -1.0f + 4 / 32768.0f}},
        {"no frames", swagBytes(0, 11025, 0, {}), true, 1, 11025, {}},
        // Shorter than its count: stops at the end of the data; the half
        // frame at the end is not a frame.
        {"short stereo",
         swagBytes(10, 8000, 1, {0, 65535, 32768, 32768, 65535, 0, 16384}),
         true,
         2,
         8000,
         {-1.0f, 0.999969482421875f, 0.0f, 0.0f, 0.999969482421875f, -1.0f}},
        {"count far beyond the data", swagBytes(0xFFFFFFFFu, 8000, 0, {32768, 0}), true, 1, 8000, {0.0f, -1.0f}},
        {"wrong magic", swagBytes(2, 8000, 0, {1, 2}, 421), false, 0, 0, {}},
        {"magic only", std::string("\xA4\x01", 2), false, 0, 0, {}},
        {"header cut short", swagBytes(2, 8000, 0, {}).substr(0, 8), false, 0, 0, {}},
        {"empty file", "", false, 0, 0, {}},
        // Frames x channels must fit in 32 bits.
        {"count beyond 32 bits", swagBytes(0x80000000u, 8000, 1, {1, 2, 3, 4}), false, 0, 0, {}},
    };
    for (const SwagCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = file(std::string(c.name) + ".swag");
        ASSERT_TRUE(writeFile(path, c.bytes));
        SoundSource* s = qnLoadSwag(path.c_str());
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(waitLoaded(s));
        if (c.loads) {
            EXPECT_NE(s->samples, nullptr);
            EXPECT_EQ(s->channels, c.channels);
            EXPECT_EQ(s->rate, c.rate);
            EXPECT_EQ(s->frames.load(), c.samples.size() / c.channels);
            EXPECT_EQ(samplesOf(s), c.samples);
        } else {
            EXPECT_EQ(s->samples, nullptr);
            EXPECT_EQ(s->frames.load(), 0u);
        }
        qnFreeSoundSource(s);
    }
    EXPECT_EQ(qnSoundSources.count, 0u);
}

TEST_F(SourceTest, MissingFileFinishesEmpty) {
    SoundSource* swag = qnLoadSwag(file("nothing.swag").c_str());
    SoundSource* ogg = qnLoadOgg(file("nothing.ogg").c_str());
    for (SoundSource* s : {swag, ogg}) {
        ASSERT_TRUE(waitLoaded(s));
        EXPECT_EQ(s->samples, nullptr);
        EXPECT_EQ(s->frames.load(), 0u);
    }
    EXPECT_EQ(qnSoundSources.count, 2u);  // failed sources stay registered
    EXPECT_EQ(qnLoadSwag(nullptr), nullptr);
    EXPECT_EQ(qnLoadOgg(nullptr), nullptr);
}

// Every 16-bit value decodes to v * 2^-15 - 1 exactly.
TEST_F(SourceTest, SwagSampleConversionIsExactForEveryValue) {
    std::vector<uint16_t> all(65536);
    for (uint32_t v = 0; v < 65536; v++) all[v] = static_cast<uint16_t>(v);
    const std::string path = file("all.swag");
    ASSERT_TRUE(writeFile(path, swagBytes(65536, 48000, 0, all)));
    SoundSource* s = qnLoadSwag(path.c_str());
    ASSERT_TRUE(waitLoaded(s));
    ASSERT_EQ(s->frames.load(), 65536u);
    for (uint32_t v = 0; v < 65536; v++) ASSERT_EQ(s->samples[v], std::ldexp(static_cast<double>(v), -15) - 1.0);
}

// A count whose samples do not fit in memory fails the load instead of
// ending the program. Run in a child whose allocator refuses big blocks.
TEST_F(SourceTest, CountTooLargeForMemoryFailsTheLoad) {
    const std::string path = file("huge.swag");
    const uint32_t frames = 1u << 27;  // 512 MiB of samples, from a sparse 256 MiB file
    ASSERT_TRUE(writeFile(path, swagBytes(frames, 8000, 0, {})));
    ASSERT_EQ(truncate(path.c_str(), 11 + 2 * static_cast<off_t>(frames)), 0);
    auto withLimit = [](const char* name) {
        const char* now = std::getenv(name);
        return std::string(name) + "=" + (now ? now : "") + ":allocator_may_return_null=1:max_allocation_size_mb=256";
    };
    ChildResult r = runChild({selfExecutable(), "--gtest_filter=SourceChild.HugeSwag"},
                             {"QUARN_HUGE_SWAG=" + path, withLimit("ASAN_OPTIONS"), withLimit("TSAN_OPTIONS")}, 120);
    EXPECT_TRUE(r.exited) << r.out << r.err;
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("[  PASSED  ] 1 test"), std::string::npos) << r.out;
}

TEST(SourceChild, HugeSwag) {
    const char* path = std::getenv("QUARN_HUGE_SWAG");
    if (!path) GTEST_SKIP() << "runs as the child of CountTooLargeForMemoryFailsTheLoad";
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    rlimit limit{256u << 20, 256u << 20};  // without a sanitizer's allocator, cap the address space
    setrlimit(RLIMIT_AS, &limit);
#endif
    SoundSource* s = qnLoadSwag(path);
    ASSERT_TRUE(waitLoaded(s));
    EXPECT_EQ(s->samples, nullptr);
    EXPECT_EQ(s->frames.load(), 0u);
    qnFreeAllSoundSources();
}

// ---- Ogg Vorbis ------------------------------------------------------------

// The file decoded directly with libvorbisfile: planar channels.
std::vector<std::vector<float>> referenceDecode(const std::string& path) {
    OggVorbis_File f;
    std::vector<std::vector<float>> out;
    if (ov_fopen(path.c_str(), &f) != 0) return out;
    out.resize(static_cast<size_t>(ov_info(&f, -1)->channels));
    for (;;) {
        float** pcm;
        int section;
        long n = ov_read_float(&f, &pcm, 4096, &section);
        if (n <= 0) break;
        for (size_t c = 0; c < out.size(); c++) out[c].insert(out[c].end(), pcm[c], pcm[c] + n);
    }
    ov_clear(&f);
    return out;
}

double correlation(const float* a, size_t stride, const std::vector<float>& b) {
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < b.size(); i++) {
        ab += a[i * stride] * b[i];
        aa += a[i * stride] * a[i * stride];
        bb += b[i] * b[i];
    }
    return ab / std::sqrt(aa * bb);
}

TEST_F(SourceTest, OggKeepsOneTwoFourAndSixChannelsAndMixesOthersToTheirMean) {
    constexpr long kRate = 22050;
    constexpr size_t kFrames = 11025;
    for (int channels : {1, 2, 3, 4, 6}) {
        SCOPED_TRACE(channels);
        // A sine of its own pitch on every channel, to tell them apart.
        std::vector<std::vector<float>> tones;
        for (int c = 0; c < channels; c++) tones.push_back(sine(330.0 * (c + 1), 0.3, kRate, kFrames));
        std::vector<float> interleaved(kFrames * channels);
        for (size_t i = 0; i < kFrames; i++)
            for (int c = 0; c < channels; c++) interleaved[i * channels + c] = tones[c][i];
        const std::string path = file("tone" + std::to_string(channels) + ".ogg");
        ASSERT_TRUE(encodeOgg(path, channels, kRate, interleaved));

        SoundSource* s = qnLoadOgg(path.c_str());
        ASSERT_TRUE(waitLoaded(s));
        const int kept = channels == 3 ? 1 : channels;
        ASSERT_NE(s->samples, nullptr);
        EXPECT_EQ(s->channels, kept);
        EXPECT_EQ(s->rate, static_cast<uint32_t>(kRate));
        ASSERT_EQ(s->frames.load(), kFrames);  // the exact length, from the granule positions

        const auto decoded = referenceDecode(path);
        ASSERT_EQ(decoded.size(), static_cast<size_t>(channels));
        ASSERT_EQ(decoded[0].size(), kFrames);
        for (size_t i = 0; i < kFrames; i++) {
            if (kept == channels) {
                for (int c = 0; c < channels; c++) ASSERT_EQ(s->samples[i * kept + c], decoded[c][i]) << i;
            } else {
                const float mean = (decoded[0][i] + decoded[1][i] + decoded[2][i]) / 3.0f;
                ASSERT_FLOAT_EQ(s->samples[i], mean) << i;
            }
        }
        // The channels keep the decoder's order: each carries its own tone.
        if (kept == channels) {
            for (int c = 0; c < channels; c++) EXPECT_GT(correlation(s->samples + c, kept, tones[c]), 0.95) << c;
        } else {
            std::vector<float> mean(kFrames);
            for (size_t i = 0; i < kFrames; i++) mean[i] = (tones[0][i] + tones[1][i] + tones[2][i]) / 3.0f;
            EXPECT_GT(correlation(s->samples, 1, mean), 0.95);
        }
        qnFreeSoundSource(s);
    }
}

TEST_F(SourceTest, OggLoaderRejectsWhatIsNotOggVorbisAndKeepsWhatDecodesOfACutFile) {
    const std::string swag = file("a.swag"), garbage = file("garbage.ogg");
    ASSERT_TRUE(writeFile(swag, swagBytes(2, 8000, 0, {1, 2})));
    ASSERT_TRUE(writeFile(garbage, std::string(5000, 'x')));
    for (const std::string& p : {swag, garbage}) {
        SCOPED_TRACE(p);
        SoundSource* s = qnLoadOgg(p.c_str());
        ASSERT_TRUE(waitLoaded(s));
        EXPECT_EQ(s->samples, nullptr);
        EXPECT_EQ(s->frames.load(), 0u);
    }
    const std::string full = file("full.ogg"), cut = file("cut.ogg");
    // Noise, so that the audio fills many pages after the few kilobytes of headers.
    std::vector<float> noise(5 * 22050);
    uint32_t seed = 1;
    for (float& v : noise) v = static_cast<float>((seed = seed * 1664525u + 1013904223u) >> 8) / (1 << 24) - 0.5f;
    ASSERT_TRUE(encodeOgg(full, 1, 22050, noise));
    const std::string bytes = readFile(full);
    ASSERT_TRUE(writeFile(cut, bytes.substr(0, bytes.size() * 3 / 4)));
    SoundSource* half = qnLoadOgg(cut.c_str());
    ASSERT_TRUE(waitLoaded(half));
    ASSERT_NE(half->samples, nullptr);
    EXPECT_GT(half->frames.load(), 0u);
    EXPECT_LT(half->frames.load(), 5 * 22050u);
}

// ---- Sharing by path -------------------------------------------------------

TEST_F(SourceTest, SamePathSharesOneSourceAndOneLoaderWhateverTheFormat) {
    // A pipe holds the loader in its open until the test writes the file,
    // so every thread it started is still there to be counted.
    const std::string pipe = makePipe("pipe.swag");
    ASSERT_FALSE(pipe.empty());
    // Loaders of earlier tests end shortly after their last write.
    ASSERT_TRUE(waitFor([] { return threadsNamed("SWAG Loader") + threadsNamed("OGG Loader") == 0; }));
    const int threadsBefore = threadsNamed("");
    SoundSource* first = qnLoadSwag(pipe.c_str());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->loadState.load(), LoadQueued);
    EXPECT_EQ(qnLoadSwag(pipe.c_str()), first);
    const std::string samePath = pipe;  // another copy of the text, same bytes
    EXPECT_EQ(qnLoadOgg(samePath.c_str()), first);
    EXPECT_EQ(qnSoundSources.count, 1u);
    // The one loader thread exists as soon as the first call returns, and
    // stays, waiting in the open of the pipe.
    EXPECT_EQ(threadsNamed(""), threadsBefore + 1);
    EXPECT_TRUE(waitFor([] { return threadsNamed("SWAG Loader") == 1; }));
    EXPECT_EQ(threadsNamed("OGG Loader"), 0);

    {
        std::ofstream out(pipe, std::ios::binary);
        const std::string bytes = swagBytes(3, 8000, 0, {32768, 0, 65535});
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    ASSERT_TRUE(waitLoaded(first));
    EXPECT_EQ(first->frames.load(), 3u);
    EXPECT_EQ(first->samples[0], 0.0f);

    // And the other way round: an Ogg file asked for as SWAG is the Ogg source.
    const std::string ogg = file("x.ogg");
    ASSERT_TRUE(encodeOgg(ogg, 2, 8000, std::vector<float>(2 * 800, 0.25f)));
    SoundSource* vorbis = qnLoadOgg(ogg.c_str());
    EXPECT_EQ(qnLoadSwag(ogg.c_str()), vorbis);
    ASSERT_TRUE(waitLoaded(vorbis));
    EXPECT_EQ(vorbis->channels, 2);
    EXPECT_EQ(vorbis->frames.load(), 800u);
    EXPECT_EQ(qnSoundSources.count, 2u);
    EXPECT_NE(qnLoadSwag(file("other.swag").c_str()), first);
}

// ---- A loader still running ------------------------------------------------

TEST_F(SourceTest, FramesArriveWhileLoadingAndFreeWaitsForTheLoader) {
    const std::string pipe = makePipe("slow.swag");
    ASSERT_FALSE(pipe.empty());
    constexpr uint32_t kFrames = 3 * 4096;
    std::vector<uint16_t> data(kFrames);
    for (uint32_t i = 0; i < kFrames; i++) data[i] = static_cast<uint16_t>(i * 5);
    // One frame more is claimed than written: the loader can only finish at
    // the end of the file, when the writer closes it.
    const std::string bytes = swagBytes(kFrames + 1, 8000, 0, data);
    const size_t firstPart = 11 + 2 * 4096;  // the header and one chunk of frames

    std::atomic<bool> freeing{false}, writerDone{false};
    SoundSource* s = qnLoadSwag(pipe.c_str());
    std::thread writer([&] {
        std::ofstream out(pipe, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(firstPart));
        out.flush();
        while (!freeing.load()) SDL_Delay(1);
        out.write(bytes.data() + firstPart, static_cast<std::streamsize>(bytes.size() - firstPart));
        out.flush();
        writerDone.store(true);
        out.close();
    });

    // Part of the data is usable before the rest exists.
    ASSERT_TRUE(waitFor([&] { return s->frames.load(std::memory_order_acquire) >= 4096; }));
    EXPECT_EQ(s->loadState.load(), LoadLoading);
    EXPECT_EQ(s->frames.load(), 4096u);
    for (uint32_t i = 0; i < 4096; i++) ASSERT_EQ(s->samples[i], std::ldexp(i * 5.0, -15) - 1.0);

    freeing.store(true);
    qnFreeSoundSource(s);  // returns only once the loader has reached the end of the file
    EXPECT_TRUE(writerDone.load());
    writer.join();
    EXPECT_EQ(qnSoundSources.count, 0u);
}

// ---- Collection ------------------------------------------------------------

std::atomic<int> hookCalls;
SoundSource* claimed;
bool claimsOne(SoundSource* s) {
    hookCalls++;
    return s == claimed;
}
bool claimsAll(SoundSource*) {
    hookCalls++;
    return true;
}

TEST_F(SourceTest, CollectableUnlessPlayedOrClaimed) {
    const std::string path = file("c.swag");
    ASSERT_TRUE(writeFile(path, swagBytes(1, 8000, 0, {1})));
    SoundSource* a = qnLoadSwag(path.c_str());
    SoundSource* b = qnLoadSwag(file("missing.swag").c_str());
    ASSERT_TRUE(waitLoaded(a));
    ASSERT_TRUE(waitLoaded(b));
    EXPECT_TRUE(qnSoundSourceCollectable(a));

    Sound* sound = qnCreateSound(a, false, false, false, 1, 1);  // stopped, but still holds it
    EXPECT_FALSE(qnSoundSourceCollectable(a));
    EXPECT_TRUE(qnSoundSourceCollectable(b));
    qnFreeSound(sound);

    claimed = b;
    qnAddSoundSourceUsedHook(claimsOne);
    EXPECT_TRUE(qnSoundSourceCollectable(a));
    EXPECT_FALSE(qnSoundSourceCollectable(b));
    // Hooks are asked in order until one claims the source.
    qnAddSoundSourceUsedHook(claimsAll);
    hookCalls = 0;
    EXPECT_FALSE(qnSoundSourceCollectable(b));
    EXPECT_EQ(hookCalls.load(), 1);
    hookCalls = 0;
    EXPECT_FALSE(qnSoundSourceCollectable(a));
    EXPECT_EQ(hookCalls.load(), 2);
    qnRemoveSoundSourceUsedHook(claimsAll);
    qnRemoveSoundSourceUsedHook(claimsOne);
}

TEST_F(SourceTest, CollectionPassFreesOnlyUnusedSources) {
    qnStartWorkersWithCount(2);
    std::vector<SoundSource*> sources;
    for (int i = 0; i < 10; i++) {
        const std::string path = file("s" + std::to_string(i) + ".swag");
        ASSERT_TRUE(writeFile(path, swagBytes(1, 8000, 0, {static_cast<uint16_t>(i)})));
        sources.push_back(qnLoadSwag(path.c_str()));
    }
    Sound* plays3 = qnCreateSound(sources[3], false, true, true, 1, 1);
    claimed = sources[7];
    qnAddSoundSourceUsedHook(claimsOne);
    qnCollectSoundSources(nullptr);  // frees the unused ones, waiting for their loaders
    ASSERT_EQ(qnSoundSources.count, 2u);
    EXPECT_TRUE(qnListAt<SoundSource>(&qnSoundSources, 0) == sources[3] ||
                qnListAt<SoundSource>(&qnSoundSources, 1) == sources[3]);
    EXPECT_TRUE(qnListAt<SoundSource>(&qnSoundSources, 0) == sources[7] ||
                qnListAt<SoundSource>(&qnSoundSources, 1) == sources[7]);
    qnFreeSound(plays3);
    qnCollectSoundSources(nullptr);
    ASSERT_EQ(qnSoundSources.count, 1u);
    EXPECT_EQ(qnListAt<SoundSource>(&qnSoundSources, 0), sources[7]);
    qnRemoveSoundSourceUsedHook(claimsOne);
    qnCollectSoundSources(nullptr);
    EXPECT_EQ(qnSoundSources.count, 0u);
    qnStopWorkers();
}

}  // namespace
