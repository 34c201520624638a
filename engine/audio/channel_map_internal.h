// How one source frame of SC channels is added, at gain g, into one output
// frame of OC channels. Channels 0-5 are front left, front right, centre,
// low frequency, rear left, rear right; with four, front and rear pairs.
#pragma once

// Adds one source frame, times the gain, onto what the output frame already holds, so several
// Sounds can pile up in one cleared buffer. Specialisations exist for 1, 2, 4 and 6 channels on
// either side; another pair has no body to call. In each of them the weights of an output channel
// add up to 1, so source channels all holding v add v * g to every output.
template <int SC, int OC>
inline void qnAddFrame(float* o, const float* s, float g);

// One channel reaches every output channel.
template <>
inline void qnAddFrame<1, 1>(float* o, const float* s, float g) {
    o[0] += s[0] * g;
}
template <>
inline void qnAddFrame<1, 2>(float* o, const float* s, float g) {
    const float v = s[0] * g;
    o[0] += v;
    o[1] += v;
}
template <>
inline void qnAddFrame<1, 4>(float* o, const float* s, float g) {
    const float v = s[0] * g;
    for (int i = 0; i < 4; i++) o[i] += v;
}
template <>
inline void qnAddFrame<1, 6>(float* o, const float* s, float g) {
    const float v = s[0] * g;
    for (int i = 0; i < 6; i++) o[i] += v;
}

template <>
inline void qnAddFrame<2, 1>(float* o, const float* s, float g) {
    o[0] += (s[0] + s[1]) * g * 0.5f;
}
template <>
inline void qnAddFrame<2, 2>(float* o, const float* s, float g) {
    o[0] += s[0] * g;
    o[1] += s[1] * g;
}
template <>
inline void qnAddFrame<2, 4>(float* o, const float* s, float g) {
    const float l = s[0] * g, r = s[1] * g;
    o[0] += l;
    o[1] += r;
    o[2] += l;
    o[3] += r;
}
template <>
inline void qnAddFrame<2, 6>(float* o, const float* s, float g) {
    // Centre and low frequency both take the average of the pair: 0.8 and 0.4 at gain 1 add 0.6 to
    // each.
    const float l = s[0] * g, r = s[1] * g, centre = (s[0] + s[1]) * g * 0.5f;
    o[0] += l;
    o[1] += r;
    o[2] += centre;
    o[3] += centre;
    o[4] += l;
    o[5] += r;
}

template <>
inline void qnAddFrame<4, 1>(float* o, const float* s, float g) {
    o[0] += (s[0] + s[1] + s[2] + s[3]) * g * 0.25f;
}
template <>
inline void qnAddFrame<4, 2>(float* o, const float* s, float g) {
    // Front and rear of the same side are averaged: s[0] with s[2], s[1] with s[3].
    o[0] += (s[0] + s[2]) * g * 0.5f;
    o[1] += (s[1] + s[3]) * g * 0.5f;
}
template <>
inline void qnAddFrame<4, 4>(float* o, const float* s, float g) {
    for (int i = 0; i < 4; i++) o[i] += s[i] * g;
}
template <>
inline void qnAddFrame<4, 6>(float* o, const float* s, float g) {
    const float all = (s[0] + s[1] + s[2] + s[3]) * g * 0.25f;
    o[0] += s[0] * g;
    o[1] += s[1] * g;
    o[2] += all;
    o[3] += all;
    o[4] += s[2] * g;
    o[5] += s[3] * g;
}

template <>
inline void qnAddFrame<6, 1>(float* o, const float* s, float g) {
    // Centre and low frequency weigh 2/8 each and the four corners 1/8 each, the same as folding
    // to stereo first and averaging the two sides.
    o[0] += (s[0] + s[1] + s[4] + s[5] + 2 * s[2] + 2 * s[3]) * g * 0.125f;
}
template <>
inline void qnAddFrame<6, 2>(float* o, const float* s, float g) {
    o[0] += (s[0] + s[4] + s[2] + s[3]) * g * 0.25f;
    o[1] += (s[1] + s[5] + s[2] + s[3]) * g * 0.25f;
}
template <>
inline void qnAddFrame<6, 4>(float* o, const float* s, float g) {
    // Each output takes half of its own corner and a quarter each of centre and low frequency. The
    // rear pair moves from s[4], s[5] to o[2], o[3].
    const float d = (s[2] + s[3]) * 0.25f;
    o[0] += (s[0] * 0.5f + d) * g;
    o[1] += (s[1] * 0.5f + d) * g;
    o[2] += (s[4] * 0.5f + d) * g;
    o[3] += (s[5] * 0.5f + d) * g;
}
template <>
inline void qnAddFrame<6, 6>(float* o, const float* s, float g) {
    for (int i = 0; i < 6; i++) o[i] += s[i] * g;
}
