/*
 * Encodes a whole buffer of interleaved floats into an Ogg Vorbis file in one call. Samples enter
 * the encoder in chunks, leave as analysis blocks, become packets, and are gathered into Ogg pages
 * that go to disk. The header packets are flushed before any audio, and the encoder is drained
 * after each chunk. A short write only sets a flag, so encoding runs on to the normal cleanup and
 * the result is reported at the end.
 */
#include "tools/sound/ogg_writer.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdio>

namespace {

struct OggWriter {
    FILE* file = nullptr;       // the file being written
    bool failed = false;        // a write fell short
    ogg_stream_state stream{};  // packets into pages
    vorbis_dsp_state dsp{};     // the encoder's analysis state
    vorbis_block block{};       // one block of analysis at a time

    // Pageout gives a page only once enough data has gathered; flush also forces out a part-filled
    // one. Both return 0 when no page is left.
    void writePages(bool flush) {
        ogg_page page;
        while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
            const size_t header = static_cast<size_t>(page.header_len), body = static_cast<size_t>(page.body_len);
            if (std::fwrite(page.header, 1, header, file) != header || std::fwrite(page.body, 1, body, file) != body)
                failed = true;
        }
    }

    // Encodes every block the analysis has ready.
    void drain() {
        ogg_packet packet;
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            // The null packet means the bitrate manager, not this call, hands out the finished
            // packets, as managed rates require.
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
    // The -1 on either side of the bitrate leaves the maximum and minimum unset, so only the
    // average is steered.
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

    // Whole frames only: 7 samples in 2 channels give 3 frames, and the last sample is dropped.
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
    // A count of 0 tells the encoder that the input has ended, so the drain below gets the
    // remaining blocks and the last packet is marked as the end of the stream.
    vorbis_analysis_wrote(&w.dsp, 0);
    w.drain();
    w.writePages(true);
    // Closing writes out what stdio still buffers, so a full disk may show only here. It comes
    // first in the test so that the file is closed even after a failed write.
    const bool written = std::fclose(w.file) == 0 && !w.failed;
    ogg_stream_clear(&w.stream);
    vorbis_block_clear(&w.block);
    vorbis_dsp_clear(&w.dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return written;
}
