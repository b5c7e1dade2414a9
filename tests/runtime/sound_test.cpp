/*
 * Drives the runtime's note, click and beep playback against recording fakes for the wave list,
 * note timer, message pump and sleeper. A chord plays one looped wave per value, named snd plus
 * its position and octave, at 64 times the value, with the set volume and the duration as its
 * length. It then starts the timer and turns the message loop until a timer tick finishes its
 * waves or an end of notes stops them. Clicks and beeps instead sleep in 10 ms steps while the
 * wave plays. The file also checks the volume-to-gain conversion and the order of the generated
 * OpenAL Soft settings.
 */
#include <gtest/gtest.h>
#include <set>

#include "runtime/openal.h"
#include "runtime/zemcommands.h"
#include "tests/support/fakes.h"

namespace {

struct PlayRecord {
    std::string name;
    bool looped;
    double rate;
    int32_t volume;
    int32_t lengthMs;
    bool operator==(const PlayRecord&) const = default;
};

// A wave list that records what was played; a play lasts `playingPolls` polls of isPlaying.
struct RecordingWaves : WaveList {
    // Holds no snd15 and no click2, which the missing-item tests rely on.
    std::set<std::string> items{"snd11", "snd21", "snd13", "snd23", "snd33", "snd43", "beep", "click16"};
    std::vector<PlayRecord> played;
    std::vector<std::string> stopped;
    std::vector<std::string> finished;
    // One count shared by every name and lowered by each poll: at 3, isPlaying answers true three
    // times, then false. It is mutable because isPlaying is const.
    mutable int playingPolls = 3;
    bool contains(const std::string& name) const override { return items.count(name) > 0; }
    void play(const std::string& name, const PlayParams& p) override {
        played.push_back({name, p.looped, p.rate, p.volume, p.lengthMs});
    }
    bool isPlaying(const std::string&) const override { return playingPolls-- > 0; }
    void stop(const std::string& name) override { stopped.push_back(name); }
    void finish(const std::string& name) override { finished.push_back(name); }
};

struct RecordingTimer : NoteTimer {
    std::vector<int> started;
    int stops = 0;
    void start(int milliseconds) override { started.push_back(milliseconds); }
    void stop() override { ++stops; }
};

class PlaynotesTest : public testing::Test {
protected:
    RecordingWaves waves;
    RecordingTimer timer;
    ScriptedPump pump;
    RecordingSleeper sleeper;
    Runtime runtime{{.sleeper = &sleeper, .pump = &pump, .waves = &waves, .noteTimer = &timer}};

    // The timer fires at the first turn of the message loop.
    void SetUp() override {
        pump.actions = {[this] { runtime.noteTimerTick(); }};
    }
};

TEST_F(PlaynotesTest, FourTonesTogetherAtSixtyFourTimesTheirValue) {
    runtime.setsndvolume(-2000);
    // Four values at octave 3 give snd13 to snd43, each at 64 times its value: 440×64 = 28160,
    // 450×64 = 28800, 460×64 = 29440, 470×64 = 30080.
    runtime.playnotes({440, 450, 460, 470}, 1000, 3);
    EXPECT_EQ(waves.played, (std::vector<PlayRecord>{{"snd13", true, 28160, -2000, 1000},
                                                     {"snd23", true, 28800, -2000, 1000},
                                                     {"snd33", true, 29440, -2000, 1000},
                                                     {"snd43", true, 30080, -2000, 1000}}));
    EXPECT_EQ(timer.started, std::vector<int>{1000});
    // Their time is up: the device ends each at its length, to the sample.
    EXPECT_EQ(waves.finished, (std::vector<std::string>{"snd13", "snd23", "snd33", "snd43"}));
    EXPECT_TRUE(waves.stopped.empty());
    EXPECT_FALSE(runtime.noteplaying());
    EXPECT_EQ(runtime.storedoctave(), 3);
    EXPECT_EQ(runtime.storedduration(), 1000);
}

// A chord that another one interrupts (a menu's tones, the review's, after a key or not) is stopped where
// its wait ends, not left to run on while the game goes on; one that runs its time is finished.
TEST_F(PlaynotesTest, AChordIsStoppedWhenAnotherComesWhileItWaits) {
    // A tone is a 50 ms chord at octave 1, snd11, which a following tick finishes. It comes while
    // the outer chord, snd13, waits, and that cut-short outer chord is expected stopped; with only
    // a tick it is finished.
    const auto tone = [this] { runtime.playnotes({600}, 50, 1); };
    const auto tick = [this] { runtime.noteTimerTick(); };
    struct Case {
        const char* name;
        std::vector<std::function<void()>> actions;
        std::vector<std::string> stopped, finished;
    };
    const Case cases[] = {
        {"one chord meanwhile", {tone, tick}, {"snd13"}, {"snd11"}},
        {"two chords in a row", {[&] { tone(), tone(); }, tick, tick}, {"snd13"}, {"snd11", "snd11"}},
        {"a key, then a chord",
         {[&] {
              runtime.endnotes();
              tone();
          },
          tick},
         {"snd13"},
         {"snd11"}},
        {"its own time", {tick}, {}, {"snd13"}},
    };
    for (const auto& c : cases) {
        waves.stopped.clear();
        waves.finished.clear();
        // Counting from zero again makes each case's action list run from its first entry.
        pump.turns = 0;
        pump.actions = c.actions;
        runtime.playnotes({440}, 500, 3);
        EXPECT_EQ(waves.stopped, c.stopped) << c.name;
        EXPECT_EQ(waves.finished, c.finished) << c.name;
    }
}

TEST_F(PlaynotesTest, ZeroValueSoundsAsTwo) {
    runtime.playnotes({0}, 50, 1);
    // A zero value is played as 2: 2×64 = 128.
    EXPECT_EQ(waves.played, (std::vector<PlayRecord>{{"snd11", true, 128, 0, 50}}));
}

TEST_F(PlaynotesTest, OutOfRangeOctaveAndNegativeDurationUseTheStoredDefaults) {
    // After a reset the stored octave and duration are 1, so octave 12 and duration -1 fall back
    // to snd11 and a 1 ms timer.
    runtime.resetruntime();
    runtime.playnotes({600}, -1, 12);
    EXPECT_EQ(waves.played.at(0).name, "snd11");
    EXPECT_EQ(timer.started, std::vector<int>{1});
}

TEST_F(PlaynotesTest, TruncatesValuesDurationAndOctave) {
    // Each argument is cut toward zero: 440.9 gives 440 (rate 28160), 99.9 gives 99 ms and 3.7
    // gives octave 3.
    runtime.playnotes({440.9}, 99.9, 3.7);
    EXPECT_EQ(waves.played.at(0), (PlayRecord{"snd13", true, 64 * 440, 0, 99}));
    EXPECT_EQ(timer.started, std::vector<int>{99});
}

TEST_F(PlaynotesTest, ZeroDurationWaitsForAKey) {
    // No timer is started, so the chord waits through two empty turns until the third ends the
    // notes; an ended chord is stopped, not finished.
    pump.actions = {nullptr, nullptr, [this] { runtime.endnotes(); }};
    runtime.playnotes({440}, 0, 3);
    EXPECT_TRUE(timer.started.empty());
    EXPECT_EQ(pump.turns, 3u);
    EXPECT_EQ(waves.played.at(0).lengthMs, 0);
    EXPECT_EQ(waves.stopped, std::vector<std::string>{"snd13"});
    EXPECT_TRUE(waves.finished.empty());
}

TEST_F(PlaynotesTest, AKeyStopsATimedChordAtOnce) {
    // The key comes at the first turn, before any tick, so both waves are stopped.
    pump.actions = {[this] { runtime.endnotes(); }};
    runtime.playnotes({440, 450}, 500, 3);
    EXPECT_EQ(waves.stopped, (std::vector<std::string>{"snd13", "snd23"}));
    EXPECT_TRUE(waves.finished.empty());
    // The next chord that runs its time is finished, not stopped.
    pump.actions = {[this] { runtime.noteTimerTick(); }};
    pump.turns = 0;
    runtime.playnotes({440}, 100, 3);
    EXPECT_EQ(waves.finished, std::vector<std::string>{"snd13"});
}

TEST_F(PlaynotesTest, SoundsOffLeavesEverythingAsItWas) {
    // With sounds off nothing plays, the loop never turns, and the stored octave and duration keep
    // their starting value of 1.
    runtime.setzemlonsounds(false);
    runtime.playnotes({440}, 500, 5);
    runtime.playbeep();
    runtime.playclick(16);
    EXPECT_TRUE(waves.played.empty());
    EXPECT_EQ(runtime.storedoctave(), 1);
    EXPECT_EQ(runtime.storedduration(), 1);
    EXPECT_EQ(pump.turns, 0u);
}

TEST_F(PlaynotesTest, AMissingItemFailsWithItsNameAndSoundsNothing) {
    try {
        // Two values at octave 5 need snd15 and snd25. snd15 is missing, and the test expects no
        // wave to play at all, so the check must come before any play.
        runtime.playnotes({440, 440}, 100, 5);
        FAIL() << "no failure";
    } catch (const RuntimeError& failure) {
        EXPECT_STREQ(failure.what(), "Wave 'snd15' not found");
    }
    EXPECT_TRUE(waves.played.empty());
    EXPECT_FALSE(runtime.noteplaying());
}

TEST_F(PlaynotesTest, ClickAndBeepWaitInTenMillisecondSteps) {
    runtime.setsndvolume(-500);
    // 16.9 is cut to 16: click16 plays once, not looped, with rate and length 0, and each of the
    // three polls that report playing costs one 10 ms sleep.
    runtime.playclick(16.9);
    EXPECT_EQ(waves.played, (std::vector<PlayRecord>{{"click16", false, 0, -500, 0}}));
    EXPECT_EQ(sleeper.sleeps, (std::vector<int>{10, 10, 10}));
    EXPECT_EQ(pump.turns, 0u); // the message loop does not turn
    // click2 is not in the list, so this click throws.
    EXPECT_THROW(runtime.playclick(2), RuntimeError);
    // With no polls left, the beep reports done at once.
    waves.playingPolls = 0;
    runtime.playbeep();
    EXPECT_EQ(waves.played.back().name, "beep");
}

TEST_F(PlaynotesTest, WhereNoWaitCanBeginTheSoundsStartAndTheCallerGoesOn) {
    pump.waitsAllowed = false;
    // Both calls start their waves and return without turning the loop or sleeping.
    runtime.playnotes({2000}, 20, 1);
    runtime.playclick(16);
    EXPECT_EQ(waves.played.size(), 2u);
    EXPECT_EQ(pump.turns, 0u);
    EXPECT_TRUE(sleeper.sleeps.empty());
    // The chord's timer still ends it.
    EXPECT_EQ(timer.started, std::vector<int>{20});
    runtime.noteTimerTick();
    EXPECT_FALSE(runtime.noteplaying());
}

TEST(VolumeGain, HundredthsOfADecibel) {
    EXPECT_DOUBLE_EQ(volumeGain(0), 1.0);
    // Hundredths of a decibel: -2000 is -20 dB, a gain of 0.1. -10000 and lower give silence, and
    // values above 0 are held at 1.0.
    EXPECT_DOUBLE_EQ(volumeGain(-2000), 0.1);
    EXPECT_DOUBLE_EQ(volumeGain(-10000), 0.0);
    EXPECT_DOUBLE_EQ(volumeGain(-20000), 0.0);
    EXPECT_DOUBLE_EQ(volumeGain(300), 1.0);
}

struct OutputSettingsCase {
    const char* name;
    const char* playerFiles;
    bool driversChosen;
    std::vector<std::string> inOrder; // lines that must appear, in this order
    const char* absent;               // a line that must not appear, or nullptr
};

class OutputSettingsTest : public testing::TestWithParam<OutputSettingsCase> {};

// OpenAL Soft takes the last value it reads for a key: the player's own settings come after the program's.
TEST_P(OutputSettingsTest, ThePlayersOwnSettingsComeLast) {
    const std::string text = openAlOutputSettings(GetParam().playerFiles, GetParam().driversChosen);
    size_t at = 0;
    // Each expected line, with its newline, must be found at or after the end of the previous one,
    // so order is checked as well as presence.
    for (const auto& line : GetParam().inOrder) {
        const size_t found = text.find(line + "\n", at);
        ASSERT_NE(found, std::string::npos) << line << " in\n" << text;
        at = found + line.size();
    }
    if (GetParam().absent) {
        EXPECT_EQ(text.find(GetParam().absent), std::string::npos) << text;
    }
}

// A player's file without a section header comes after a [general] line of its own, behind the
// program's values, so its period_size and drivers are the ones read last.
INSTANTIATE_TEST_SUITE_P(
    Cases, OutputSettingsTest,
    testing::Values(OutputSettingsCase{"short_periods_an_ordinary_priority_and_the_sound_server_first",
                                       "",
                                       false,
                                       {"[general]", "period_size = 128", "periods = 4", "rt-prio = 0",
                                        "drivers = pulse,"},
                                       nullptr},
                    OutputSettingsCase{
                        "outputs_the_player_chose_are_left_alone", "", true, {"periods = 4"}, "drivers"},
                    OutputSettingsCase{"a_players_file_without_a_section_is_read_as_general",
                                       "period_size = 1024\ndrivers = alsa\n",
                                       false,
                                       {"period_size = 128", "drivers = pulse,", "[general]",
                                        "period_size = 1024", "drivers = alsa"},
                                       nullptr}),
    [](const testing::TestParamInfo<OutputSettingsCase>& info) { return info.param.name; });

} // namespace
