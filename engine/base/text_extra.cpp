// The text, number, colour and geometry helpers the engine offers beyond
// what it uses itself.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/base/angle.h"
#include "engine/base/memory.h"
#include "engine/base/text.h"
#include "engine/base/text_internal.h"

char* qnStrDropFirst(const char* text) {
    uint64_t n = qnStrLen(text);
    // Copying from the second byte brings the terminator along.
    return n < 2 ? nullptr : qnStrDup(text + 1);
}

char* qnStrPrependChar(const char* text, char c) {
    uint64_t n = qnStrLen(text);
    char* out = static_cast<char*>(qnAlloc(n + 2));
    out[0] = c;
    if (n) std::memcpy(out + 1, text, n);
    out[n + 1] = 0;
    return out;
}

void qnStrDropFirstInPlace(char** text) { qnStrReplace(text, qnStrDropFirst(*text)); }
void qnStrPrependCharInPlace(char** text, char c) { qnStrReplace(text, qnStrPrependChar(*text, c)); }

void qnStrLower(char* text) {
    // The pointer is tested along with the byte, so absent text ends the loop before any read.
    for (; text && *text; text++)
        if (*text >= 'A' && *text <= 'Z') *text = static_cast<char>(*text - 'A' + 'a');
}

void qnStrUpper(char* text) {
    for (; text && *text; text++)
        if (*text >= 'a' && *text <= 'z') *text = static_cast<char>(*text - 'a' + 'A');
}

// The terminator is no digit either, so it gives -1 and ends a digit loop.
static int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

static int decDigit(char c) { return c >= '0' && c <= '9' ? c - '0' : -1; }

// Shared by the integer parsers: returns true when the whole text was
// digits after an optional sign (and there was at least one).
static bool parseInteger(const char* text, unsigned base, int (*digit)(char), int64_t* out) {
    *out = 0;
    // The output is already 0 here, which is what the non-validating parsers return for absent
    // text.
    if (!text) return false;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    uint64_t value = 0;
    bool any = false;
    for (; *text; text++) {
        int d = digit(*text);
        if (d < 0) break;
        // Unsigned arithmetic makes overflow wrap instead of being undefined. Hex "1f" goes 1,
        // then 1 * 16 + 15 = 31.
        value = value * base + static_cast<uint64_t>(d);
        any = true;
    }
    // Negated while still unsigned, so no value can overflow: 5 becomes 2^64 - 5, which reads as
    // -5 once signed.
    if (negative) value = ~value + 1;
    *out = static_cast<int64_t>(value);
    // The digits read so far are stored even on failure: "12x" returns false yet leaves 12, which
    // qnParseDecimal returns.
    return any && *text == 0;
}

int64_t qnParseHex(const char* text) {
    int64_t v;
    parseInteger(text, 16, hexDigit, &v);
    return v;
}

int64_t qnParseDecimal(const char* text) {
    int64_t v;
    parseInteger(text, 10, decDigit, &v);
    return v;
}

bool qnTryParseHex(const char* text, int64_t* out) {
    int64_t v;
    // Parsing into a local keeps the caller's output untouched on failure; the result is also
    // inverted here, as true means failure to the caller.
    if (!parseInteger(text, 16, hexDigit, &v)) return true;
    *out = v;
    return false;
}

bool qnTryParseDecimal(const char* text, int64_t* out) {
    int64_t v;
    if (!parseInteger(text, 10, decDigit, &v)) return true;
    *out = v;
    return false;
}

// Returns true when the whole text is a real as the header describes.
static bool parseReal(const char* text, double* out) {
    *out = 0;
    if (!text) return false;
    const char* p = text;
    double sign = 1;
    if (*p == '+' || *p == '-') sign = *p++ == '-' ? -1 : 1;
    double value = 0;
    bool any = false;
    for (; decDigit(*p) >= 0; p++, any = true) value = value * 10 + decDigit(*p);
    if (*p == '.') {
        double scale = 0.1;
        // Each place weighs a tenth of the one before: "1.25" adds 2 * 0.1 and then 5 * 0.01 to 1.
        for (p++; decDigit(*p) >= 0; p++, any = true, scale /= 10) value += decDigit(*p) * scale;
    }
    *out = sign * value;
    // A digit on either side of the point is enough, so "5." and ".5" pass while "." fails.
    if (!any) return false;
    if (*p == 'e' || *p == 'E') {
        p++;
        int expSign = 1;
        if (*p == '+' || *p == '-') expSign = *p++ == '-' ? -1 : 1;
        int exponent = 0;
        bool expDigits = false;
        // Once the exponent reaches 100000 further digits are consumed but not added, so the int
        // cannot overflow and the end-of-text test still works.
        for (; decDigit(*p) >= 0; p++, expDigits = true)
            if (exponent < 100000) exponent = exponent * 10 + decDigit(*p);
        // The value without its exponent is already stored, so "2e" fails validation but
        // qnParseReal still gives 2.
        if (!expDigits) return false;
        *out = sign * value * std::pow(10.0, expSign * exponent);
    }
    return *p == 0;
}

double qnParseReal(const char* text) {
    double v;
    parseReal(text, &v);
    return v;
}

bool qnTryParseReal(const char* text, double* out) {
    double v;
    if (!parseReal(text, &v)) return true;
    *out = v;
    return false;
}

bool qnReadLine(FILE* file, char** out, char delimiter) {
    char* text = nullptr;
    uint64_t length = 0, capacity = 0;
    bool met = false;
    for (int c; (c = std::fgetc(file)) != EOF;) {
        // The byte is compared as a char so that a delimiter above 127 matches where char is
        // signed; c itself stays an int to keep EOF distinct from every byte.
        if (static_cast<char>(c) == delimiter) {
            met = true;
            break;
        }
        // Keeps one slot free for the terminator: 16 bytes hold 15 characters, and the 16th
        // character grows the block to 32.
        if (length + 1 >= capacity) {
            capacity += 16;
            text = static_cast<char*>(qnRealloc(text, capacity));
        }
        text[length++] = static_cast<char>(c);
    }
    // A delimiter met at once leaves the text absent but returns true, which tells an empty line
    // from the end of the file.
    if (text) text[length] = 0;
    *out = text;
    return met;
}

uint32_t qnHsvToRgb(uint32_t hsv) {
    const uint32_t alpha = hsv & 0xff000000u;
    // Dividing by 256 keeps h below 6, so the sector is 0 to 5. Hue 64 gives 1.5: sector 1,
    // halfway through it.
    const double h = (hsv & 0xff) / 256.0 * 6.0;
    const double s = ((hsv >> 8) & 0xff) / 255.0;
    const double v = ((hsv >> 16) & 0xff) / 255.0;
    const int sector = static_cast<int>(h);
    const double f = h - sector;
    // Within a sector one channel stays at v, one at the low level p, and the third either falls
    // (q) or rises (t) with f.
    const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    // These are the values for sector 0, which the switch leaves as they are.
    double r = v, g = t, b = p;
    switch (sector) {
    case 1:
        r = q;
        g = v;
        b = p;
        break;
    case 2:
        r = p;
        g = v;
        b = t;
        break;
    case 3:
        r = p;
        g = q;
        b = v;
        break;
    case 4:
        r = t;
        g = p;
        b = v;
        break;
    case 5:
        r = v;
        g = p;
        b = q;
        break;
    default: break;
    }
    auto byte = [](double x) { return static_cast<uint32_t>(std::lround(x * 255.0)); };
    return alpha | byte(r) | byte(g) << 8 | byte(b) << 16;
}

uint32_t qnRgbToHsv(uint32_t rgb) {
    const uint32_t alpha = rgb & 0xff000000u;
    const double r = (rgb & 0xff) / 255.0, g = ((rgb >> 8) & 0xff) / 255.0, b = ((rgb >> 16) & 0xff) / 255.0;
    const double max = std::fmax(r, std::fmax(g, b)), min = std::fmin(r, std::fmin(g, b));
    const double delta = max - min;
    double h = 0;
    if (delta > 0) {
        // Adding 6 before fmod keeps the hue from going negative when blue exceeds green: -1
        // becomes 5.
        if (max == r) h = std::fmod((g - b) / delta + 6.0, 6.0);
        else if (max == g) h = (b - r) / delta + 2.0;
        else h = (r - g) / delta + 4.0;
    }
    // Rounding can reach 256, a full turn, which the mask brings back to hue 0.
    const uint32_t hue = static_cast<uint32_t>(std::lround(h / 6.0 * 256.0)) & 0xff;
    // Black has max 0, so the division is skipped and saturation is 0.
    const uint32_t sat = max > 0 ? static_cast<uint32_t>(std::lround(delta / max * 255.0)) : 0;
    const uint32_t val = static_cast<uint32_t>(std::lround(max * 255.0));
    return alpha | hue | sat << 8 | val << 16;
}

void qnRotatePoint(double* x, double* y, double degrees) {
    const double a = degrees * DegreesToRadians;
    const double c = std::cos(a), s = std::sin(a);
    // Both results are computed before either is stored, because ny needs the old x. Turning (1,
    // 0) by 90 degrees gives (0, 1), up to rounding.
    const double nx = *x * c - *y * s, ny = *x * s + *y * c;
    *x = nx;
    *y = ny;
}

void qnRotatePointAround(double* x, double* y, double degrees, double centreX, double centreY) {
    // Works on the offset from the centre, which is added back after the turn.
    double dx = *x - centreX, dy = *y - centreY;
    qnRotatePoint(&dx, &dy, degrees);
    *x = centreX + dx;
    *y = centreY + dy;
}
