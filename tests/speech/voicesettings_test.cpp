// The stored voice read and written without the dialog: selection, positions moved into range, the tags.
#include <gtest/gtest.h>

#include "runtime/settingsfile.h"
#include "runtime/zemcommands.h"
#include "speech/speaking.h"
#include "speech/voices.h"
#include "speech/voicesettings.h"
#include "tests/support/fakes.h"
#include "tests/support/fakespeech.h"
#include "tests/support/tempdir.h"

namespace {

// Each test gets a fresh temporary folder and a runtime whose terminator throws ProcessEnded, over
// the InstantVoice fake with three installed voices: Anna, Jakub and Zuzana.
class VoiceSettingsTest : public testing::Test {
protected:
    TempDir dir;
    FixedTexts texts;
    ThrowingTerminator terminator;
    Runtime runtime{{.texts = &texts, .terminator = &terminator}};
    InstantVoice engine;
    SpeechOutput speech{runtime, &engine, nullptr};
    VoiceSelection voices{speech, &engine};
    SettingsFile settings{dir / "kalvo.ini"};

    // Voices are allowed and listed before each test, so the selection has rows to pick from.
    void SetUp() override {
        speech.setVoiceallowed(true);
        voices.listvoices();
    }
};

TEST_F(VoiceSettingsTest, LoadSelectsTheStoredVoiceAndMovesEachPositionIntoItsRange) {
    // The fake engine's ranges are pitch 0 to 100 and speed 80 to 450, so speed 900 becomes 450,
    // volume -3 becomes 0, and pitch 40 stays; Zuzana is installed third, position 2.
    dir.write("kalvo.ini", "[Voice]\nperson=zuzana\npitch=40\nspeed=900\nvolume=-3\n");
    loadvoicesettings(settings, voices, runtime);
    EXPECT_EQ(engine.selectedPosition, 2u); // the name compares without letter case
    EXPECT_EQ(voices.position(TrackBar::pitch), 40);
    EXPECT_EQ(voices.position(TrackBar::speed), 450);
    EXPECT_EQ(voices.position(TrackBar::volume), 0);
    EXPECT_EQ(engine.tags.back(), "\\Vol=0\\");
}

TEST_F(VoiceSettingsTest, SaveStoresWhatLoadReadsBack) {
    // Jakub is row 1; pitch keeps its default 50, and lines are written with CRLF endings.
    voices.selectRow(1);
    voices.voicelistClick(false);
    voices.selectvoice();
    voices.setPosition(TrackBar::speed, 300);
    savevoicesettings(settings, voices);
    EXPECT_EQ(dir.read("kalvo.ini"), "[Voice]\r\nperson=Jakub\r\npitch=50\r\nspeed=300\r\nvolume=255\r\n");
}

TEST_F(VoiceSettingsTest, AStoredVoiceThatIsNotInstalledEndsTheProgramWithItsName) {
    // Text 43 gives the prefix, and the message joins it to the stored name with one space.
    texts.lookup = [](int index) { return index == 43 ? std::string("No voice:") : std::string(); };
    dir.write("kalvo.ini", "[Voice]\nperson=Gone\n");
    try {
        loadvoicesettings(settings, voices, runtime);
        FAIL() << "the program went on";
    } catch (const ProcessEnded& ended) {
        EXPECT_EQ(ended.message, "No voice: Gone");
    }
}

// Setting a track bar to its current value injects no tag; a new value injects one tag in the form
// \Pit=60\.
TEST_F(VoiceSettingsTest, APositionOnlyReachesTheEngineWhenItChanges) {
    voices.selectvoice();
    engine.tags.clear();
    voices.setPosition(TrackBar::pitch, 50); // already there
    EXPECT_TRUE(engine.tags.empty());
    voices.setPosition(TrackBar::pitch, 60);
    EXPECT_EQ(engine.tags, std::vector<std::string>{"\\Pit=60\\"});
}

} // namespace
