#include <Qt>
#include <gtest/gtest.h>
#include <stdexcept>

#include "input/braille.h"
#include "input/keys.h"
#include "runtime/keycodes.h"
#include "runtime/zemcommands.h"
#include "tests/support/fakecommands.h"

namespace {

struct ReviewCase {
    const char* name;
    bool started;
    bool reviewOn;
    std::vector<int> held;
    int key;
    bool shift;
    int reviews;
    int pending; // 0: empty
};

using gamekey::arrow;

class ArrowReviewTest : public testing::TestWithParam<ReviewCase> {};

TEST_P(ArrowReviewTest, UpOrDownAloneOpensTheReviewOnceARunHasStarted) {
    const ReviewCase& c = GetParam();
    Runtime runtime;
    KeyStateTracker state;
    RecordingCommands program;
    program.started = c.started;
    program.reviewOn = c.reviewOn;
    MainWindowKeys keys(runtime, state, program, nullptr);
    for (int key : c.held)
        state.press(key);
    state.press(c.key);
    keys.keyDown(c.key, c.shift, false);
    EXPECT_EQ(program.reviews, c.reviews);
    EXPECT_EQ(runtime.keybuffer(), c.pending ? gamekey::text(c.pending) : std::string());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArrowReviewTest,
    testing::Values(
        ReviewCase{"up_before_a_run", false, true, {}, vk::up, false, 0, arrow | gamekey::up},
        ReviewCase{"up_after_a_run_started", true, true, {}, vk::up, false, 1, 0},
        ReviewCase{"down_after_a_run_started", true, true, {}, vk::down, false, 1, 0},
        ReviewCase{"shift_up_does_not_review",
                   true,
                   true,
                   {},
                   vk::up,
                   true,
                   0,
                   arrow | gamekey::up | gamekey::shift},
        ReviewCase{"up_with_space_does_not_review",
                   true,
                   true,
                   {vk::space},
                   vk::up,
                   false,
                   0,
                   arrow | gamekey::up | gamekey::space},
        ReviewCase{"up_with_left_does_not_review",
                   true,
                   true,
                   {vk::left},
                   vk::up,
                   false,
                   0,
                   arrow | gamekey::up | gamekey::left},
        ReviewCase{
            "review_switched_off_keeps_the_code", true, false, {}, vk::up, false, 1, arrow | gamekey::up}),
    [](const testing::TestParamInfo<ReviewCase>& info) { return info.param.name; });

// A quick tap: the press and the release are handled before the game reads the key, which must still be
// there.
TEST(MainWindowKeys, AKeyTappedBeforeTheGameReadsItIsKept) {
    struct Tap {
        int key;
        std::string typed;
        std::string pending;
    };
    for (const Tap& tap : {Tap{vk::right, "", gamekey::text(arrow | gamekey::right)},
                           Tap{vk::left, "", gamekey::text(arrow | gamekey::left)},
                           Tap{vk::enter, "\r", gamekey::text(gamekey::enter)}, Tap{'K', "k", "k"}}) {
        Runtime runtime;
        KeyStateTracker state;
        RecordingCommands program;
        MainWindowKeys keys(runtime, state, program, nullptr);
        state.press(tap.key);
        keys.keyDown(tap.key, false, false);
        if (!tap.typed.empty()) keys.keyPress(tap.typed);
        state.release(tap.key);
        keys.keyUp(tap.key);
        EXPECT_EQ(runtime.keybuffer(), tap.pending) << tap.key;
    }
}

// A key typed on the keyboard: its press, its character and its release.
void typeOnKeyboard(MainWindowKeys& keys, KeyStateTracker& state, int key, const std::string& character) {
    state.press(key);
    keys.keyDown(key, false, false);
    keys.keyPress(character);
    state.release(key);
    keys.keyUp(key);
}

// With the braille keyboard's chords on, S is dot 3 to the keyboard, but a button's S is the letter.
TEST(MainWindowKeys, AButtonTypesItsLetterWithTheChordsOn) {
    BrailleTables tables;
    BrailleKeyboard braille(tables);
    Runtime runtime;
    KeyStateTracker state;
    RecordingCommands program;
    program.braille = true;
    MainWindowKeys keys(runtime, state, program, &braille);
    state.press('S');
    keys.tapDown('S', false, "s");
    state.release('S');
    keys.tapUp('S');
    EXPECT_EQ(runtime.keybuffer(), "s");
    // The keyboard's S, meanwhile, is still a dot.
    runtime.setkeybuffer({});
    typeOnKeyboard(keys, state, 'S', "s");
    EXPECT_NE(runtime.keybuffer(), "s");
}

// A tap whose handling failed leaves the keyboard as it was: S is a dot again.
TEST(MainWindowKeys, AFailedTapLeavesTheChordsOn) {
    struct FailingOnce : RecordingCommands {
        void stopspeech() override {
            if (stops++ == 0) throw std::runtime_error("the voice failed");
        }
    };
    BrailleTables tables;
    BrailleKeyboard braille(tables);
    Runtime runtime;
    KeyStateTracker state;
    FailingOnce program;
    program.braille = true;
    MainWindowKeys keys(runtime, state, program, &braille);
    EXPECT_THROW(keys.tapDown('K', false, "k"), std::runtime_error);
    typeOnKeyboard(keys, state, 'S', "s");
    EXPECT_NE(runtime.keybuffer(), "s");
}

TEST(MainWindowKeys, AltF4ExitsAndF4AloneDoesNot) {
    Runtime runtime;
    KeyStateTracker state;
    RecordingCommands program;
    MainWindowKeys keys(runtime, state, program, nullptr);
    keys.keyDown(vk::f4, false, false);
    EXPECT_EQ(program.exits, 0);
    keys.keyDown(vk::f4, false, true);
    EXPECT_EQ(program.exits, 1);
}

TEST(VirtualKeys, QtKeysMapToTheGamesCodes) {
    EXPECT_EQ(virtualKeyOf(Qt::Key_Left), 37);
    EXPECT_EQ(virtualKeyOf(Qt::Key_Down), 40);
    EXPECT_EQ(virtualKeyOf(Qt::Key_F4), 115);
    EXPECT_EQ(virtualKeyOf(Qt::Key_F8), 119);
    EXPECT_EQ(virtualKeyOf(Qt::Key_A), 65);
    EXPECT_EQ(virtualKeyOf(Qt::Key_Enter), 13);
    EXPECT_EQ(virtualKeyOf(Qt::Key_Slash), 191);
    EXPECT_GE(virtualKeyOf(Qt::Key_unknown), 32); // any other key still types its character
}

} // namespace
