// The archive file's code page.

#include "archive/windows1251.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace tarem::archive
