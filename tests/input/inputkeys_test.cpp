// The input dialog answers every key by ear: echoes, edge sounds, word and line reading, braille chords.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "input/braille.h"
#include "input/inputdialog.h"
#include "runtime/zemcommands.h"
#include "speech/speaking.h"
#include "tests/support/fakecommands.h"
#include "tests/support/fakes.h"
#include "tests/support/fakespeech.h"
#include "tests/support/gamedriver.h"

namespace {

// Only index 29 answers, with the text read for an empty line; every other index gives an empty
// string.
struct Texts29 : Texts {
    std::string text(int index) const override { return index == 29 ? "empty line" : ""; }
};

// What the player hears, in order: spoken texts, and "<beep>" or "<click>" for the sounds.
struct Heard {
    std::vector<std::string> log;
};
// After the base call, logs the last entry of the voice's texts list, so speech and sounds share a
// single ordered log.
struct HeardVoice : InstantVoice {
    Heard* heard;
    explicit HeardVoice(Heard* h) : heard(h) {}
    void textData(const std::string& text) override {
        InstantVoice::textData(text);
        heard->log.push_back(texts.back());
    }
};
// Only "beep" and names beginning with "click" are logged. rfind at position 0 tests for that
// prefix.
struct HeardWaves : AnyWaves {
    Heard* heard;
    explicit HeardWaves(Heard* h) : heard(h) {}
    void play(const std::string& name, const PlayParams& params) override {
        AnyWaves::play(name, params);
        if (name == "beep" || name.rfind("click", 0) == 0)
            heard->log.push_back(name == "beep" ? "<beep>" : "<click>");
    }
};

class InputKeysTest : public testing::Test {
protected:
    Heard heard;
    Texts29 texts;
    ScriptedPump pump;
    HeardWaves waves{&heard};
    // Runtime keeps pointers to the pump, texts and waves, which are declared above it and are
    // therefore built before it.
    Runtime runtime{{.pump = &pump, .texts = &texts, .waves = &waves}};
    HeardVoice voice{&heard};
    SpeechOutput speech{runtime, &voice, nullptr};
    EchoTable echoes;
    BrailleTables tables;
    BrailleKeyboard braille{tables};
    RecordingCommands program;
    TForm2 dialog{runtime, &speech, &braille, program};

    void SetUp() override {
        // A chord (the capital cue) ends at the next turn of the loop.
        pump.actions.assign(100000, [this] {
            if (runtime.noteplaying) runtime.noteTimerTick();
        });
        // All three flags must be set, otherwise the speech output would not pass texts to the
        // voice.
        speech.setVoiceallowed(true);
        speech.setEngineready(true);
        speech.setVoiceselected(true);
        speech.setEchotable(&echoes);
        // Each code echoes as its own single character and the space echoes as "space", so the log
        // shows plain letters.
        for (int c = 1; c < 256; ++c)
            echoes[c] = {static_cast<uint8_t>(c), std::string(1, static_cast<char>(c))};
        echoes[32] = {32, "space"};
        // The dialog is shown and the edit line is given focus so that QTest's key clicks reach
        // it.
        dialog.show();
        dialog.inputedit->setFocus();
    }
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(dialog.inputedit, k, m); }
    void type(const char* text) { QTest::keyClicks(dialog.inputedit, text); }
    // Both logs are cleared, so the typing that set up a test does not appear in what it checks.
    void forget() {
        heard.log.clear();
        voice.texts.clear();
    }
    const std::vector<std::string>& heardLog() const { return heard.log; }
};

TEST_F(InputKeysTest, TypingEchoesEachCharacter) {
    type("ab c");
    EXPECT_EQ(heardLog(), (std::vector<std::string>{"a", "b", "space", "c"}));
    EXPECT_EQ(dialog.inputedit->text(), "ab c");
}

TEST_F(InputKeysTest, BackspaceSaysWhatItDeletesAndBeepsAtTheStart) {
    type("ab");
    forget();
    key(Qt::Key_Backspace);
    key(Qt::Key_Backspace);
    key(Qt::Key_Backspace);
    // Each Backspace clicks and then says the character it deleted. At the start of the line it
    // clicks and beeps.
    EXPECT_EQ(heardLog(), (std::vector<std::string>{"<click>", "b", "<click>", "a", "<click>", "<beep>"}));
}

TEST_F(InputKeysTest, DeleteSaysTheCharacterAtTheCaret) {
    type("xy");
    key(Qt::Key_Home);
    forget();
    key(Qt::Key_Delete);
    key(Qt::Key_End);
    key(Qt::Key_Delete);
    // Delete at Home clicks and says the "x" it removed. End clicks and beeps, and so does Delete
    // at the end.
    EXPECT_EQ(heardLog(),
              (std::vector<std::string>{"<click>", "x", "<click>", "<beep>", "<click>", "<beep>"}));
}

TEST_F(InputKeysTest, TheEdgesBeepOnlyOnTheSecondAttempt) {
    type("ab");
    forget();
    key(Qt::Key_Right); // at the end: a click
    key(Qt::Key_Right); // again: a click and a beep
    EXPECT_EQ(heardLog(), (std::vector<std::string>{"<click>", "<click>", "<beep>"}));
    forget();
    key(Qt::Key_Left); // onto b
    key(Qt::Key_Left); // lands on the start: says a
    key(Qt::Key_Left); // at the start already: says a and beeps
    EXPECT_EQ(heardLog(), (std::vector<std::string>{"b", "a", "a", "<beep>"}));
    forget();
    key(Qt::Key_End); // End always clicks and beeps
    EXPECT_EQ(heardLog(), (std::vector<std::string>{"<click>", "<beep>"}));
}

TEST_F(InputKeysTest, ControlRightReadsWordByWord) {
    dialog.inputedit->setText("jedna dva,tri");
    dialog.inputedit->setCursorPosition(0);
    forget();
    // The edit line stops on the comma too, where there is no word to say.
    key(Qt::Key_Right, Qt::ControlModifier);
    key(Qt::Key_Right, Qt::ControlModifier);
    key(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(voice.texts, (std::vector<std::string>{"dva", "tri"}));
}

// Alt+Up on an empty line reads text 29. Plain Up and Shift+Down each open the review once and say
// nothing.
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

// The delivered Czech table is loaded into the keyboard the dialog already holds, and braille
// input is turned on for the program.
class BrailleInputTest : public InputKeysTest {
protected:
    void SetUp() override {
        InputKeysTest::SetUp();
        loadbrailletable(std::filesystem::path(KALVO_DATA_DIR) / "czech.zbt", tables);
        program.braille = true;
    }
    void chord(std::vector<Qt::Key> keys) {
        for (Qt::Key k : keys) {
            // Each press carries its lowercase letter as text, the way a real keyboard press
            // would.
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
    // F types a. F with D types b, but the first of those presses already says "a", the cell so
    // far.
    EXPECT_EQ(voice.texts, (std::vector<std::string>{"a", "a", "b"})); // each key-press says the cell so far
}

// L alone is dot 6. The test shows it types nothing and makes only the next letter a capital.
TEST_F(BrailleInputTest, TheCapitalSignSaysNothingAndCapitalisesOneLetter) {
    chord({Qt::Key_L});
    chord({Qt::Key_F});
    chord({Qt::Key_F});
    EXPECT_EQ(dialog.inputedit->text(), "Aa");
}

// S, J, K, L are dots 3456, the number sign. The pending sign survives closing and reopening the
// dialog, so F then types "1".
TEST_F(BrailleInputTest, ANumberSignLeftInForceCarriesToTheNextInput) {
    chord({Qt::Key_S, Qt::Key_J, Qt::Key_K, Qt::Key_L});
    dialog.done(QDialog::Accepted);
    dialog.show();
    dialog.inputedit->clear();
    chord({Qt::Key_F});
    EXPECT_EQ(dialog.inputedit->text(), "1");
}

TEST_F(BrailleInputTest, ACellInTheMiddleIsInsertedAtTheCaret) {
    dialog.inputedit->setText("ac");
    dialog.inputedit->setCursorPosition(1);
    chord({Qt::Key_F, Qt::Key_D});
    EXPECT_EQ(dialog.inputedit->text(), "abc");
    // The inserted cell leaves the caret after it, at position 2.
    EXPECT_EQ(dialog.inputedit->cursorPosition(), 2);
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
    // F with S are dots 1 and 3, which type "k" once the keys are released. The unmarked extra
    // presses of the held S add no dots and repeat no speech.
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

// A key is tracked by scan code. A release that carries a different key code still frees scan code
// 11, so the next press types a second "2".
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
    // In braille mode, Delete still deletes the character after the caret and says it.
    EXPECT_EQ(voice.texts, std::vector<std::string>{"b"});
}

TEST_F(BrailleInputTest, ADotKeyReleasedElsewhereIsUpWhenTheFocusReturns) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_D, Qt::NoModifier, "d");
    QApplication::sendEvent(dialog.inputedit, &press);
    dialog.Enterbitbtn->setFocus(); // D is released on the button
    // The focus-out clears the held dot keys. Without it, D would still count as held and the F
    // chord would read as dots 12.
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(dialog.inputedit, &out);
    dialog.inputedit->setFocus();
    chord({Qt::Key_F});
    EXPECT_EQ(dialog.inputedit->text(), "a");
}

} // namespace
