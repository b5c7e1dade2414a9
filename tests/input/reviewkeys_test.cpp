// The screen review's rules without a window, and the display keys BrlAPI reports.
#include <brlapi.h>
#include <gtest/gtest.h>

#include "input/brlapikeys.h"
#include "input/keys.h"
#include "input/reviewkeys.h"
#include "tests/support/linerig.h"

namespace {

class ReviewKeysTest : public testing::Test, protected LineRig {
protected:
    ReviewKeys keys{runtime, speech};
    void SetUp() override { keys.open({"ab", "", "xyz"}); }
};

struct RouteCase {
    const char* name;
    int line;
    int cell;
    int column;
    std::vector<std::string> heard; // a carriage return is said as its echo, the character 13
};

class ReviewRouteTest : public ReviewKeysTest, public testing::WithParamInterface<RouteCase> {};

TEST_P(ReviewRouteTest, TheCaretGoesToTheCellAndSaysTheCharacter) {
    EXPECT_EQ(keys.route(GetParam().line, GetParam().cell), GetParam().column);
    EXPECT_EQ(heard.log, GetParam().heard);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReviewRouteTest,
                         testing::Values(RouteCase{"inside_the_line", 2, 1, 1, {"y"}},
                                         RouteCase{"past_the_end_stops_at_the_line_break", 0, 40, 2, {"\r"}},
                                         RouteCase{"on_an_empty_line", 1, 5, 0, {"\r"}},
                                         RouteCase{"the_first_cell_of_the_screen", 0, 0, 0, {"a"}},
                                         RouteCase{"below_the_screen", 3, 3, 0, {}}),
                         [](const testing::TestParamInfo<RouteCase>& info) { return info.param.name; });

TEST_F(ReviewKeysTest, TheSecondStepPastTheTopClicksAndTheLinesAreSaid) {
    keys.keyUp(vk::up, false, {0, 0});
    keys.keyUp(vk::up, false, {0, 0});
    keys.keyUp(vk::down, false, {1, 0});
    EXPECT_EQ(heard.log, (std::vector<std::string>{"ab", "<click>", "ab", "empty line"}));
    EXPECT_FALSE(keys.atEdge());
}

TEST_F(ReviewKeysTest, TheEdgeClicksWhenTheScreenReaderReadsTheLines) {
    speech.setEngineready(false);
    keys.keyUp(vk::up, false, {0, 0});
    keys.keyUp(vk::up, false, {0, 0});
    keys.keyUp(vk::down, false, {1, 0});
    keys.keyUp(vk::end, false, {3, 0});
    keys.keyUp(vk::end, false, {3, 0});
    EXPECT_EQ(heard.log, (std::vector<std::string>{"<click>", "<click>"}));
}

TEST_F(ReviewKeysTest, AScreenReaderBesideTheOwnVoiceReadsTheLinesButF2IsSaid) {
    speech.setScreenReaderBeside(true);
    keys.keyUp(vk::up, false, {0, 0});
    keys.keyUp(vk::up, false, {0, 0});
    keys.keyUp(vk::right, false, {0, 1});
    texts.lookup = [](int index) {
        return index == txt::line ? "line" : index == txt::column ? "column" : "";
    };
    keys.keyDown(vk::f2, {0, 1});
    EXPECT_EQ(heard.log, (std::vector<std::string>{"<click>", "line 1, column 2"}));
}

TEST_F(ReviewKeysTest, TheBlanksThatPadALineAreNotPartOfIt) {
    keys.open({"ab   ", "    ", " x y  "});
    EXPECT_EQ(keys.lines(), (std::vector<std::string>{"ab", "", " x y"}));
    EXPECT_EQ(keys.route(0, 4), 2);
}

TEST_F(ReviewKeysTest, CtrlRightSaysTheWordAtTheCaret) {
    keys.open({"jedna dva"});
    keys.keyUp(vk::right, true, {0, 6});
    EXPECT_EQ(heard.log, std::vector<std::string>{"dva"});
}

TEST_F(ReviewKeysTest, EscapeClosesAndF2SaysWhereTheCaretIs) {
    texts.lookup = [](int index) {
        return index == txt::line ? "line" : index == txt::column ? "column" : "";
    };
    EXPECT_FALSE(keys.keyDown(vk::f2, {2, 1}));
    EXPECT_EQ(heard.log, std::vector<std::string>{"line 3, column 2"});
    EXPECT_TRUE(keys.keyDown(vk::escape, {0, 0}));
}

struct BrlapiCase {
    const char* name;
    brlapi_keyCode_t code;
    std::optional<BrailleKey::Kind> kind;
    int value;
};

class BrlapiKeyTest : public testing::TestWithParam<BrlapiCase> {};

TEST_P(BrlapiKeyTest, MapsTheCodeToTheProgramsKey) {
    const auto key = brailleKeyOf(GetParam().code);
    ASSERT_EQ(key.has_value(), GetParam().kind.has_value());
    if (!key) return;
    EXPECT_EQ(key->kind, *GetParam().kind);
    EXPECT_EQ(key->value, GetParam().value);
}

using Kind = BrailleKey::Kind;
constexpr brlapi_keyCode_t command = BRLAPI_KEY_TYPE_CMD;

INSTANTIATE_TEST_SUITE_P(
    Cases, BrlapiKeyTest,
    testing::Values(
        BrlapiCase{"line_up", command | BRLAPI_KEY_CMD_LNUP, Kind::lineUp, 0},
        BrlapiCase{"line_down", command | BRLAPI_KEY_CMD_LNDN, Kind::lineDown, 0},
        BrlapiCase{"pan_left", command | BRLAPI_KEY_CMD_FWINLT, Kind::panLeft, 0},
        BrlapiCase{"pan_right", command | BRLAPI_KEY_CMD_FWINRT, Kind::panRight, 0},
        BrlapiCase{"routing_key_over_cell_7", command | BRLAPI_KEY_CMD_ROUTE | 7, Kind::route, 7},
        BrlapiCase{"dots_1_and_3", command | BRLAPI_KEY_CMD_PASSDOTS | 0x05, Kind::dots, 0x05},
        BrlapiCase{"dots_with_a_chord_flag_keep_only_the_dots",
                   command | BRLAPI_KEY_CMD_PASSDOTS | BRLAPI_DOTC | 0x01, Kind::dots, 0x01},
        BrlapiCase{"another_command_is_left_alone", command | BRLAPI_KEY_CMD_HOME, std::nullopt, 0},
        BrlapiCase{"another_block_is_left_alone", command | BRLAPI_KEY_CMD_CUTBEGIN | 3, std::nullopt, 0},
        BrlapiCase{"a_keyboard_symbol_is_left_alone", BRLAPI_KEY_TYPE_SYM | 'a', std::nullopt, 0}),
    [](const testing::TestParamInfo<BrlapiCase>& info) { return info.param.name; });

} // namespace
