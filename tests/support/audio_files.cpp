#include "tests/support/audio_files.h"

#include <SDL.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/audio/sound_source.h"

static void putLE(std::string& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; i++) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::string swagBytes(uint32_t frames, uint32_t rate, uint8_t stereoFlag, const std::vector<uint16_t>& samples,
                      uint16_t magic) {
    std::string out;
    putLE(out, magic, 2);
    putLE(out, frames, 4);
    putLE(out, rate, 4);
    putLE(out, stereoFlag, 1);
    for (uint16_t s : samples) putLE(out, s, 2);
    return out;
}

uint16_t swagSample(double x) {
    const double v = std::lround((x + 1.0) * 32768.0);
    return static_cast<uint16_t>(v < 0 ? 0 : v > 65535 ? 65535 : v);
}

std::vector<float> sine(double hz, double amp, long rate, size_t frames) {
    std::vector<float> out(frames);
    for (size_t i = 0; i < frames; i++) out[i] = static_cast<float>(amp * std::sin(2 * M_PI * hz * i / rate));
    return out;
}

namespace {

struct OggWriter {
    FILE* file = nullptr;
    ogg_stream_state stream{};
    vorbis_dsp_state dsp{};
    vorbis_block block{};

    void writePages(bool flush) {
        ogg_page page;
        while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
            std::fwrite(page.header, 1, static_cast<size_t>(page.header_len), file);
            std::fwrite(page.body, 1, static_cast<size_t>(page.body_len), file);
        }
    }

    // Encodes every block the analysis has ready.
    void drain() {
        ogg_packet packet;
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                writePages(false);
            }
        }
    }
};

}  // namespace

bool encodeOgg(const std::string& path, int channels, long rate, const std::vector<float>& interleaved, float quality,
               long bitrate) {
    vorbis_info info;
    vorbis_info_init(&info);
    const int ok = bitrate > 0 ? vorbis_encode_init(&info, channels, rate, -1, bitrate, -1)
                               : vorbis_encode_init_vbr(&info, channels, rate, quality);
    if (ok != 0) {
        vorbis_info_clear(&info);
        return false;
    }
    OggWriter w;
    w.file = std::fopen(path.c_str(), "wb");
    if (!w.file) {
        vorbis_info_clear(&info);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_analysis_init(&w.dsp, &info);
    vorbis_block_init(&w.dsp, &w.block);
    ogg_stream_init(&w.stream, 0x5157);
    ogg_packet head, commentHead, codeHead;
    vorbis_analysis_headerout(&w.dsp, &comment, &head, &commentHead, &codeHead);
    ogg_stream_packetin(&w.stream, &head);
    ogg_stream_packetin(&w.stream, &commentHead);
    ogg_stream_packetin(&w.stream, &codeHead);
    w.writePages(true);  // audio starts on a page of its own

    const size_t frames = interleaved.size() / static_cast<size_t>(channels);
    for (size_t done = 0; done < frames;) {
        const size_t n = std::min<size_t>(1024, frames - done);
        float** buffer = vorbis_analysis_buffer(&w.dsp, static_cast<int>(n));
        for (size_t i = 0; i < n; i++)
            for (int c = 0; c < channels; c++) buffer[c][i] = interleaved[(done + i) * channels + c];
        vorbis_analysis_wrote(&w.dsp, static_cast<int>(n));
        w.drain();
        done += n;
    }
    vorbis_analysis_wrote(&w.dsp, 0);
    w.drain();
    w.writePages(true);
    const bool written = std::fclose(w.file) == 0;
    ogg_stream_clear(&w.stream);
    vorbis_block_clear(&w.block);
    vorbis_dsp_clear(&w.dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return written;
}

bool waitFor(const std::function<bool()>& condition, double seconds) {
    const uint64_t end = SDL_GetTicks64() + static_cast<uint64_t>(seconds * 1000);
    while (!condition()) {
        if (SDL_GetTicks64() > end) return false;
        SDL_Delay(1);
    }
    return true;
}

bool waitLoaded(const SoundSource* source, double seconds) {
    return waitFor([source] { return source->loadState.load(std::memory_order_acquire) == LoadFinished; }, seconds);
}
