// The one UTF-8 check every writer uses: Unicode's well-formed sequences kept, any other byte taken as
// Latin-1.
#include "utf8_text.h"

#include <gtest/gtest.h>

#include <string>

namespace velmora {
namespace {

TEST(Utf8Text, KeepsWellFormedSequencesAndTakesOtherBytesAsLatin1) {
    struct Case {
        const char* what;
        std::string in, out;
    };
    const Case cases[] = {
        {"ASCII", "Basalt 1", "Basalt 1"},
        {"two bytes", "Mont\xC3\xA9", "Mont\xC3\xA9"},
        {"three bytes, the edges of the range", "\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF",
         "\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF"},
        {"four bytes, U+10000 and U+10FFFF", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
         "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"},
        {"a Latin-1 byte", "Mont\xE9", "Mont\xC3\xA9"},
        {"surrogate U+D800", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},
        {"surrogate U+DFFF", "\xED\xBF\xBF", "\xC3\xAD\xC2\xBF\xC2\xBF"},
        {"overlong three bytes", "\xE0\x80\x80", "\xC3\xA0\xC2\x80\xC2\x80"},
        {"overlong four bytes", "\xF0\x80\x80\x80", "\xC3\xB0\xC2\x80\xC2\x80\xC2\x80"},
        {"overlong two bytes", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xC2\x80\xC2\x80"},
        {"lead bytes F5 and FF", "\xF5\xFF", "\xC3\xB5\xC3\xBF"},
        {"cut short at the end", "a\xE2\x82", "a\xC3\xA2\xC2\x82"},
        {"cut short before ASCII", "\xE2\x82z", "\xC3\xA2\xC2\x82z"},
        {"a lone continuation byte", "\x80x", "\xC2\x80x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8OrLatin1(c.in), c.out) << c.what;
        EXPECT_EQ(isUtf8(c.in), c.in == c.out) << c.what;
        EXPECT_TRUE(isUtf8(c.out)) << c.what;
        // The same within runs of ASCII of every length up to three words, on both sides: ASCII is skipped
        // eight bytes at a time.
        for (std::size_t before = 0; before <= 24; ++before) {
            for (std::size_t after : {0, 1, 7, 8, 9, 17}) {
                const std::string head(before, 'a'), tail(after, 'z');
                const std::string in = head + c.in + tail;
                EXPECT_EQ(utf8OrLatin1(in), head + c.out + tail) << c.what << " after " << before;
                EXPECT_EQ(isUtf8(in), c.in == c.out) << c.what << " after " << before;
            }
        }
    }
}

TEST(Utf8Text, GivesTheCodePointOfEachSequence) {
    const struct {
        std::string in;
        std::size_t length;
        char32_t cp;
    } cases[] = {{"A", 1, U'A'},
                 {"\xC2\x80", 2, 0x80},
                 {"\xDF\xBF", 2, 0x7FF},
                 {"\xE0\xA0\x80", 3, 0x800},
                 {"\xEF\xBF\xBE", 3, 0xFFFE},
                 {"\xF0\x90\x80\x80", 4, 0x10000},
                 {"\xF4\x8F\xBF\xBF", 4, 0x10FFFF}};
    for (const auto& c : cases) {
        char32_t cp = 0;
        EXPECT_EQ(utf8SequenceLength(c.in, 0, &cp), c.length) << c.in;
        EXPECT_EQ(cp, c.cp) << c.in;
    }
}

}  // namespace
}  // namespace velmora
