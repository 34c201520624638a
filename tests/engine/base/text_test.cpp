/*
 * Pins down how the text helpers treat ordinary, empty and null input, where null stands for an
 * absent text. Returned texts go through take, which compares a copy and frees the original, since
 * the caller owns it. Number parsers come in a plain form, which returns what it could read, and a
 * validating one, which returns true on failure. Colour conversion and point rotation are checked
 * here too, within small tolerances.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "engine/base/text.h"

namespace {

// Owns a returned text and compares it as an optional string (nullopt = absent).
std::optional<std::string> take(char* t) {
    if (!t) return std::nullopt;
    std::string s = t;
    std::free(t);
    return s;
}

const std::optional<std::string> absent = std::nullopt;

TEST(Text, Length) {
    EXPECT_EQ(qnStrLen(nullptr), 0u);
    EXPECT_EQ(qnStrLen(""), 0u);
    EXPECT_EQ(qnStrLen("\xc3\xa9t\xc3\xa9"), 5u);  // bytes, not characters
}

TEST(Text, Equality) {
    struct Case {
        const char *a, *b;
        bool equal;
    } cases[] = {
        {nullptr, nullptr, true}, {nullptr, "", true},   {"", nullptr, true},  {nullptr, "a", false},
        {"a", nullptr, false},    {"abc", "abd", false}, {"abc", "abc", true}, {"abc", "ab", false},
        {"ab", "abc", false},     {"Abc", "abc", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qnStrEqual(c.a, c.b), c.equal) << (c.a ? c.a : "(absent)") << " vs " << (c.b ? c.b : "(absent)");
    const char* same = "x";
    EXPECT_TRUE(qnStrEqual(same, same));
}

TEST(Text, DupConcatDropAppend) {
    EXPECT_EQ(take(qnStrDup(nullptr)), absent);
    EXPECT_EQ(take(qnStrDup("")), "");
    EXPECT_EQ(take(qnStrDup("hello")), "hello");

    EXPECT_EQ(take(qnStrConcat(nullptr, nullptr)), absent);
    EXPECT_EQ(take(qnStrConcat("ab", nullptr)), "ab");
    EXPECT_EQ(take(qnStrConcat(nullptr, "cd")), "cd");
    EXPECT_EQ(take(qnStrConcat("ab", "cd")), "abcd");
    EXPECT_EQ(take(qnStrConcat("", "")), "");

    EXPECT_EQ(take(qnStrDropLast(nullptr)), absent);
    EXPECT_EQ(take(qnStrDropLast("")), absent);
    // Dropping the only byte gives an absent text rather than an empty one, so callers must be
    // ready for null.
    EXPECT_EQ(take(qnStrDropLast("a")), absent);
    EXPECT_EQ(take(qnStrDropLast("ab")), "a");
    EXPECT_EQ(take(qnStrDropLast("\xc3\xa9")), "\xc3");  // one byte of a two-byte character

    EXPECT_EQ(take(qnStrAppendChar(nullptr, '|')), "|");
    EXPECT_EQ(take(qnStrAppendChar("ab", ' ')), "ab ");
}

TEST(Text, InputsAreNotChanged) {
    char buf[] = "abc";
    take(qnStrDropLast(buf));
    take(qnStrAppendChar(buf, 'd'));
    take(qnStrConcat(buf, buf));
    EXPECT_STREQ(buf, "abc");
}

TEST(Text, OfferedEditsAndInPlaceForms) {
    EXPECT_EQ(take(qnStrDropFirst("a")), absent);
    EXPECT_EQ(take(qnStrDropFirst("abc")), "bc");
    EXPECT_EQ(take(qnStrPrependChar(nullptr, 'x')), "x");
    EXPECT_EQ(take(qnStrPrependChar("bc", 'a')), "abc");

    // The in-place forms take the pointer's address because the text may be replaced or become
    // null. Here abc grows to abcd and 0abcd, then loses a byte at each end to give abc again. The
    // last drop leaves null, so t needs no free.
    char* t = qnStrDup("abc");
    qnStrAppendCharInPlace(&t, 'd');
    qnStrPrependCharInPlace(&t, '0');
    EXPECT_STREQ(t, "0abcd");
    qnStrDropFirstInPlace(&t);
    qnStrDropLastInPlace(&t);
    EXPECT_STREQ(t, "abc");
    qnStrDropLastInPlace(&t);
    EXPECT_STREQ(t, "ab");
    qnStrDropLastInPlace(&t);
    EXPECT_STREQ(t, "a");
    qnStrDropLastInPlace(&t);
    EXPECT_EQ(t, nullptr);  // "a" has fewer than 2 bytes

    char* copy = nullptr;
    qnStrCopyInPlace(&copy, "ab");
    EXPECT_STREQ(copy, "ab");
    // Source and destination are the same text, so the old one must stay alive until it has been
    // copied.
    qnStrCopyInPlace(&copy, copy);  // its own text
    EXPECT_STREQ(copy, "ab");
    qnStrConcatInPlace(&copy, "cd");
    EXPECT_STREQ(copy, "abcd");
    // The tail is the very text being extended, so it has to be read before the old storage goes:
    // 4 bytes become 8.
    qnStrConcatInPlace(&copy, copy);  // itself as the tail
    EXPECT_STREQ(copy, "abcdabcd");
    qnStrConcatInPlace(&copy, nullptr);
    EXPECT_STREQ(copy, "abcdabcd");
    qnStrCopyInPlace(&copy, nullptr);
    EXPECT_EQ(copy, nullptr);
    qnStrConcatInPlace(&copy, nullptr);  // both absent: absent
    EXPECT_EQ(copy, nullptr);
    qnStrConcatInPlace(&copy, "x");
    EXPECT_STREQ(copy, "x");
    std::free(copy);

    // Only ASCII letters change case; the two-byte character keeps its bytes. The array is
    // writable because both calls edit in place.
    char mixed[] = "Hello, W\xc3\xb6rld 42";
    qnStrUpper(mixed);
    EXPECT_STREQ(mixed, "HELLO, W\xc3\xb6RLD 42");
    qnStrLower(mixed);
    EXPECT_STREQ(mixed, "hello, w\xc3\xb6rld 42");
    qnStrLower(nullptr);
}

TEST(Text, IntegerParsers) {
    struct Case {
        const char* text;
        bool hex;
        bool fails;
        int64_t value;  // of the validating parser when it succeeds, and of the plain one always
    } cases[] = {
        {"42", false, false, 42},
        {"-17", false, false, -17},
        {"+8", false, false, 8},
        {"12x", false, true, 12},
        {"", false, true, 0},
        {"-", false, true, 0},
        {nullptr, false, true, 0},
        {" 1", false, true, 0},
        {"ff", true, false, 255},
        {"-FF", true, false, -255},
        {"0x10", true, true, 0},
        {"1g", true, true, 1},
        {"18446744073709551615", false, false, -1},  // wraps modulo 2^64
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(absent)");
        int64_t out = 12345;
        bool failed = c.hex ? qnTryParseHex(c.text, &out) : qnTryParseDecimal(c.text, &out);
        EXPECT_EQ(failed, c.fails);
        // A failed parse must leave out alone, which the starting 12345 shows.
        EXPECT_EQ(out, c.fails ? 12345 : c.value);
        // The plain parsers stop at the first character that does not fit: 12x gives 12, 0x10 read
        // as hex gives 0 because x ends it, and a leading space gives 0.
        EXPECT_EQ(c.hex ? qnParseHex(c.text) : qnParseDecimal(c.text), c.value);
    }
}

TEST(Text, RealParsers) {
    struct Case {
        const char* text;
        bool fails;
        double value;
    } cases[] = {
        {"1.5", false, 1.5}, {"-0.25", false, -0.25}, {".5", false, 0.5},
        {"3.", false, 3.0},  {"1e3", false, 1000},    {"2.5E-2", false, 0.025},
        {"1e", true, 1},     {".", true, 0},          {"1.2.3", true, 1.2},
        {"", true, 0},       {"abc", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        double out = -99;
        EXPECT_EQ(qnTryParseReal(c.text, &out), c.fails);
        if (!c.fails) {
            EXPECT_NEAR(out, c.value, 1e-12);
        }
        EXPECT_NEAR(qnParseReal(c.text), c.value, 1e-12);
    }
    double out = 7;
    EXPECT_TRUE(qnTryParseReal(nullptr, &out));
    EXPECT_EQ(out, 7);
}

TEST(Text, ReadLine) {
    FILE* f = std::tmpfile();
    std::fputs("first line that is longer than sixteen bytes\n\nlast", f);
    std::rewind(f);
    char* line = nullptr;
    // True means the delimiter ended the line, false that the file did, so false can still come
    // with text, as for the last line. Each call must overwrite line without freeing it, because
    // take has already freed the old text.
    EXPECT_TRUE(qnReadLine(f, &line, '\n'));
    EXPECT_EQ(take(line), "first line that is longer than sixteen bytes");
    EXPECT_TRUE(qnReadLine(f, &line, '\n'));
    EXPECT_EQ(take(line), absent);  // an empty line reads nothing
    EXPECT_FALSE(qnReadLine(f, &line, '\n'));
    EXPECT_EQ(take(line), "last");
    EXPECT_FALSE(qnReadLine(f, &line, '\n'));
    EXPECT_EQ(take(line), absent);
    std::fclose(f);
}

TEST(Text, ColourConversionsRoundTripAndKeepAlpha) {
    // From the top byte down an HSV word holds alpha, value, saturation and hue, while an RGB word
    // holds alpha, blue, green and red. The input here is 0x80ffff00.
    EXPECT_EQ(qnHsvToRgb(0x80000000u | 0xff0000 | 0xff00 | 0), 0x800000ffu);  // hue 0: red
    EXPECT_EQ(qnHsvToRgb(0x12ff0000u), 0x12ffffffu);                          // no saturation: white
    EXPECT_EQ(qnRgbToHsv(0xff00ff00u) & 0xffffff00u, 0xffffff00u);            // green: full s and v
    for (uint32_t rgb : {0xff0000ffu, 0x7f00ff00u, 0x00ff0000u, 0xff808080u, 0xff102030u}) {
        uint32_t back = qnHsvToRgb(qnRgbToHsv(rgb));
        // Alpha must survive exactly. The other bytes may be off by up to 6, since hue, saturation
        // and value get just one byte each on the way.
        EXPECT_EQ(back >> 24, rgb >> 24);
        for (int shift = 0; shift < 24; shift += 8)
            EXPECT_NEAR(static_cast<int>((back >> shift) & 0xff), static_cast<int>((rgb >> shift) & 0xff), 6)
                << std::hex << rgb;
    }
}

TEST(Text, RotatePoints) {
    double x = 1, y = 0;
    qnRotatePoint(&x, &y, 90);
    EXPECT_NEAR(x, 0, 1e-12);
    EXPECT_NEAR(y, 1, 1e-12);
    x = 2, y = 1;
    // Relative to the centre (1, 1) the point is (1, 0); half a turn makes it (-1, 0), which is
    // (0, 1) in absolute terms.
    qnRotatePointAround(&x, &y, 180, 1, 1);
    EXPECT_NEAR(x, 0, 1e-12);
    EXPECT_NEAR(y, 1, 1e-12);
}

}  // namespace
