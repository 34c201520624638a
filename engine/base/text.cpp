/*
 * Builds each result in a fresh block and leaves the inputs alone. The in-place forms hand that
 * result to qnStrReplace, which frees the old text and stores the new pointer. Absent text is
 * sorted out before strlen or memcpy runs, since both need a real pointer.
 */
#include "engine/base/text.h"

#include <cstdlib>
#include <cstring>

#include "engine/base/memory.h"
#include "engine/base/text_internal.h"

// Writes the terminator itself, so bytes need not end at n; qnStrDropLast relies on this to copy a
// prefix.
static char* copyBytes(const char* bytes, uint64_t n) {
    char* out = static_cast<char*>(qnAlloc(n + 1));
    if (n) std::memcpy(out, bytes, n);
    out[n] = 0;
    return out;
}

uint64_t qnStrLen(const char* text) { return text ? std::strlen(text) : 0; }

bool qnStrEqual(const char* a, const char* b) {
    // Also catches two absent texts, so at most one pointer is null below.
    if (a == b) return true;
    if (!a) return *b == 0;
    if (!b) return *a == 0;
    return std::strcmp(a, b) == 0;
}

char* qnStrDup(const char* text) { return text ? copyBytes(text, std::strlen(text)) : nullptr; }

char* qnStrConcat(const char* a, const char* b) {
    if (!a && !b) return nullptr;
    if (!a) return qnStrDup(b);
    if (!b) return qnStrDup(a);
    uint64_t na = std::strlen(a), nb = std::strlen(b);
    char* out = static_cast<char*>(qnAlloc(na + nb + 1));
    std::memcpy(out, a, na);
    // The extra byte is b's own terminator.
    std::memcpy(out + na, b, nb + 1);
    return out;
}

char* qnStrDropLast(const char* text) {
    uint64_t n = qnStrLen(text);
    return n < 2 ? nullptr : copyBytes(text, n - 1);
}

char* qnStrAppendChar(const char* text, char c) {
    uint64_t n = qnStrLen(text);
    char* out = static_cast<char*>(qnAlloc(n + 2));
    if (n) std::memcpy(out, text, n);
    out[n] = c;
    out[n + 1] = 0;
    return out;
}

// Takes ownership of next, which must not point into the old text, as that is freed first.
void qnStrReplace(char** text, char* next) {
    std::free(*text);
    *text = next;
}

// The result is made before the old text is freed, so every form may be
// given its own text as the other argument.
void qnStrCopyInPlace(char** text, const char* source) { qnStrReplace(text, qnStrDup(source)); }
void qnStrConcatInPlace(char** text, const char* tail) { qnStrReplace(text, qnStrConcat(*text, tail)); }
void qnStrDropLastInPlace(char** text) { qnStrReplace(text, qnStrDropLast(*text)); }
void qnStrAppendCharInPlace(char** text, char c) { qnStrReplace(text, qnStrAppendChar(*text, c)); }
