// The input dialog's key rules without a window: echoes, edges, word and line reading, chords typed at
// the caret.
#include <gtest/gtest.h>

#include "input/linekeys.h"
#include "tests/support/linerig.h"

namespace {

class LineKeysTest : public testing::Test, protected LineRig {
protected:
    InputLineKeys keys{runtime, &speech, &braille, program};
};

// One key on the line: down, or up once the window has moved the caret to `caret`.
struct Step {
    bool down;
    int key;
    int caret;
    bool modifier = false; // Alt for a key going down, Ctrl for one coming up
};

struct HeardCase {
    const char* name;
    const char* text;
    std::vector<Step> steps;
    std::vector<std::string> heard;
    bool readerBeside = false; // a screen reader beside the own voice echoes what it edits itself
};

class LineKeysHeardTest : public LineKeysTest, public testing::WithParamInterface<HeardCase> {};

TEST_P(LineKeysHeardTest, ThePlayerHears) {
    speech.setScreenReaderBeside(GetParam().readerBeside);
    EditLine line{GetParam().text, 0};
    for (const Step& step : GetParam().steps) {
        line.caret = step.caret;
        if (step.down)
            keys.keyDown(step.key, step.modifier, "", line);
        else
            keys.keyUp(step.key, step.modifier, line);
    }
    EXPECT_EQ(heard.log, GetParam().heard);
}

Step down(int key, int caret, bool alt = false) {
    return {true, key, caret, alt};
}
Step up(int key, int caret, bool ctrl = false) {
    return {false, key, caret, ctrl};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineKeysHeardTest,
    testing::Values(HeardCase{"backspace_says_what_it_deletes_and_beeps_at_the_start",
                              "ab",
                              {down(vk::back, 2), down(vk::back, 1), down(vk::back, 0)},
                              {"<click>", "b", "<click>", "a", "<click>", "<beep>"}},
                    HeardCase{"delete_says_the_character_at_the_caret_and_beeps_at_the_end",
                              "xy",
                              {down(vk::del, 0), down(vk::del, 2)},
                              {"<click>", "x", "<click>", "<beep>"}},
                    HeardCase{"right_at_the_end_clicks_and_beeps_the_second_time",
                              "ab",
                              {up(vk::right, 2), up(vk::right, 2)},
                              {"<click>", "<click>", "<beep>"}},
                    HeardCase{"left_says_the_character_and_beeps_at_the_start_the_second_time",
                              "ab",
                              {up(vk::left, 1), up(vk::left, 0), up(vk::left, 0)},
                              {"b", "a", "a", "<beep>"}},
                    HeardCase{"left_on_an_empty_line_beeps_at_once", "", {up(vk::left, 0)}, {"<beep>"}},
                    HeardCase{"end_always_clicks_and_beeps", "ab", {up(vk::end, 2)}, {"<click>", "<beep>"}},
                    // The edit line stops on the comma too, where there is no word to say.
                    HeardCase{"ctrl_right_reads_word_by_word",
                              "jedna dva,tri",
                              {up(vk::right, 6, true), up(vk::right, 9, true), up(vk::right, 10, true)},
                              {"dva", "tri"}},
                    HeardCase{"alt_up_reads_the_line", "ahoj", {down(vk::up, 0, true)}, {"ahoj"}},
                    HeardCase{"alt_up_on_an_empty_line", "", {down(vk::up, 0, true)}, {"empty line"}},
                    HeardCase{"beside_a_screen_reader_backspace_only_clicks",
                              "ab",
                              {down(vk::back, 2), down(vk::back, 0)},
                              {"<click>", "<click>", "<beep>"},
                              true},
                    HeardCase{"beside_a_screen_reader_the_arrows_only_beep",
                              "ab",
                              {up(vk::left, 0), up(vk::left, 0), up(vk::right, 1, true)},
                              {"<beep>"},
                              true},
                    HeardCase{"beside_a_screen_reader_alt_up_still_reads_the_line",
                              "ahoj",
                              {down(vk::up, 0, true)},
                              {"ahoj"},
                              true}),
    [](const testing::TestParamInfo<HeardCase>& info) { return info.param.name; });

TEST_F(LineKeysTest, ArrowsAndAltF4AskTheProgram) {
    keys.keyDown(vk::up, false, "", {});
    keys.keyDown(vk::down, false, "", {});
    keys.keyDown(vk::up, true, "", {}); // Alt+Up reads the line instead
    keys.keyDown(vk::f4, true, "", {});
    EXPECT_EQ(program.reviews, 2);
    EXPECT_EQ(program.exits, 1);
}

TEST_F(LineKeysTest, AChordTypesAtTheCaretOnItsRelease) {
    program.braille = true;
    EditLine line{"xy", 1};
    keys.keyDown('F', false, "f", line);
    EXPECT_TRUE(keys.keyDown('D', false, "d", line)); // the keys' own letters never reach the line
    keys.keyUp('D', false, line);
    keys.keyUp('F', false, line);
    EXPECT_EQ(line.text, "xby");
    EXPECT_EQ(line.caret, 2);
    keys.keyDown('F', false, "f", line);
    line.caret = 3;
    keys.keyUp('F', false, line);
    EXPECT_EQ(line.text, "xbya");
    EXPECT_EQ(line.caret, 4);
}

TEST_F(LineKeysTest, BesideAScreenReaderAChordStillSaysItsLetter) {
    // The screen reader hears the chord's keys, not the letter they type.
    speech.setScreenReaderBeside(true);
    program.braille = true;
    EditLine line{"", 0};
    keys.keyDown('F', false, "f", line);
    keys.keyUp('F', false, line);
    EXPECT_EQ(heard.log, std::vector<std::string>{"a"});
}

TEST_F(LineKeysTest, TheCapitalSignSaysNothingAndCapitalisesOneLetter) {
    program.braille = true;
    EditLine line;
    for (int key : {'L', 'F', 'F'}) {
        keys.keyDown(key, false, std::string(1, static_cast<char>(key + 32)), line);
        line.caret = static_cast<int>(line.text.size());
        keys.keyUp(key, false, line);
    }
    EXPECT_EQ(line.text, "Aa");
}

TEST_F(LineKeysTest, LeavingTheEdgeStartsItsCountAgain) {
    EditLine line{"ab", 0};
    keys.keyUp(vk::left, false, line);
    EXPECT_TRUE(keys.editedge());
    line.caret = 1;
    keys.keyUp(vk::left, false, line);
    EXPECT_FALSE(keys.editedge());
}

} // namespace
