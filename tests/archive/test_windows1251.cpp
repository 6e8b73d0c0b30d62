// The archive file's code page.

#include "archive/windows1251.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <string>

namespace tarem::archive {
namespace {

TEST(Windows1251, CyrillicAndSignsBecomeSingleBytes) {
    EXPECT_EQ(ToWindows1251("АЯаяЁё№ -> <ТАРЕМ-16И>;"),
              "\xC0\xDF\xE0\xFF\xA8\xB8\xB9 -> <\xD2\xC0\xD0\xC5\xCC-16\xC8>;");
    EXPECT_EQ(ToWindows1251(""), "");
}

TEST(Windows1251, WhatTheCodePageLacksBecomesOneQuestionMark) {
    // A Chinese character, an emoji, a lone continuation byte and a cut-off sequence.
    EXPECT_EQ(ToWindows1251("a\xE4\xB8\xAD"
                            "b\xF0\x9F\x98\x80"
                            "c\x80"
                            "d\xD0"),
              "a?b?c?d?");
}

// Every character of the code page, as the system's converter (an independent source)
// spells it in UTF-8, becomes its own single byte again.
TEST(Windows1251, EveryCharacterOfTheCodePageIsItsOwnByte) {
    const iconv_t toUtf8 = ::iconv_open("UTF-8", "CP1251");
    if (toUtf8 == reinterpret_cast<iconv_t>(-1)) {
        GTEST_SKIP() << "the system has no CP1251 converter to compare with";
    }
    for (int b = 0x20; b <= 0xFF; ++b) {
        if (b == 0x98) {
            continue; // a byte the code page leaves unused
        }
        char in = static_cast<char>(b);
        char* inPtr = &in;
        std::size_t inLeft = 1;
        char out[8] = {};
        char* outPtr = out;
        std::size_t outLeft = sizeof out;
        ASSERT_NE(::iconv(toUtf8, &inPtr, &inLeft, &outPtr, &outLeft), static_cast<std::size_t>(-1))
            << b;
        const std::string utf8(out, static_cast<std::size_t>(outPtr - out));
        EXPECT_EQ(ToWindows1251(utf8), std::string(1, static_cast<char>(b))) << "byte " << b;
    }
    ::iconv_close(toUtf8);
}

} // namespace
} // namespace tarem::archive
