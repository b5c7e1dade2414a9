#include <gtest/gtest.h>

#include "runtime/zemcommands.h"
#include "tests/support/fakes.h"
#include "tests/support/tempdir.h"

namespace {

struct InputStep {
    uint8_t mode;
    std::string expected;
    int shownAfter;
};

struct InputCase {
    const char* name;
    std::vector<std::optional<std::string>> lines;
    std::vector<InputStep> steps;
};

class InputstrTest : public testing::TestWithParam<InputCase> {};

TEST_P(InputstrTest, TakesValuesFromTheTypedLine) {
    QueuedDialog dialog;
    for (const auto& line : GetParam().lines)
        dialog.answers.push_back(line);
    RecordingSpeaker speaker;
    FixedTexts texts;
    Runtime runtime({.speaker = &speaker, .texts = &texts, .inputDialog = &dialog});
    std::string destination = "previous";
    int step = 0;
    for (const auto& [mode, expected, shownAfter] : GetParam().steps) {
        runtime.inputstr(destination, mode);
        EXPECT_EQ(destination, expected) << "step " << step;
        EXPECT_EQ(dialog.shown, shownAfter) << "step " << step;
        ++step;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InputstrTest,
    testing::Values(
        InputCase{"fresh_input_drops_the_pending_rest", {"12, 34", "56"}, {{0, "12", 1}, {0, "56", 2}}},
        InputCase{"mode_1_takes_the_pending_rest", {"12, 34"}, {{0, "12", 1}, {1, "34", 1}}},
        InputCase{"quotes_keep_commas_and_blanks_before_a_comma_stay",
                  {"a , \"b,c\" d", "e"},
                  {{1, "a ", 1}, {1, "b,c", 1}, {1, "d", 1}, {1, "e", 2}}},
        InputCase{"leading_comma_gives_an_empty_value", {",x"}, {{1, "", 1}, {1, "x", 1}}},
        InputCase{"unclosed_quote_takes_the_rest", {"\"ab, cd"}, {{1, "ab, cd", 1}, {1, "ab, cd", 2}}},
        InputCase{"blank_line_leaves_the_destination", {"   "}, {{0, "previous", 1}}},
        InputCase{"cancelled_dialog_leaves_the_destination", {std::nullopt}, {{0, "previous", 1}}},
        InputCase{"mode_2_is_fresh", {"1,2", "3"}, {{2, "1", 1}, {2, "3", 2}}},
        InputCase{"other_modes_act_as_mode_1", {"1,2"}, {{0, "1", 1}, {7, "2", 1}}},
        InputCase{"surrounding_blanks_are_trimmed", {"  7  "}, {{0, "7", 1}}}),
    [](const testing::TestParamInfo<InputCase>& info) { return info.param.name; });

TEST(Inputstr, PromptIsPrintedOnlyWhenAskingInModes1And2) {
    QueuedDialog dialog;
    dialog.answers = {"1", "2,3", "4"};
    RecordingSpeaker speaker;
    FixedTexts texts;
    Runtime runtime({.speaker = &speaker, .texts = &texts, .inputDialog = &dialog});
    std::string value;
    runtime.inputstr(value, 0);
    EXPECT_TRUE(speaker.spoken.empty());
    runtime.inputstr(value, 2);
    EXPECT_EQ(speaker.spoken, std::vector<std::string>{"text23"});
    runtime.inputstr(value, 1); // the pending 3: no prompt
    EXPECT_EQ(value, "3");
    EXPECT_EQ(speaker.spoken.size(), 1u);
    EXPECT_EQ(runtime.screen().lines()[0].substr(0, 6), "text23");
}

class DataFileTest : public testing::Test {
protected:
    TempDir dir;
    ThrowingTerminator terminator;
    FixedTexts texts;
    std::unique_ptr<Runtime> runtime;

    void open(const std::string& content) {
        dir.write("data.dta", content);
        runtime = std::make_unique<Runtime>(
            RuntimeHooks{.texts = &texts, .terminator = &terminator, .workdir = dir.path()});
        runtime->opendatafile();
    }
    std::string failureOfNextRead() {
        try {
            runtime->readnum();
        } catch (const RuntimeError& failure) {
            return failure.what();
        }
        return "no failure";
    }
};

struct DataCase {
    const char* name;
    std::string content;
    std::vector<double> items;
    const char* failure; // the failure of the read after the items
};

class DataItemsTest : public DataFileTest, public testing::WithParamInterface<DataCase> {};

TEST_P(DataItemsTest, ReadsItemsThenFails) {
    open(GetParam().content);
    for (double expected : GetParam().items)
        EXPECT_EQ(runtime->readnum(), expected);
    EXPECT_EQ(failureOfNextRead(), GetParam().failure);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DataItemsTest,
    testing::Values(
        DataCase{"double_comma_is_an_empty_item", "5,,6", {5}, "'' is not a valid floating point value"},
        DataCase{"crlf_lines", "7\r\n8", {7, 8}, "'' is not a valid floating point value"},
        DataCase{"comma_before_line_end_makes_no_item",
                 "1,2.5,\r\n3\r\n",
                 {1, 2.5, 3},
                 "'' is not a valid floating point value"},
        DataCase{"empty_line_is_an_empty_item", "1\r\n\r\n2", {1}, "'' is not a valid floating point value"},
        DataCase{"blanks_and_line_feeds_ignored_inside",
                 " 1 2\n3 ,\n-4",
                 {123, -4},
                 "'' is not a valid floating point value"},
        DataCase{"ctrl_z_ends_the_data", "9,\x1a,10", {9}, "'' is not a valid floating point value"},
        DataCase{"point_is_the_decimal_point",
                 "2.5,-0.25,1e3",
                 {2.5, -0.25, 1000},
                 "'' is not a valid floating point value"},
        DataCase{"letters_fail_with_the_item", "1,x2", {1}, "'x2' is not a valid floating point value"},
        DataCase{"control_bytes_of_an_item_are_not_shown_raw",
                 "1,x\x7f[2J",
                 {1},
                 "'x?[2J' is not a valid floating point value"},
        DataCase{"two_points_fail", "1.2.3", {}, "'1.2.3' is not a valid floating point value"},
        DataCase{"infinity_is_not_a_number_here", "inf", {}, "'inf' is not a valid floating point value"},
        DataCase{"too_large_for_a_double", "1,1e999", {1}, "'1e999' is not a valid floating point value"}),
    [](const testing::TestParamInfo<DataCase>& info) { return info.param.name; });

TEST_F(DataFileTest, RestoredataStartsOver) {
    open("7\r\n8\r\n");
    EXPECT_EQ(runtime->readnum(), 7);
    EXPECT_EQ(runtime->readnum(), 8);
    runtime->restoredata();
    EXPECT_EQ(runtime->readnum(), 7);
}

TEST_F(DataFileTest, MissingFileEndsTheProcessWithTheMessage) {
    open("1");
    std::filesystem::remove(dir / "data.dta");
    texts.lookup = [](int index) { return index == 42 ? std::string("Nelze nalezt soubor") : std::string(); };
    for (auto operation : {+[](Runtime& r) { r.readnum(); }, +[](Runtime& r) { r.restoredata(); }}) {
        try {
            operation(*runtime);
            ADD_FAILURE() << "the process went on";
        } catch (const ProcessEnded& ended) {
            EXPECT_EQ(ended.message, "Nelze nalezt soubor data.dta");
        }
    }
}

TEST_F(DataFileTest, AFileThatAppearedAfterTheStartWasNeverOpened) {
    runtime = std::make_unique<Runtime>(RuntimeHooks{.terminator = &terminator, .workdir = dir.path()});
    runtime->opendatafile();
    dir.write("data.dta", "1");
    EXPECT_THROW(runtime->readnum(), RuntimeError);
}

} // namespace
