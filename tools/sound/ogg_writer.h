// Writes float samples as an Ogg Vorbis file with libvorbisenc. Shared by the
// sound generator and by the tests and benchmarks that make their own files.
#pragma once

#include <string>
#include <vector>

// Encodes interleaved float samples as Ogg Vorbis: variable bit rate at
// `quality` when bitrate is 0, else managed around `bitrate` bits/s. The
// same samples always give the same bytes (fixed stream serial number).
// False when the encoder refuses the settings or the file cannot be written.
bool encodeOgg(const std::string& path, int channels, long rate, const std::vector<float>& interleaved,
               float quality = 0.6f, long bitrate = 0);
