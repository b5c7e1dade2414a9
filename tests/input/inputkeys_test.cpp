// The input dialog's window: typed keys reach the line and are echoed, chords type their cells, held keys
// act once.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "input/inputdialog.h"
#include "tests/support/linerig.h"

namespace {

// The window's part: real key events reach the line and its rules, held keys act once, the focus counts.
// The rules themselves are tested without a window in linekeys_test.
class InputKeysTest : public testing::Test, protected LineRig {
protected:
    TForm2 dialog{runtime, &speech, &braille, program};

    void SetUp() override {
        dialog.show();
        dialog.inputedit->setFocus();
    }
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(dialog.inputedit, k, m); }
    void type(const char* text) { QTest::keyClicks(dialog.inputedit, text); }
    const std::vector<std::string>& heardLog() const { return heard.log; }
};

TEST_F(InputKeysTest, TypingEchoesEachCharacter) {
    type("ab c");
    EXPECT_EQ(heardLog(), (std::vector<std::string>{"a", "b", "space", "c"}));
    EXPECT_EQ(dialog.inputedit->text(), "ab c");
}

TEST_F(InputKeysTest, AltUpReadsTheLineAndUpOpensTheReview) {
    key(Qt::Key_Up, Qt::AltModifier);
    dialog.inputedit->setText("ahoj");
    key(Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(voice.texts, (std::vector<std::string>{"empty line", "ahoj"}));
    EXPECT_EQ(program.reviews, 0);
    key(Qt::Key_Up);
    key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(program.reviews, 2);
}

struct ChordKeys {
    std::vector<Qt::Key> keys; // pressed in this order, released in the same order
};

class BrailleInputTest : public InputKeysTest {
protected:
    void SetUp() override {
        InputKeysTest::SetUp();
        program.braille = true;
    }
    void chord(std::vector<Qt::Key> keys) {
        for (Qt::Key k : keys) {
            QKeyEvent event(QEvent::KeyPress, k, Qt::NoModifier, QString(QChar(k).toLower()));
            QApplication::sendEvent(dialog.inputedit, &event);
        }
        for (Qt::Key k : keys) {
            QKeyEvent event(QEvent::KeyRelease, k, Qt::NoModifier);
            QApplication::sendEvent(dialog.inputedit, &event);
        }
    }
};

TEST_F(BrailleInputTest, ChordsTypeTheirCellsAndNotTheLetters) {
    chord({Qt::Key_F});
    chord({Qt::Key_F, Qt::Key_D});
    EXPECT_EQ(dialog.inputedit->text(), "ab");
    EXPECT_EQ(voice.texts, (std::vector<std::string>{"a", "a", "b"})); // each key-press says the cell so far
}

TEST_F(BrailleInputTest, ANumberSignLeftInForceCarriesToTheNextInput) {
    chord({Qt::Key_S, Qt::Key_J, Qt::Key_K, Qt::Key_L});
    dialog.done(QDialog::Accepted);
    dialog.show();
    dialog.inputedit->clear();
    chord({Qt::Key_F});
    EXPECT_EQ(dialog.inputedit->text(), "1");
}

TEST_F(BrailleInputTest, AHeldChordTypesOnceWhateverTheKeyboardRepeats) {
    for (Qt::Key k : {Qt::Key_F, Qt::Key_S}) {
        QKeyEvent event(QEvent::KeyPress, k, Qt::NoModifier, QString(QChar(k).toLower()));
        QApplication::sendEvent(dialog.inputedit, &event);
    }
    // An X server without detectable repeat: presses of held keys, unmarked.
    for (int i = 0; i < 5; ++i) {
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_S, Qt::NoModifier, "s");
        QApplication::sendEvent(dialog.inputedit, &repeat);
    }
    for (Qt::Key k : {Qt::Key_F, Qt::Key_S}) {
        QKeyEvent event(QEvent::KeyRelease, k, Qt::NoModifier);
        QApplication::sendEvent(dialog.inputedit, &event);
    }
    EXPECT_EQ(dialog.inputedit->text(), "k");
    EXPECT_EQ(voice.texts, (std::vector<std::string>{"a", "k"})); // each press says the cell so far, once
}

TEST_F(InputKeysTest, AHeldLetterTypesAndSaysOnceWhateverTheKeyboardRepeats) {
    for (int i = 0; i < 5; ++i) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
        QApplication::sendEvent(dialog.inputedit, &press);
    }
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier);
    QApplication::sendEvent(dialog.inputedit, &release);
    EXPECT_EQ(dialog.inputedit->text(), "a");
    EXPECT_EQ(voice.texts, std::vector<std::string>{"a"});
}

TEST_F(InputKeysTest, AKeyReleasedAsAnotherCharacterIsUpAllTheSame) {
    // Shift let go before the key: the release carries another key, the same scan code.
    constexpr quint32 scanCode = 11;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_2, Qt::ShiftModifier, scanCode, 0, 0, "2");
    QKeyEvent release(QEvent::KeyRelease, 0x011A /* Ě */, Qt::NoModifier, scanCode, 0, 0);
    QKeyEvent again(QEvent::KeyPress, Qt::Key_2, Qt::ShiftModifier, scanCode, 0, 0, "2");
    QApplication::sendEvent(dialog.inputedit, &press);
    QApplication::sendEvent(dialog.inputedit, &release);
    QApplication::sendEvent(dialog.inputedit, &again);
    EXPECT_EQ(dialog.inputedit->text(), "22");
}

TEST_F(BrailleInputTest, DeleteDeletesTheCharacterAfterTheCaret) {
    dialog.inputedit->setText("abc");
    dialog.inputedit->setCursorPosition(1);
    voice.texts.clear();
    QTest::keyClick(dialog.inputedit, Qt::Key_Delete);
    EXPECT_EQ(dialog.inputedit->text(), "ac");
    EXPECT_EQ(voice.texts, std::vector<std::string>{"b"});
}

TEST_F(BrailleInputTest, ADotKeyReleasedElsewhereIsUpWhenTheFocusReturns) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_D, Qt::NoModifier, "d");
    QApplication::sendEvent(dialog.inputedit, &press);
    dialog.Enterbitbtn->setFocus(); // D is released on the button
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(dialog.inputedit, &out);
    dialog.inputedit->setFocus();
    chord({Qt::Key_F});
    EXPECT_EQ(dialog.inputedit->text(), "a");
}

} // namespace
