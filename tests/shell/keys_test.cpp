// The main window's keys, with real key events on the screen's text box.
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "runtime/keycodes.h"
#include "shell/mainwindow.h"
#include "shell/screenbox.h"
#include "tests/support/shellfixture.h"

namespace {

// One key event to send: a press or a release, the key, its modifiers and the text it types, which
// Qt carries with the event.
struct KeyAction {
    bool press;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    const char* text = ""; // the character the key types
};

KeyAction down(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const char* text = "") {
    return {true, key, modifiers, text};
}
// A release carries no text.
KeyAction up(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    return {false, key, modifiers};
}

struct KeyCase {
    const char* name;
    std::vector<KeyAction> actions;
    std::string pending; // keybuffer afterwards
};

class MainWindowKeyTest : public testing::TestWithParam<KeyCase> {};

// The window must be shown and exposed first. The events then go straight to the screen box
// through sendEvent, in order and one at a time, and the runtime's key buffer afterwards is
// compared with the case's string.
TEST_P(MainWindowKeyTest, FillsThePendingKey) {
    ShellFixture fixture;
    auto shell = fixture.makeShell();
    TForm1 window(*shell);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (const KeyAction& action : GetParam().actions) {
        QKeyEvent event(action.press ? QEvent::KeyPress : QEvent::KeyRelease, action.key, action.modifiers,
                        QString::fromUtf8(action.text));
        QApplication::sendEvent(window.screenbox, &event);
    }
    EXPECT_EQ(shell->runtime.keybuffer(), GetParam().pending);
}

// Turns a combination of gamekey flags into the text the key buffer holds for it, so arrows and
// modifiers held together compare as one pending entry.
std::string code(int c) {
    return gamekey::text(c);
}

// Arrows held together merge into one entry with a flag for each direction, and Shift and a held
// Space add their flags. F8 and F6 stand for Enter and Backspace. A typed letter is pending only
// after its release and in the runtime's single-byte form, which is why the digit-row letter
// appears as one byte. Pressing Shift drops a letter not yet taken, and F4 without Alt adds
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, MainWindowKeyTest,
    testing::Values(
        KeyCase{"up_alone_before_any_run", {down(Qt::Key_Up)}, code(gamekey::arrow | gamekey::up)},
        KeyCase{"left_and_down",
                {down(Qt::Key_Left), down(Qt::Key_Down)},
                code(gamekey::arrow | gamekey::left | gamekey::down)},
        KeyCase{"up_and_right",
                {down(Qt::Key_Up), down(Qt::Key_Right)},
                code(gamekey::arrow | gamekey::up | gamekey::right)},
        KeyCase{"up_right_and_down",
                {down(Qt::Key_Up), down(Qt::Key_Right), down(Qt::Key_Down)},
                code(gamekey::arrow | gamekey::up | gamekey::right | gamekey::down)},
        KeyCase{"all_four",
                {down(Qt::Key_Up), down(Qt::Key_Right), down(Qt::Key_Down), down(Qt::Key_Left)},
                code(gamekey::arrow | gamekey::up | gamekey::right | gamekey::down | gamekey::left)},
        KeyCase{"all_four_with_shift_and_space",
                {down(Qt::Key_Space, Qt::NoModifier, " "), down(Qt::Key_Up, Qt::ShiftModifier),
                 down(Qt::Key_Right, Qt::ShiftModifier), down(Qt::Key_Down, Qt::ShiftModifier),
                 down(Qt::Key_Left, Qt::ShiftModifier)},
                code(gamekey::arrow | gamekey::up | gamekey::right | gamekey::down | gamekey::left |
                     gamekey::shift | gamekey::space)},
        KeyCase{"shift_left",
                {down(Qt::Key_Left, Qt::ShiftModifier)},
                code(gamekey::arrow | gamekey::left | gamekey::shift)},
        KeyCase{"space_and_right",
                {down(Qt::Key_Space, Qt::NoModifier, " "), down(Qt::Key_Right)},
                code(gamekey::arrow | gamekey::right | gamekey::space)},
        // Kept until the game reads it: a quick tap, its press and release handled together, is no lost key.
        KeyCase{"released_arrow_stays_until_read",
                {down(Qt::Key_Right), up(Qt::Key_Right)},
                code(gamekey::arrow | gamekey::right)},
        KeyCase{"backspace", {down(Qt::Key_Backspace, Qt::NoModifier, "\b")}, code(gamekey::backspace)},
        KeyCase{"shift_backspace",
                {down(Qt::Key_Backspace, Qt::ShiftModifier, "\b")},
                code(gamekey::shiftbackspace)},
        KeyCase{"enter_from_its_key_down_on",
                {down(Qt::Key_Return, Qt::NoModifier, "\r"), up(Qt::Key_Return)},
                code(gamekey::enter)},
        KeyCase{"f8_is_enter", {down(Qt::Key_F8)}, code(gamekey::enter)},
        KeyCase{"f6_is_backspace", {down(Qt::Key_F6)}, code(gamekey::backspace)},
        KeyCase{"f7", {down(Qt::Key_F7)}, code(gamekey::f7)},
        KeyCase{"escape", {down(Qt::Key_Escape, Qt::NoModifier, "\x1b")}, code(gamekey::escape)},
        KeyCase{"letter_while_held_is_not_there", {down(Qt::Key_A, Qt::NoModifier, "a")}, ""},
        KeyCase{"letter_after_its_release", {down(Qt::Key_A, Qt::NoModifier, "a"), up(Qt::Key_A)}, "a"},
        KeyCase{
            "czech_letter_on_the_digit_row", {down(Qt::Key_2, Qt::NoModifier, "ě"), up(Qt::Key_2)}, "\xEC"},
        KeyCase{"shift_drops_a_letter_not_yet_taken",
                {down(Qt::Key_A, Qt::NoModifier, "a"), up(Qt::Key_A), down(Qt::Key_Shift, Qt::ShiftModifier)},
                ""},
        KeyCase{"releasing_shift_changes_nothing",
                {down(Qt::Key_Shift, Qt::ShiftModifier), down(Qt::Key_H, Qt::ShiftModifier, "H"),
                 up(Qt::Key_H, Qt::ShiftModifier), up(Qt::Key_Shift)},
                "H"},
        KeyCase{"f4_without_alt_changes_nothing",
                {down(Qt::Key_A, Qt::NoModifier, "a"), up(Qt::Key_A), down(Qt::Key_F4)},
                "a"}),
    [](const testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

// The chord a key cuts short: MainWindowSoundTest.AnyKeyInTheMainWindowCutsTheChordShort.
TEST(MainWindowKeys, AnyKeyDownSilencesSpeech) {
    ShellFixture fixture;
    auto shell = fixture.makeShell();
    TForm1 window(*shell);
    // A press alone, with no release, is enough to stop speech once.
    QTest::keyPress(window.screenbox, Qt::Key_X);
    EXPECT_EQ(fixture.speaker.stops, 1);
}

TEST(MainWindowKeys, AnAutoRepeatedReleaseIsNoRelease) {
    ShellFixture fixture;
    auto shell = fixture.makeShell();
    TForm1 window(*shell);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    // The last constructor argument marks the release as auto-repeated. It must not clear Up, so
    // Right then joins it.
    QKeyEvent repeatRelease(QEvent::KeyRelease, Qt::Key_Up, Qt::NoModifier, QString(), true);
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(window.screenbox, &press);
    QApplication::sendEvent(window.screenbox, &repeatRelease);
    QApplication::sendEvent(window.screenbox, &right);
    EXPECT_EQ(shell->runtime.keybuffer(),
              code(gamekey::arrow | gamekey::up | gamekey::right)); // Up still counts as held
}

TEST(MainWindowKeys, AHeldKeyIsOnePressWhateverTheKeyboardRepeats) {
    ShellFixture fixture;
    auto shell = fixture.makeShell();
    TForm1 window(*shell);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(window.screenbox, &press);
    EXPECT_EQ(shell->runtime.keybuffer(), code(gamekey::arrow | gamekey::right));
    shell->runtime.setkeybuffer({}); // the game took the key
    // Repeated presses with no release between them add nothing once the buffer is emptied, and
    // they do not stop speech again: the count stays at the first press's one.
    for (int i = 0; i < 5; ++i) {
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        QApplication::sendEvent(window.screenbox, &repeat);
    }
    EXPECT_EQ(shell->runtime.keybuffer(), "");
    EXPECT_EQ(fixture.speaker.stops, 1);
}

} // namespace
