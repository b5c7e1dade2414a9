#include <gtest/gtest.h>

#include "runtime/cp1250.h"

TEST(Cp1250, CzechLettersRoundTrip) {
    const std::string utf8 = "Příliš žluťoučký kůň úpěl ďábelské ódy. ĚŠČŘŽÝÁÍÉŮÚŤĎŇ";
    const std::string bytes = cp1250::fromUtf8(utf8);
    EXPECT_EQ(bytes.size(), 54u); // one byte per character
    EXPECT_EQ(static_cast<uint8_t>(cp1250::fromUtf8("č")[0]), 0xE8);
    EXPECT_EQ(static_cast<uint8_t>(cp1250::fromUtf8("Š")[0]), 0x8A);
    EXPECT_EQ(cp1250::toUtf8(bytes), utf8);
}

TEST(Cp1250, EveryByteSurvivesARoundTrip) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(cp1250::fromUtf8(cp1250::toUtf8(all)), all);
}

TEST(Cp1250, UnknownOrBrokenInputBecomesQuestionMarks) {
    EXPECT_EQ(cp1250::fromUtf8("日"), "?");
    EXPECT_EQ(cp1250::fromUtf8("a\xC3"), "a?");
    EXPECT_EQ(cp1250::fromUtf8("\xFF"
                               "b"),
              "?b");
}
