// The audio device and its mixer. qnOpenAudio opens SDL's audio output with
// qnMixAudio as its callback, which mixes every playing Sound (resampled by
// its speed, mapped onto the device's channels), hands the mix to the mix
// callback, applies the master volume with a peak limiter, outputs silence
// while the window is in the background if mute-while-away is on, and
// converts to the device's sample format. Nothing is ever interpolated: each
// output frame takes the source frame at the integer play position.
#pragma once
#include <SDL_audio.h>

#include <cstdint>

// Sees the mix (frames x channels floats, channels side by side) before the
// master volume and may change it in place. Runs on the audio thread.
using MixCallback = void (*)(float* buffer, uint16_t frames, uint8_t channels, double secondsPerFrame);

// Closes the device, then, if enable is set, opens it with `channels` (1, 2,
// 4 or 6; any other count leaves it closed), `frequency` frames per second,
// buffers of frequency x bufferSeconds frames and the sample format (one of
// AUDIO_U8, AUDIO_S8, AUDIO_U16LSB, AUDIO_S16LSB, AUDIO_S32LSB,
// AUDIO_F32LSB; any other is output as AUDIO_U8). SDL converts to what the
// hardware takes. Failure leaves the device closed, silently.
void qnOpenAudio(bool enable, double bufferSeconds, uint8_t channels, int frequency, SDL_AudioFormat format);
void qnCloseAudio();
bool qnAudioOpen();
// Frees the mix buffer (shutdown, after qnCloseAudio).
void qnFreeMixBuffer();

// Stored under the audio lock; null removes it.
void qnSetMixCallback(MixCallback callback);

// The device callback: fills `length` bytes of `stream`. Runs on the audio
// thread with the audio lock held.
void qnMixAudio(void* user, uint8_t* stream, int length);
