/*
 * Checks PlainCaption's handling of ampersands and the conversion of description|pattern lists
 * into Qt file filters.
 */
#include "qt/captions.h"

#include <gtest/gtest.h>

namespace tarem {
namespace {

TEST(PlainCaption, DropsMnemonicMarks) {
    // A single ampersand is dropped, a doubled one becomes one, and a trailing lone one stays.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"&ЗАПРОС ПАРАМЕТРОВ", "ЗАПРОС ПАРАМЕТРОВ"},
        {"АДРЕС && ПРИБОР", "АДРЕС & ПРИБОР"},
        {"-->", "-->"},
        {"ends with &", "ends with &"},
    };
    for (const auto& [caption, text] : cases) {
        EXPECT_EQ(qt::PlainCaption(caption), text) << caption;
    }
}

TEST(QtFileFilter, ConvertsDescriptionPatternPairs) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"txt файлы|*.txt", "txt файлы (*.txt)"},
        {"hex файлы|*.hex|все|*.*", "hex файлы (*.hex);;все (*.*)"},
        {"images|*.png;*.bmp", "images (*.png *.bmp)"},
        {"", ""},
    };
    for (const auto& [pairs, filter] : cases) {
        EXPECT_EQ(qt::QtFileFilter(pairs), filter) << pairs;
    }
    // QtFilterAt counts from 1; an index past the last filter gives an empty string.
    EXPECT_EQ(qt::QtFilterAt("a (*.a);;b (*.b)", 2), "b (*.b)");
    EXPECT_EQ(qt::QtFilterAt("a (*.a)", 3), "");
}

} // namespace
} // namespace tarem
