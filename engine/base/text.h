// Text is zero-terminated bytes that may be absent (null). Absent counts as
// empty where that makes sense. Every operation that returns text returns a
// new allocation (qnAlloc) owned by the caller; none changes its inputs
// unless its name ends in InPlace. Lengths count bytes, not characters.
#pragma once
#include <cstdint>
#include <cstdio>

uint64_t qnStrLen(const char* text);
// Same pointer: true. Exactly one absent: true if the other is empty.
// Otherwise a byte comparison, case-sensitive.
bool qnStrEqual(const char* a, const char* b);
char* qnStrDup(const char* text);                 // absent for absent
char* qnStrConcat(const char* a, const char* b);  // both absent: absent
char* qnStrDropLast(const char* text);            // absent below 2 bytes
char* qnStrAppendChar(const char* text, char c);

// In-place forms, for owned text that is replaced: *text becomes the result
// and the old text is freed.
void qnStrCopyInPlace(char** text, const char* source);  // a copy of source, which may be *text itself
void qnStrConcatInPlace(char** text, const char* tail);
void qnStrDropLastInPlace(char** text);
void qnStrAppendCharInPlace(char** text, char c);

// Offered for completeness; the game does not need them.
char* qnStrDropFirst(const char* text);  // absent below 2 bytes
char* qnStrPrependChar(const char* text, char c);
void qnStrDropFirstInPlace(char** text);
void qnStrPrependCharInPlace(char** text, char c);
// Change ASCII letters in place; other bytes and absent text are untouched.
void qnStrLower(char* text);
void qnStrUpper(char* text);

// Parsers. All accept an optional leading '+' or '-', then digits; nothing
// else (no spaces, no "0x" prefix for hex). Values wrap modulo 2^64 on
// overflow; a '-' negates in two's complement.
//   qnParse*: no validation; reading stops at the first byte that does not
//   belong, and absent text gives 0.
//   qnTryParse*: return true on FAILURE (absent or empty text, a sign with
//   no digits, or any byte that does not belong); the output is written only
//   on success.
// Reals: digits with at most one '.', optionally followed by an exponent
// 'e' or 'E' with its own optional sign and at least one digit ("1.5e-3").
int64_t qnParseHex(const char* text);
int64_t qnParseDecimal(const char* text);
double qnParseReal(const char* text);
bool qnTryParseHex(const char* text, int64_t* out);
bool qnTryParseDecimal(const char* text, int64_t* out);
bool qnTryParseReal(const char* text, double* out);

// Reads bytes up to the delimiter or the end of the file into new text
// (grown 16 bytes at a time; the delimiter is not stored). *out is absent
// when nothing was read. Returns whether the delimiter was met.
bool qnReadLine(FILE* file, char** out, char delimiter);

// Colour words: HSV words hold hue (0-255 for a full turn) in the low byte,
// then saturation, then value; RGB words hold red, green, blue. The top
// (alpha) byte is kept as it is.
uint32_t qnHsvToRgb(uint32_t hsv);
uint32_t qnRgbToHsv(uint32_t rgb);

// Turn a point in place by an angle in degrees, positive turning from +x
// toward +y (clockwise on a screen whose y grows downward).
void qnRotatePoint(double* x, double* y, double degrees);
void qnRotatePointAround(double* x, double* y, double degrees, double centreX, double centreY);
