// Ogg Vorbis through libvorbisfile. One, two, four and six channels are kept
// in the decoder's order; any other count is mixed down to one channel (the
// mean of the frame's channels).
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdint>

#include "engine/audio/loader_internal.h"

static constexpr int ReadFrames = 0x4000;
// Holes and decoding errors are skipped; this many in a row without a
// decoded frame in between means the stream cannot go on.
static constexpr int MaxErrorsInARow = 64;

static bool keptAsIs(int channels) { return channels == 1 || channels == 2 || channels == 4 || channels == 6; }

// Writes `count` frames of `inChannels` planar channels as interleaved
// frames of `outChannels`. A link of a chained stream whose layout differs
// from the first link's is mixed down and spread over every stored channel.
static void storeFrames(float* out, float** pcm, long count, int inChannels, int outChannels) {
    if (inChannels == outChannels) {
        for (long i = 0; i < count; i++)
            for (int c = 0; c < inChannels; c++) out[i * outChannels + c] = pcm[c][i];
        return;
    }
    for (long i = 0; i < count; i++) {
        float sum = 0;
        for (int c = 0; c < inChannels; c++) sum += pcm[c][i];
        const float mean = sum / static_cast<float>(inChannels);
        for (int c = 0; c < outChannels; c++) out[i * outChannels + c] = mean;
    }
}

static int failed(SoundSource* source, OggVorbis_File* file) {
    if (file) ov_clear(file);
    qnFailLoad(source);
    return 0;
}

int qnOggLoader(void* data) {
    SoundSource* source = static_cast<SoundSource*>(data);
    OggVorbis_File file;
    if (ov_fopen(source->path, &file) != 0) return failed(source, nullptr);
    const vorbis_info* info = ov_info(&file, -1);
    const ogg_int64_t total = ov_pcm_total(&file, -1);
    if (!info || info->channels < 1 || total < 0 || total > UINT32_MAX) return failed(source, &file);
    const int channels = keptAsIs(info->channels) ? info->channels : 1;
    // The length comes from the stream's own granule positions: a file that
    // claims more than fits in memory fails the load, and a stream that
    // decodes to more than it claims is cut at the claimed length.
    float* samples = qnTryAllocSamples(static_cast<uint64_t>(total), static_cast<uint64_t>(channels));
    if (!samples) return failed(source, &file);
    qnBeginLoad(source, samples, static_cast<uint32_t>(info->rate), static_cast<uint8_t>(channels));

    const uint32_t capacity = static_cast<uint32_t>(total);
    uint32_t frames = 0;
    int errorsInARow = 0;
    while (frames < capacity && errorsInARow < MaxErrorsInARow) {
        float** pcm = nullptr;
        int section = 0;
        const long got = ov_read_float(&file, &pcm, ReadFrames, &section);
        if (got == 0) break;
        if (got < 0) {
            errorsInARow++;
            continue;
        }
        errorsInARow = 0;
        const vorbis_info* link = ov_info(&file, section);
        const int linkChannels = link ? link->channels : info->channels;
        const long count = std::min<long>(got, static_cast<long>(capacity - frames));
        storeFrames(samples + static_cast<size_t>(frames) * channels, pcm, count, linkChannels, channels);
        frames += static_cast<uint32_t>(count);
        qnPublishFrames(source, frames);
    }
    ov_clear(&file);
    qnEndLoad(source);
    return 0;
}
