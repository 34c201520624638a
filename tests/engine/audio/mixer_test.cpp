// The mixer as tables: the device callback run on buffers of each layout and
// format, with exact expected output.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/audio/mixer.h"
#include "engine/audio/mixer_internal.h"
#include "engine/audio/sound.h"
#include "engine/core/engine_state.h"
#include "engine/core/frame_state.h"
#include "tests/engine/audio/test_source.h"

namespace {

// Calls the mixer's device callback directly on small sources with known samples and compares the
// buffers it fills with worked-out values. A test sets the device layout, wraps samples in a
// TestSource, attaches one or more Sounds, then runs the callback through mix or mixBytes and
// checks the output and the Sound's state. The callback works from globals (engine settings, focus
// flag, device spec, mix callback), so the fixture puts them back to known values before each
// test. The counter here is shared too: countEnd raises it from inside the callback. A Sound left
// alive would be mixed into later buffers, so tests that loop over cases free theirs each round.
int ends;
void countEnd(Sound*) { ends++; }

class MixerTest : public testing::Test {
protected:
    void SetUp() override {
        ends = 0;
        qnEngine.masterVolume = 1.0;
        qnEngine.muteWhileAway = true;
        qnFrameState.hasFocus = true;
        qnSetMixCallback(nullptr);
        // Mono float at 44100 Hz is the starting point; tests that need another rate, format or
        // layout call device again before creating their Sounds.
        device(44100, AUDIO_F32LSB, 1);
    }
    void TearDown() override {
        // Several tests leave their Sound behind and rely on this call to keep it out of the next
        // test's mix.
        qnFreeAllSounds();
        qnFreeMixBuffer();
        qnSetMixCallback(nullptr);
    }
    static void device(int frequency, SDL_AudioFormat format, uint8_t channels) {
        qnAudioDevice.spec.freq = frequency;
        qnAudioDevice.spec.format = format;
        qnAudioDevice.spec.channels = channels;
    }
    // Runs the device callback for `frames` frames of float output.
    static std::vector<float> mix(uint32_t frames) {
        // 123 is a value no test expects, so a sample the callback fails to write shows up as a
        // mismatch and cannot pass for silence.
        std::vector<float> out(static_cast<size_t>(frames) * qnAudioDevice.spec.channels, 123.0f);
        // The callback takes its length in bytes: 4 frames of 6 float channels are 96. Sizing by
        // float means the device format must be AUDIO_F32LSB here; other formats go through
        // mixBytes.
        qnMixAudio(nullptr, reinterpret_cast<uint8_t*>(out.data()), static_cast<int>(out.size() * sizeof(float)));
        return out;
    }
    static std::vector<uint8_t> mixBytes(uint32_t frames) {
        const size_t bytes =
            static_cast<size_t>(frames) * qnAudioDevice.spec.channels * qnBytesPerSample(qnAudioDevice.spec.format);
        std::vector<uint8_t> out(bytes, 0xAB);
        qnMixAudio(nullptr, out.data(), static_cast<int>(bytes));
        return out;
    }
};

// ---- Channel mapping -------------------------------------------------------

// The mapping table, written out: what one source frame s at gain g adds to
// an output frame. Values are dyadic, so every sum is exact.
std::vector<float> mapped(int sc, int oc, const float* s, float g) {
    // c2, c4 and d are worked out for every layout, even mono, so s must point to at least four
    // values, and to six for the six-channel rows.
    const float c2 = (s[0] + s[1]) * g / 2;
    const float c4 = (s[0] + s[1] + s[2] + s[3]) * g / 4;
    // Half the mean of channels 2 and 3, with the gain left out because the row for 6 into 4
    // applies it to the whole sum.
    const float d = (s[2] + s[3]) / 4;
    // The key puts source channels in the tens and output channels in the units, so 6 into 4 is
    // case 64.
    switch (sc * 10 + oc) {
    case 11: return {s[0] * g};
    case 12: return {s[0] * g, s[0] * g};
    case 14: return std::vector<float>(4, s[0] * g);
    case 16: return std::vector<float>(6, s[0] * g);
    case 21: return {c2};
    case 22: return {s[0] * g, s[1] * g};
    case 24: return {s[0] * g, s[1] * g, s[0] * g, s[1] * g};
    case 26: return {s[0] * g, s[1] * g, c2, c2, s[0] * g, s[1] * g};
    case 41: return {c4};
    case 42: return {(s[0] + s[2]) * g / 2, (s[1] + s[3]) * g / 2};
    case 44: return {s[0] * g, s[1] * g, s[2] * g, s[3] * g};
    case 46: return {s[0] * g, s[1] * g, c4, c4, s[2] * g, s[3] * g};
    // This equals the mean of the two outputs of case 62: channels 2 and 3 feed both sides there,
    // so they weigh 2/8 here against 1/8 for the rest.
    case 61: return {(s[0] + s[1] + s[4] + s[5] + 2 * s[2] + 2 * s[3]) * g / 8};
    case 62: return {(s[0] + s[4] + s[2] + s[3]) * g / 4, (s[1] + s[5] + s[2] + s[3]) * g / 4};
    // The weights of each output add up to 1 (1/2 + 1/4 + 1/4). With the test's frame, d is
    // 0.140625 and the first output is (0.0625 + 0.140625) * 0.5 = 0.1015625.
    case 64: return {(s[0] / 2 + d) * g, (s[1] / 2 + d) * g, (s[4] / 2 + d) * g, (s[5] / 2 + d) * g};
    case 66: return {s[0] * g, s[1] * g, s[2] * g, s[3] * g, s[4] * g, s[5] * g};
    }
    // A pair without a row gives an empty vector, which the caller would index past its end, so a
    // layout added to the test's loops needs a row above.
    return {};
}

TEST_F(MixerTest, EverySourceLayoutMapsOntoEveryDeviceLayout) {
    // The six values all differ, so swapped or misplaced channels change the result.
    const float frame[6] = {0.125f, -0.25f, 0.5f, 0.0625f, -0.375f, 0.75f};
    // At this gain no output exceeds 0.375, which keeps the limiter out of the comparison.
    const float gain = 0.5f;
    for (int sc : {1, 2, 3, 4, 6}) {
        for (int oc : {1, 2, 4, 6}) {
            SCOPED_TRACE(testing::Message() << sc << " channels into " << oc);
            device(44100, AUDIO_F32LSB, static_cast<uint8_t>(oc));
            // A looping one-frame source fills every output frame alike.
            TestSource src(44100, static_cast<uint8_t>(sc), std::vector<float>(frame, frame + sc));
            // After the second argument come playing, looping, volume and speed; the gain under
            // test is the Sound's own volume.
            Sound* s = qnCreateSound(&src.source, false, true, true, gain, 1);
            // Other channel counts play their first channel alone.
            const std::vector<float> want = mapped(sc == 3 ? 1 : sc, oc, frame, gain);
            const std::vector<float> out = mix(4);
            for (int k = 0; k < 4; k++)
                for (int c = 0; c < oc; c++) EXPECT_EQ(out[k * oc + c], want[c]) << "frame " << k << " channel " << c;
            qnFreeSound(s);
        }
    }
}

// ---- Output formats --------------------------------------------------------

struct FormatCase {
    SDL_AudioFormat format;
    const char* name;
    std::vector<int64_t> want;  // for the mixed values below, then silence
};

TEST_F(MixerTest, EachFormatStoresTheMixTruncatedTowardZero) {
    // The last value tells truncation from rounding: -0.999 * 127 is -126.87, stored in S8 as
    // -126.
    const std::vector<float> values = {0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 0.25f, -0.999f};
    // Unsigned formats are offset before truncation: 0.5 in U8 is (0.5 + 1) * 127 = 190.5, stored
    // as 190, and -0.5 gives 63.5, stored as 63. For S32 the scale is 2^31, so 1.0 would land one
    // above the largest int32 and is held at 2147483647.
    const std::vector<FormatCase> cases = {
        {AUDIO_U8, "U8", {127, 190, 63, 254, 0, 158, 0}},
        {AUDIO_S8, "S8", {0, 63, -63, 127, -127, 31, -126}},
        {AUDIO_U16LSB, "U16LSB", {32767, 49150, 16383, 65534, 0, 40958, 32}},
        {AUDIO_S16LSB, "S16LSB", {0, 16383, -16383, 32767, -32767, 8191, -32734}},
        {AUDIO_S32LSB, "S32LSB", {0, 1073741824, -1073741824, 2147483647, -2147483648LL, 536870912, -2145336192}},
        {AUDIO_F32LSB, "F32LSB", {}},
        // Formats outside the table are written as AUDIO_U8.
        {AUDIO_S16MSB, "S16MSB as U8", {127, 190, 63, 254, 0, 158, 0}},
    };
    // Reads sample i back as a signed 64-bit number, wide enough for the full range of every
    // format in the table.
    auto read = [](const std::vector<uint8_t>& bytes, SDL_AudioFormat format, size_t i) -> int64_t {
        switch (format) {
        case AUDIO_S8: return static_cast<int8_t>(bytes[i]);
        case AUDIO_U16LSB: return bytes[2 * i] | bytes[2 * i + 1] << 8;
        // The cast restores the sign: bytes 01 80 combine to 32769, which becomes -32767.
        case AUDIO_S16LSB: return static_cast<int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
        case AUDIO_S32LSB: {
            int32_t v;
            std::memcpy(&v, &bytes[4 * i], 4);
            return v;
        }
        default: return bytes[i];
        }
    };
    // One entry per row of cases, in the same order. The float row is read as a 32-bit integer, so
    // its 0 demands all-zero bits and a negative zero would fail.
    const std::vector<int64_t> silence = {127, 0, 32767, 0, 0, 0, 127};
    for (size_t f = 0; f < cases.size(); f++) {
        const FormatCase& c = cases[f];
        SCOPED_TRACE(c.name);
        // Source and device share one rate, so output frame i is exactly values[i].
        device(8000, c.format, 1);
        TestSource src(8000, 1, values);
        Sound* s = qnCreateSound(&src.source, false, true, false, 1, 1);
        std::vector<uint8_t> bytes = mixBytes(static_cast<uint32_t>(values.size()) + 2);
        for (size_t i = 0; i < values.size(); i++) {
            if (c.format == AUDIO_F32LSB) {
                float v;
                std::memcpy(&v, &bytes[4 * i], 4);
                EXPECT_EQ(v, values[i]) << i;
            } else {
                EXPECT_EQ(read(bytes, c.format, i), c.want[i]) << i;
            }
        }
        // The two frames after the end: the format's silence.
        for (size_t i = values.size(); i < values.size() + 2; i++)
            EXPECT_EQ(read(bytes, c.format == AUDIO_F32LSB ? AUDIO_S32LSB : c.format, i), silence[f]) << i;
        // And the same silence while muted in the background.
        qnFrameState.hasFocus = false;
        // mixBytes starts from a freshly filled buffer, so the muted path has to write the silence
        // itself.
        bytes = mixBytes(3);
        for (size_t i = 0; i < 3; i++)
            EXPECT_EQ(read(bytes, c.format == AUDIO_F32LSB ? AUDIO_S32LSB : c.format, i), silence[f]) << i;
        // Without this the next format would be mixed while muted and its values would be missing.
        qnFrameState.hasFocus = true;
        qnFreeSound(s);
    }
}

// Values beyond [-1, 1] (a master volume above 1, a mix callback's doing)
// are clipped; an undefined value becomes silence rather than undefined
// behaviour.
TEST_F(MixerTest, OutOfRangeAndUndefinedValuesAreClipped) {
    device(8000, AUDIO_S16LSB, 1);
    // The limiter holds peaks to the master volume, here 2, so 0.75 leaves it as 1.5 and the
    // conversion to 16 bits has to clip it.
    qnEngine.masterVolume = 2.0;
    TestSource src(8000, 1, {1.0f, -1.0f, 0.75f, 0.0f});
    Sound* s = qnCreateSound(&src.source, false, true, false, 1, 1);
    // The NaN goes in after mixing and before the limiter looks for the peak; the other three
    // samples must still come out at full scale.
    qnSetMixCallback([](float* buffer, uint16_t, uint8_t, double) { buffer[3] = NAN; });
    std::vector<uint8_t> bytes = mixBytes(4);
    std::vector<int16_t> out(4);
    std::memcpy(out.data(), bytes.data(), 8);
    EXPECT_EQ(out, (std::vector<int16_t>{32767, -32767, 32767, 0}));
    qnFreeSound(s);
}

// ---- Master volume and limiter ----------------------------------------------

TEST_F(MixerTest, LimiterKeepsTheLoudestValueAtTheMasterVolume) {
    // Two Sounds of one source sum to a peak of 1.6.
    const std::vector<float> frames = {0.8f, -0.4f, 0.2f, 0.5f};
    struct Case {
        double master;
        std::vector<float> want;
    };
    // A peak above 1 is divided out before the master volume applies: at master 1 the factor is 1
    // / 1.6 = 0.625, so -0.4 twice gives -0.8 * 0.625 = -0.5.
    const std::vector<Case> cases = {
        {1.0, {1.0f, -0.5f, 0.25f, 0.625f}},
        {0.5, {0.5f, -0.25f, 0.125f, 0.3125f}},
        {0.25, {0.25f, -0.125f, 0.0625f, 0.15625f}},
        {0.0, {0.0f, 0.0f, 0.0f, 0.0f}},
        {-1.0, {0.0f, 0.0f, 0.0f, 0.0f}},  // a negative volume is silence
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.master);
        qnEngine.masterVolume = c.master;
        TestSource src(44100, 1, frames);
        Sound* a = qnCreateSound(&src.source, false, true, false, 1, 1);
        Sound* b = qnCreateSound(&src.source, false, true, false, 1, 1);
        const std::vector<float> out = mix(4);
        // 0.8 has no exact float form and the limiter divides, hence a tolerance where other tests
        // compare exactly.
        for (size_t i = 0; i < 4; i++) EXPECT_NEAR(out[i], c.want[i], 1e-6) << i;
        qnFreeSound(a);
        qnFreeSound(b);
    }
    // Below the master volume, the mix is only scaled by it.
    qnEngine.masterVolume = 0.5;
    // The peak of 0.5 needs no limiting, so the factor is the master volume alone. Raising every
    // mix to the master volume would give 0.5 here, not 0.25.
    TestSource quiet(44100, 1, {0.5f, -0.25f});
    Sound* s = qnCreateSound(&quiet.source, false, true, false, 1, 1);
    EXPECT_EQ(mix(2), (std::vector<float>{0.25f, -0.125f}));
    qnFreeSound(s);
}

TEST_F(MixerTest, MixCallbackSeesTheMixBeforeTheMasterVolume) {
    device(48000, AUDIO_F32LSB, 2);
    qnEngine.masterVolume = 0.5;
    // These are static because the callback's lambda captures nothing, yet it can still reach
    // static locals.
    static uint16_t seenFrames;
    static uint8_t seenChannels;
    static double seenSeconds;
    static float seenFirst;
    qnSetMixCallback([](float* buffer, uint16_t frames, uint8_t channels, double secondsPerFrame) {
        seenFrames = frames;
        seenChannels = channels;
        seenSeconds = secondsPerFrame;
        seenFirst = buffer[0];
        for (uint32_t i = 0; i < frames * channels; i++) buffer[i] *= 0.5f;
    });
    TestSource src(48000, 1, std::vector<float>(16, 0.5f));
    Sound* s = qnCreateSound(&src.source, false, true, false, 1, 1);
    const std::vector<float> out = mix(16);
    EXPECT_EQ(seenFrames, 16);
    EXPECT_EQ(seenChannels, 2);
    EXPECT_DOUBLE_EQ(seenSeconds, 1.0 / 48000);
    EXPECT_EQ(seenFirst, 0.5f);
    // 0.5 from the source, halved by the callback and halved again by the master volume, is 0.125.
    for (float v : out) EXPECT_EQ(v, 0.125f);
    qnFreeSound(s);
}

// ---- Resampling, ends and loops ---------------------------------------------

TEST_F(MixerTest, SpeedStepsThroughTheSourceWithoutInterpolation) {
    // Frame i of the 22050 Hz source holds i/1024: output shows which frame played.
    std::vector<float> ramp(256);
    for (size_t i = 0; i < ramp.size(); i++) ramp[i] = static_cast<float>(i) / 1024;
    struct Case {
        float speed;
        double framesPerOutput;  // source frames per output frame
    };
    // The step is 22050 * speed / 44100. At speed 3 it is 1.5, so outputs 0, 1, 2, 3 play source
    // frames 0, 1, 3, 4.
    for (const Case& c : {Case{2.0f, 1.0}, Case{0.5f, 0.25}, Case{1.0f, 0.5}, Case{3.0f, 1.5}}) {
        SCOPED_TRACE(c.speed);
        TestSource src(22050, 1, ramp);
        Sound* s = qnCreateSound(&src.source, false, true, false, 1, c.speed);
        const std::vector<float> out = mix(64);
        for (int k = 0; k < 64; k++)
            ASSERT_EQ(out[k], std::floor(k * c.framesPerOutput) / 1024) << "output frame " << k;
        // After the buffer, position holds the next frame to play and fraction the part of a step
        // left over: 64 * 1.5 gives 96 and 0.
        EXPECT_EQ(s->position, static_cast<uint64_t>(64 * c.framesPerOutput));
        EXPECT_FLOAT_EQ(s->fraction, static_cast<float>(64 * c.framesPerOutput - std::floor(64 * c.framesPerOutput)));
        qnFreeSound(s);
    }
}

// Over many buffers of odd sizes, output frame K plays source frame
// floor(K x step) exactly, the step being the float rate x speed / frequency:
// positions carry over from buffer to buffer without drifting, and a looping
// Sound wraps modulo the source's length.
TEST_F(MixerTest, PositionsFollowTheExactStepAcrossBuffersAndLoops) {
    // The buffers below add up to 14649 output frames, which at the largest step, about 1.633,
    // reach source frame 23917 or so. The ramp must stay longer than that, or the non-looping
    // Sound would end.
    std::vector<float> ramp(40000);
    for (size_t i = 0; i < ramp.size(); i++) ramp[i] = static_cast<float>(i) / 65536;
    for (const bool looping : {false, true}) {
        for (const float speed : {1.0f, 0.97f, 1.5f}) {
            SCOPED_TRACE(testing::Message() << "speed " << speed << (looping ? ", looping" : ""));
            TestSource src(48000, 1, looping ? std::vector<float>(ramp.begin(), ramp.begin() + 997) : ramp);
            const uint64_t frames = src.source.frames.load();
            Sound* s = qnCreateSound(&src.source, false, true, looping, 1, speed);
            // The product is rounded to float first, as the mixer's step is, and then widened. A
            // 24-bit step times a k below 2^14 fits a double exactly, so the expected positions
            // carry no rounding of their own.
            const double step = static_cast<float>(48000.0 * speed / 44100);
            uint64_t k = 0;
            for (uint32_t size : {1u, 7u, 64u, 441u, 1000u, 3u, 512u, 4096u, 333u, 8192u}) {
                const std::vector<float> out = mix(size);
                for (uint32_t i = 0; i < size; i++, k++) {
                    // At speed 1 the step is about 1.08844, so output frame 1000 plays source
                    // frame 1088, which in the 997-frame loop is frame 91.
                    const uint64_t at = static_cast<uint64_t>(std::floor(k * step));
                    const float want =
                        looping ? static_cast<float>(at % frames) / 65536 : static_cast<float>(at) / 65536;
                    ASSERT_EQ(out[i], want) << "output frame " << k;
                }
            }
            EXPECT_TRUE(s->playing);
            qnFreeSound(s);
        }
    }
}

TEST_F(MixerTest, NonLoopingSoundEndsInMidBufferOnce) {
    TestSource src(44100, 1, {0.5f, 0.25f, 0.125f, -0.5f, -0.25f});
    Sound* s = qnCreateSound(&src.source, false, true, false, 1, 1);
    s->onEnd = countEnd;
    EXPECT_EQ(mix(8), (std::vector<float>{0.5f, 0.25f, 0.125f, -0.5f, -0.25f, 0, 0, 0}));
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(s->playing);
    // Ending also rewinds the Sound, so a later restart begins at the first frame.
    EXPECT_EQ(s->position, 0u);
    EXPECT_EQ(mix(8), std::vector<float>(8, 0.0f));
    EXPECT_EQ(ends, 1);
}

TEST_F(MixerTest, EndingExactlyAtTheBufferEndStillStopsAfterIt) {
    TestSource src(44100, 1, {0.5f, 0.25f, 0.125f, -0.5f});
    Sound* s = qnCreateSound(&src.source, false, true, false, 1, 1);
    s->onEnd = countEnd;
    // The buffer takes exactly the four frames there are. The Sound must stop and report its end
    // in this same callback, not at the start of the next.
    EXPECT_EQ(mix(4), (std::vector<float>{0.5f, 0.25f, 0.125f, -0.5f}));
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(s->playing);
}

TEST_F(MixerTest, LoopingSoundWrapsInMidBuffer) {
    TestSource src(44100, 1, {0.5f, 0.25f, 0.125f});
    Sound* s = qnCreateSound(&src.source, false, true, true, 1, 1);
    s->onEnd = countEnd;
    EXPECT_EQ(mix(8), (std::vector<float>{0.5f, 0.25f, 0.125f, 0.5f, 0.25f, 0.125f, 0.5f, 0.25f}));
    // Eight frames through a loop of three leave 8 % 3 = 2; wrapping does not count as an end.
    EXPECT_EQ(s->position, 2u);
    EXPECT_TRUE(s->playing);
    EXPECT_EQ(ends, 0);
}

TEST_F(MixerTest, SoundWaitsAtTheEndOfDataStillLoading) {
    TestSource src(44100, 1, {0.5f, 0.25f, 0.125f, -0.5f, -0.25f, -0.125f});
    src.source.loadState.store(LoadLoading);
    // The count is how many frames are ready so far: two of the six can be played and the rest is
    // still to come.
    src.source.frames.store(2);
    Sound* s = qnCreateSound(&src.source, false, true, false, 1, 1);
    s->onEnd = countEnd;
    EXPECT_EQ(mix(4), (std::vector<float>{0.5f, 0.25f, 0, 0}));
    EXPECT_EQ(s->position, 2u);
    EXPECT_TRUE(s->playing);
    // The count rises before the state turns to finished; in the other order, a finished source of
    // 2 frames would look like an end at position 2.
    src.source.frames.store(6);
    src.source.loadState.store(LoadFinished);
    // Playback resumes at frame 2, so the wait drops no samples.
    EXPECT_EQ(mix(6), (std::vector<float>{0.125f, -0.5f, -0.25f, -0.125f, 0, 0}));
    EXPECT_FALSE(s->playing);
    EXPECT_EQ(ends, 1);
}

TEST_F(MixerTest, SourcesWithNothingToPlayAreSkippedUnchanged) {
    TestSource queued(44100, 1, {0.5f});
    queued.source.loadState.store(LoadQueued);
    queued.source.frames.store(0);
    TestSource failed(44100, 1, {});
    failed.source.samples = nullptr;
    TestSource empty(44100, 1, {});  // finished with no frames
    Sound* a = qnCreateSound(&queued.source, false, true, false, 1, 1);
    Sound* b = qnCreateSound(&failed.source, false, true, false, 1, 1);
    Sound* c = qnCreateSound(&empty.source, false, true, true, 1, 1);  // looping: nowhere to wrap to
    // With no source the Sound does not stay playing, though it was asked to play; the three above
    // keep their playing state.
    Sound* d = qnCreateSound(nullptr, false, true, false, 1, 1);
    EXPECT_EQ(mix(4), std::vector<float>(4, 0.0f));
    EXPECT_TRUE(a->playing);
    EXPECT_TRUE(b->playing);
    EXPECT_TRUE(c->playing);
    EXPECT_EQ(c->position, 0u);
    EXPECT_FALSE(d->playing);
}

// ---- Mute while away --------------------------------------------------------

TEST_F(MixerTest, MutedInTheBackgroundSoundsAdvanceAndEndUnheard) {
    device(1000, AUDIO_F32LSB, 2);
    TestSource src(1000, 1, std::vector<float>(25, 0.5f));
    Sound* s = qnCreateSound(&src.source, false, true, false, 1, 1);
    s->onEnd = countEnd;
    qnFrameState.hasFocus = false;
    EXPECT_EQ(mix(10), std::vector<float>(20, 0.0f));
    EXPECT_EQ(s->position, 10u);
    EXPECT_EQ(mix(10), std::vector<float>(20, 0.0f));
    EXPECT_EQ(s->position, 20u);
    // This buffer would need frames 20 to 29 of a 25-frame source, so the end falls inside it and
    // is reported even while muted.
    EXPECT_EQ(mix(10), std::vector<float>(20, 0.0f));
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(s->playing);

    // Without the setting, the background changes nothing; nor does focus
    // with it.
    qnRestartSound(s);
    qnEngine.muteWhileAway = false;
    // Focus is still away here, so hearing the source shows that the setting alone lifts the mute.
    EXPECT_EQ(mix(2), std::vector<float>(4, 0.5f));
    qnEngine.muteWhileAway = true;
    qnFrameState.hasFocus = true;
    EXPECT_EQ(mix(2), std::vector<float>(4, 0.5f));
    EXPECT_EQ(s->position, 4u);
}

// ---- Buffers ----------------------------------------------------------------

TEST_F(MixerTest, MixBufferFollowsTheBufferSize) {
    device(44100, AUDIO_F32LSB, 6);
    TestSource src(44100, 1, std::vector<float>(1000, 0.25f));
    Sound* s = qnCreateSound(&src.source, false, true, true, 1, 1);
    // The sizes grow, shrink and grow again. They total 1104 frames, more than the source's 1000,
    // so the Sound has to loop.
    for (uint32_t frames : {64u, 512u, 16u, 512u}) {
        const std::vector<float> out = mix(frames);
        EXPECT_EQ(out, std::vector<float>(frames * 6, 0.25f));  // mono into all six channels
        // mixSize counts samples, not frames or bytes, and follows the size down as well: 384,
        // 3072, 96, 3072.
        EXPECT_EQ(qnAudioDevice.mixSize, frames * 6u);
    }
    qnFreeSound(s);
}

}  // namespace
