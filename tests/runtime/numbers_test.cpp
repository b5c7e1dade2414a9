#include <gtest/gtest.h>

#include "runtime/zemcommands.h"
#include "tests/support/fakes.h"

namespace {

struct FormatCase {
    const char* name;
    double value;
    const char* expected;
};

class FormatnumTest : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatnumTest, GeneralFormatWithCommaSeparator) {
    EXPECT_EQ(formatnum(GetParam().value, ','), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormatnumTest,
    testing::Values(
        FormatCase{"whole", 5, "5"}, FormatCase{"negative_whole", -3, "-3"},
        FormatCase{"fraction", 2.5, "2,5"}, FormatCase{"sum_rounds_to_15_digits", 0.1 + 0.2, "0,3"},
        FormatCase{"zero", 0, "0"}, FormatCase{"negative_zero", -0.0, "0"},
        FormatCase{"fifteen_digit_integer", 123456789012345, "123456789012345"},
        FormatCase{"negative_fifteen_digits", -999999999999999, "-999999999999999"},
        FormatCase{"ten_to_the_fifteen", 1e15, "1E15"},
        FormatCase{"just_below_1e15", 999999999999999.0, "999999999999999"},
        FormatCase{"sixteen_digits_round", 1234567890123456, "1,23456789012346E15"},
        FormatCase{"ten_thousandth", 0.0001, "0,0001"}, FormatCase{"hundred_thousandth", 0.00001, "1E-5"},
        FormatCase{"small_with_digits", 0.000015, "1,5E-5"},
        FormatCase{"negative_small", -0.00012, "-0,00012"}, FormatCase{"trailing_zeros_padded", 1200, "1200"},
        FormatCase{"sixty", 60, "60"}, FormatCase{"third", 1.0 / 3, "0,333333333333333"},
        FormatCase{"rounding_carries", 9.9999999999999999, "10"}, FormatCase{"large", 1e100, "1E100"},
        FormatCase{"tiny", -2.5e-300, "-2,5E-300"}),
    [](const testing::TestParamInfo<FormatCase>& info) { return info.param.name; });

TEST(Formatnum, UsesTheGivenSeparator) {
    EXPECT_EQ(formatnum(2.5, '.'), "2.5");
}

TEST(Printnum, WritesAndSpeaksWithoutBlanksOrPauses) {
    RecordingSpeaker speaker;
    RecordingSleeper sleeper;
    Runtime runtime({.speaker = &speaker, .sleeper = &sleeper});
    runtime.printnum(sepnone, -3);
    runtime.printnum(sepnewline, 0.5);
    EXPECT_EQ(runtime.screen().lines()[0].substr(0, 6), "-30,5 ");
    EXPECT_EQ(speaker.spoken, (std::vector<std::string>{"-3", "0,5"}));
    EXPECT_TRUE(sleeper.sleeps.empty());
    EXPECT_EQ(runtime.screen().cursor().getrow(), 1);
}

} // namespace
