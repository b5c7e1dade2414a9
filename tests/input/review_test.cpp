// The screen review window, walked through with real key events.
#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "input/keys.h"
#include "input/reviewwindow.h"
#include "runtime/keycodes.h"
#include "runtime/memorymap.h"
#include "runtime/zemcommands.h"
#include "speech/speaking.h"
#include "tests/support/fakecommands.h"
#include "tests/support/fakes.h"
#include "tests/support/fakespeech.h"
#include "tests/support/gamedriver.h"

namespace {

struct ReviewTexts : Texts {
    std::string text(int index) const override {
        switch (index) {
        case 26:
            return "Obrazovka";
        case 29:
            return "empty line";
        case 30:
            return "end of screen";
        case 31:
            return "line";
        case 32:
            return "column";
        default:
            return "";
        }
    }
};

class ReviewTest : public testing::Test {
protected:
    ReviewTexts texts;
    ScriptedPump pump;
    AnyWaves waves;
    Runtime runtime{{.pump = &pump, .texts = &texts, .waves = &waves}};
    InstantVoice voice;
    SpeechOutput speech{runtime, &voice, nullptr};
    EchoTable echoes;
    RecordingCommands program;
    TForm6 review{runtime, speech, program};

    void SetUp() override {
        pump.actions.assign(100000, [this] {
            if (runtime.noteplaying()) runtime.noteTimerTick();
        });
        speech.setVoiceallowed(true);
        speech.setEngineready(true);
        speech.setVoiceselected(true);
        echoes[0] = {13, "new line"};
        echoes[1] = {'a', "a"};
        speech.setEchotable(&echoes);
        // 24 lines; the last without a new line, so that nothing scrolls off.
        for (int row = 0; row < 24; ++row)
            runtime.screenwrite(row == 2 ? "third line, words here" : "line " + std::to_string(row + 1),
                                row < 23 ? sepnewline : sepnone);
    }
    // Opens the review and presses the keys in it, then Esc.
    bool walk(std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys) {
        QTimer::singleShot(0, &review, [this, keys] {
            if (QTest::qWaitForWindowExposed(&review)) {
                voice.texts.clear();
                clicksBefore = clicks();
                for (const auto& [key, modifiers] : keys)
                    QTest::keyClick(review.virtualscrmemo, key, modifiers);
                clicksDuring = clicks() - clicksBefore;
                QTest::keyClick(review.virtualscrmemo, Qt::Key_Escape);
            }
            if (review.isVisible()) review.reject();
        });
        return review.openreview();
    }
    int clicks() const {
        return static_cast<int>(std::count_if(waves.played.begin(), waves.played.end(),
                                              [](const PlayedNote& n) { return n.item == "click16"; }));
    }
    int clicksBefore = 0, clicksDuring = 0;
};

TEST_F(ReviewTest, OpensWithItsTonesAndWordsAndClosesWithEsc) {
    runtime.setkeybuffer("x");
    EXPECT_TRUE(walk({}));
    EXPECT_EQ(runtime.keybuffer(), "");
    EXPECT_EQ(voice.texts.back(), "end of screen");
    EXPECT_EQ(std::count_if(waves.played.begin(), waves.played.end(),
                            [](const PlayedNote& n) { return n.item == "snd15"; }),
              2);
}

// With the player's screen reader, which announces windows by itself, the review hands it neither its
// title nor its closing words; the tones still sound.
TEST_F(ReviewTest, InScreenReaderModeTheWindowsWordsAreTheScreenReaders) {
    struct Presented : ScreenReaderOutput {
        std::vector<std::string> texts;
        void present(const std::string& text) override { texts.push_back(text); }
    } screenReader;
    speech.setScreenReader(&screenReader);
    speech.setScreenReaderMode(true);
    EXPECT_TRUE(walk({}));
    EXPECT_TRUE(screenReader.texts.empty());
    EXPECT_TRUE(voice.texts.empty());
    EXPECT_EQ(std::count_if(waves.played.begin(), waves.played.end(),
                            [](const PlayedNote& n) { return n.item == "snd15"; }),
              2);
    speech.setScreenReader(nullptr);
}

TEST_F(ReviewTest, TheProgramCanSwitchTheReviewOff) {
    runtime.poke(mem::reviewswitch, 1);
    runtime.setkeybuffer(gamekey::text(gamekey::arrow | gamekey::up));
    EXPECT_FALSE(review.openreview());
    EXPECT_EQ(runtime.keybuffer().size(), 1u);
    EXPECT_TRUE(voice.texts.empty());
}

TEST_F(ReviewTest, F2SaysTheLineAndColumn) {
    std::vector<std::string> said;
    QTimer::singleShot(0, &review, [this, &said] {
        if (QTest::qWaitForWindowExposed(&review)) {
            QTest::keyClick(review.virtualscrmemo, Qt::Key_Down);
            QTest::keyClick(review.virtualscrmemo, Qt::Key_Down);
            for (int i = 0; i < 11; ++i)
                QTest::keyClick(review.virtualscrmemo, Qt::Key_Right);
            voice.texts.clear();
            QTest::keyClick(review.virtualscrmemo, Qt::Key_F2);
            said = voice.texts;
        }
        review.reject();
    });
    review.openreview();
    EXPECT_EQ(said, std::vector<std::string>{"line 3, column 12"});
}

TEST_F(ReviewTest, AHeldArrowMovesOneLineWhateverTheKeyboardRepeats) {
    std::vector<std::string> said;
    int line = -1;
    QTimer::singleShot(0, &review, [this, &said, &line] {
        if (QTest::qWaitForWindowExposed(&review)) {
            voice.texts.clear();
            for (int i = 0; i < 5; ++i) // presses of a held key, unmarked, then its one release
                QTest::keyPress(review.virtualscrmemo, Qt::Key_Down);
            QTest::keyRelease(review.virtualscrmemo, Qt::Key_Down);
            said = voice.texts;
            line = review.caretLine();
        }
        review.reject();
    });
    review.openreview();
    EXPECT_EQ(line, 1);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].rfind("line 2", 0), 0u);
}

TEST_F(ReviewTest, TheKeyThatOpenedTheReviewMovesNothingWhileItIsHeld) {
    int line = -1;
    QTimer::singleShot(0, &review, [this, &line] {
        if (QTest::qWaitForWindowExposed(&review)) {
            for (int i = 0; i < 3; ++i) // Down still held from the main window, repeating
                QTest::keyPress(review.virtualscrmemo, Qt::Key_Down);
            QTest::keyRelease(review.virtualscrmemo, Qt::Key_Down);
            line = review.caretLine();
        }
        review.reject();
    });
    review.openreview(vk::down);
    EXPECT_EQ(line, 0);
}

TEST_F(ReviewTest, TheFirstLineClicksOnlyOnTheSecondTry) {
    walk({{Qt::Key_Up, {}}, {Qt::Key_Up, {}}});
    EXPECT_EQ(clicksDuring, 1);
}

TEST_F(ReviewTest, PastTheLastLineComesTheEmptyLineThenAClick) {
    std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys(24, {Qt::Key_Down, {}});
    keys.push_back({Qt::Key_Down, {}});
    walk(keys);
    EXPECT_EQ(clicksDuring, 1);
    ASSERT_GE(voice.texts.size(), 3u);
    EXPECT_EQ(voice.texts[voice.texts.size() - 3], "empty line");
    EXPECT_EQ(voice.texts[voice.texts.size() - 2], "empty line");
}

TEST_F(ReviewTest, EndSaysTheLineBreaksEcho) {
    walk({{Qt::Key_End, {}}});
    EXPECT_EQ(voice.texts.at(0), "new line");
}

TEST_F(ReviewTest, ControlRightReadsWords) {
    walk({{Qt::Key_Down, {}}, {Qt::Key_Down, {}}, {Qt::Key_Right, Qt::ControlModifier}});
    EXPECT_EQ(voice.texts.at(1), "third line, words here");
    EXPECT_EQ(voice.texts.at(2), "line");
}

TEST_F(ReviewTest, NothingIsSaidWhileNoEngineIsReady) {
    speech.setEngineready(false);
    walk({{Qt::Key_Down, {}}, {Qt::Key_F2, {}}, {Qt::Key_End, {}}});
    EXPECT_EQ(voice.texts, std::vector<std::string>{"end of screen"});
    EXPECT_FALSE(review.isVisible());
}

} // namespace
