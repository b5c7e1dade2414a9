/*
 * Checks the virtual screen's write path and the runtime's print path on an 80-column, 24-row
 * screen. The parameterized write cases place the cursor, write a run of a given length with a
 * separator mode and compare the end cursor; they also require each stored line to be empty or
 * exactly 80 characters. The print cases pair a recording speaker with a recording sleeper:
 * leading punctuation becomes 300 ms pauses and the rest is spoken, while the screen shows the
 * whole text.
 */
#include <gtest/gtest.h>

#include "runtime/zemcommands.h"
#include "tests/support/fakes.h"

namespace {

struct WriteCase {
    const char* name;
    int startColumn;
    int startRow;
    size_t length;
    uint8_t mode;
    int endColumn;
    int endRow;
};

class ScreenwriteTest : public testing::TestWithParam<WriteCase> {};

TEST_P(ScreenwriteTest, LeavesTheCursorWhereTheNotetakerWould) {
    const WriteCase& c = GetParam();
    VirtualScreen screen;
    screen.cursor().setcolumn(static_cast<uint8_t>(c.startColumn));
    screen.cursor().setrow(static_cast<uint8_t>(c.startRow));
    screen.screenwrite(std::string(c.length, 'x'), c.mode);
    EXPECT_EQ(screen.cursor().getcolumn(), c.endColumn);
    EXPECT_EQ(screen.cursor().getrow(), c.endRow);
    for (const auto& line : screen.lines())
        EXPECT_TRUE(line.empty() || line.size() == 80) << line;
}

// Worked case: 200 characters from column 10 fill 70 columns of row 0, 80 of row 1 and 50 of row
// 2, ending at column 50. A full line leaves the cursor at 80, and only the next character wraps.
// Tabs: 0, 8 and 72 stay, 1 and 9 move one, 12 goes to 16, and 73 and 80 start a new line. Mode 7
// acts as sepnone.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenwriteTest,
    testing::Values(WriteCase{"full_line_sepnone_stays_at_80", 0, 0, 80, sepnone, 80, 0},
                    WriteCase{"one_char_after_full_line_wraps", 80, 0, 1, sepnone, 1, 1},
                    WriteCase{"empty_text_at_80_stays", 80, 0, 0, sepnone, 80, 0},
                    WriteCase{"200_chars_from_column_10", 10, 0, 200, sepnone, 50, 2},
                    WriteCase{"160_chars_newline_takes_two_lines", 0, 0, 160, sepnewline, 0, 2},
                    WriteCase{"tab_from_0_stays", 0, 0, 0, septab, 0, 0},
                    WriteCase{"tab_from_1_moves_one", 1, 0, 0, septab, 2, 0},
                    WriteCase{"tab_from_9_moves_one", 9, 0, 0, septab, 10, 0},
                    WriteCase{"tab_from_12_to_16", 12, 0, 0, septab, 16, 0},
                    WriteCase{"tab_from_8_stays", 8, 0, 0, septab, 8, 0},
                    WriteCase{"tab_from_72_stays", 72, 0, 0, septab, 72, 0},
                    WriteCase{"tab_from_73_new_line", 73, 0, 0, septab, 0, 1},
                    WriteCase{"tab_from_80_new_line", 80, 0, 0, septab, 0, 1},
                    WriteCase{"unknown_mode_acts_as_sepnone", 5, 0, 3, 7, 8, 0},
                    WriteCase{"newline_on_last_row_scrolls", 0, 23, 5, sepnewline, 0, 23},
                    WriteCase{"wrap_on_last_row_scrolls", 70, 23, 20, sepnone, 10, 23}),
    [](const testing::TestParamInfo<WriteCase>& info) { return info.param.name; });

TEST(Screenwrite, WrapsPiecesOntoTheFollowingLines) {
    VirtualScreen screen;
    screen.cursor().setcolumn(10);
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += static_cast<char>('a' + i % 26);
    screen.screenwrite(text, sepnone);
    // The ten columns before the start are spaces.
    EXPECT_EQ(screen.lines()[0], std::string(10, ' ') + text.substr(0, 70));
    EXPECT_EQ(screen.lines()[1], text.substr(70, 80));
    // The last 50 characters, padded with 30 spaces to 80 columns.
    EXPECT_EQ(screen.lines()[2], text.substr(150) + std::string(30, ' '));
    EXPECT_TRUE(screen.lines()[3].empty());
}

TEST(Screenwrite, ScrollingDropsTheTopLineAndAddsAnEmptyOne) {
    VirtualScreen screen;
    // The 24th newline scrolls: line0 is dropped, line23 ends on row 22 and the new row 23 is
    // empty.
    for (int row = 0; row < 24; ++row)
        screen.screenwrite("line" + std::to_string(row), sepnewline);
    ASSERT_EQ(screen.lines().size(), 24u);
    EXPECT_EQ(screen.lines()[0].substr(0, 5), "line1");
    EXPECT_EQ(screen.lines()[22].substr(0, 6), "line23");
    EXPECT_TRUE(screen.lines()[23].empty());
    EXPECT_EQ(screen.cursor().getrow(), 23);
}

TEST(Screenwrite, EmptyTextTurnsAnEmptyLineInto80Spaces) {
    VirtualScreen screen;
    // An empty write still pads the touched line to 80 spaces.
    screen.screenwrite("", sepnewline);
    EXPECT_EQ(screen.lines()[0], std::string(80, ' '));
    EXPECT_EQ(screen.cursor().getrow(), 1);
}

TEST(Screenwrite, ControlCharactersAreStoredUnchanged) {
    VirtualScreen screen;
    // Each control byte is stored as it is and takes one column, so six bytes leave the cursor at
    // 6.
    screen.screenwrite(std::string("a\tb\rc\n", 6), sepnone);
    EXPECT_EQ(screen.lines()[0].substr(0, 6), std::string("a\tb\rc\n", 6));
    EXPECT_EQ(screen.cursor().getcolumn(), 6);
}

struct PrintCase {
    const char* name;
    const char* text;
    std::vector<std::string> spoken;
    size_t pauses;
};

class PrintstrTest : public testing::TestWithParam<PrintCase> {};

TEST_P(PrintstrTest, LeadingPunctuationIsHeardAsPauses) {
    const PrintCase& c = GetParam();
    RecordingSpeaker speaker;
    RecordingSleeper sleeper;
    Runtime runtime({.speaker = &speaker, .sleeper = &sleeper});
    runtime.printstr(c.text, sepnewline);
    EXPECT_EQ(speaker.spoken, c.spoken);
    EXPECT_EQ(sleeper.sleeps, std::vector<int>(c.pauses, 300));
    // The whole text is on the screen whatever is spoken.
    EXPECT_EQ(runtime.screen().lines()[0].substr(0, std::string(c.text).size()), c.text);
}

// Leading punctuation gives one pause per mark and is not spoken. A blank before it goes too, a
// blank after it stays, and blanks without punctuation are spoken unchanged. Punctuation after a
// letter is spoken with it.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrintstrTest,
    testing::Values(PrintCase{"three_stops_then_word", "...slovo", {"slovo"}, 3},
                    PrintCase{"three_commas_alone", ",,,", {}, 3},
                    PrintCase{"space_semicolon_letter", " ;a", {"a"}, 1},
                    PrintCase{"letter_then_stop_spoken_whole", "a.", {"a."}, 0},
                    PrintCase{"stop_space_word_keeps_the_space", ". slovo", {" slovo"}, 1},
                    PrintCase{"question_mark_and_comma_mixed", "?,x", {"x"}, 2},
                    PrintCase{"leading_blanks_kept_without_punctuation", "  ahoj", {"  ahoj"}, 0},
                    PrintCase{"empty_text_speaks_nothing", "", {}, 0},
                    PrintCase{"blanks_only_spoken_as_they_are", "   ", {"   "}, 0}),
    [](const testing::TestParamInfo<PrintCase>& info) { return info.param.name; });

TEST(Printstr, SpeaksTheWholePrintNotItsLinePieces) {
    RecordingSpeaker speaker;
    Runtime runtime({.speaker = &speaker});
    const std::string text(100, 'k');
    // 100 characters take 80 columns of row 0 and 20 of row 1, yet the speaker gets one string.
    runtime.printstr(text, sepnone);
    EXPECT_EQ(speaker.spoken, std::vector<std::string>{text});
}

} // namespace
