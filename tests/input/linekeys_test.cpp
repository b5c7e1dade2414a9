// The input dialog's key rules without a window: echoes, edges, chords typed at the caret.
#include <gtest/gtest.h>

#include "input/braille.h"
#include "input/linekeys.h"
#include "runtime/zemcommands.h"
#include "speech/speaking.h"
#include "tests/support/fakecommands.h"
#include "tests/support/fakes.h"
#include "tests/support/fakespeech.h"
#include "tests/support/gamedriver.h"

namespace {

class LineKeysTest : public testing::Test {
protected:
    ScriptedPump pump;
    AnyWaves waves;
    Runtime runtime{{.pump = &pump, .waves = &waves}};
    InstantVoice voice;
    SpeechOutput speech{runtime, &voice, nullptr};
    EchoTable echoes;
    BrailleTables tables;
    BrailleKeyboard braille{tables};
    RecordingCommands program;
    InputLineKeys keys{runtime, &speech, &braille, program};

    void SetUp() override {
        pump.actions.assign(100000, [this] {
            if (runtime.noteplaying) runtime.noteTimerTick();
        });
        speech.setVoiceallowed(true);
        speech.setEngineready(true);
        speech.setVoiceselected(true);
        for (int c = 1; c < 256; ++c)
            echoes[c] = {static_cast<uint8_t>(c), std::string(1, static_cast<char>(c))};
        speech.setEchotable(&echoes);
        loadbrailletable(std::filesystem::path(KALVO_DATA_DIR) / "czech.zbt", tables);
    }
    int beeps() const {
        return static_cast<int>(std::count_if(waves.played.begin(), waves.played.end(),
                                              [](const PlayedNote& n) { return n.item == "beep"; }));
    }
};

TEST_F(LineKeysTest, BackspaceAndDeleteSayTheCharacterTheyRemoveOrBeepAtTheEdge) {
    EXPECT_FALSE(keys.keyDown(vk::back, false, "\b", {"ab", 1}));
    EXPECT_EQ(voice.texts, std::vector<std::string>{"a"});
    keys.keyDown(vk::del, false, "\x7f", {"ab", 1});
    EXPECT_EQ(voice.texts.back(), "b");
    const int before = beeps();
    keys.keyDown(vk::back, false, "\b", {"ab", 0});
    keys.keyDown(vk::del, false, "\x7f", {"ab", 2});
    EXPECT_EQ(beeps(), before + 2);
}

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

TEST_F(LineKeysTest, TheFirstStepPastTheLeftEdgeIsSilentTheNextBeeps) {
    EditLine line{"ab", 0};
    keys.keyUp(vk::left, false, line);
    EXPECT_EQ(beeps(), 0);
    keys.keyUp(vk::left, false, line);
    EXPECT_EQ(beeps(), 1);
    line.caret = 1;
    keys.keyUp(vk::left, false, line);
    EXPECT_FALSE(keys.editedge);
}

} // namespace
