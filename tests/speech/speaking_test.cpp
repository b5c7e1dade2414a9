/*
 * Tests SpeechOutput against two fake engines that record what they are handed and report the end
 * of a text only when a turn of the scripted message loop calls their finish. SpeechTest wires
 * both fakes, a ScriptedPump and recorded waves into one Runtime, and by default each pump turn
 * ends whatever either engine was saying, so a waiting call returns after one turn. Tests replace
 * those turn actions to script when an engine answers, begins, ends or is stopped, and
 * SystemVoiceClockTest also moves a clock to drive the system voice's failure rules. The
 * parameterised tables check which engine each operation reaches, whether it waits, the character
 * echo with its capital cue, and the system voice's time limits.
 */
#include <gtest/gtest.h>

#include "runtime/cp1250.h"
#include "runtime/zemcommands.h"
#include "speech/speaking.h"
#include "speech/voices.h"
#include "tests/support/fakecommands.h"
#include "tests/support/fakes.h"
#include "tests/support/gamedriver.h"

namespace {

// Engines that record what they were handed and answer at the next turn of the message loop.
struct FakeSelectable : SelectableVoiceEngine {
    // Every textData call is kept in texts and every inject call in tags, in order, so tests can
    // check exactly what reached the engine.
    std::vector<std::string> texts, tags;
    std::vector<VoiceInfo> installed;
    int resets = 0;
    // Starts at 99, a position none of the tests' voice lists has, so a select(1) shows up as a
    // real change.
    size_t selectedPosition = 99;
    // Set by textData and cleared by finish, so a turn sends an end notification only while a text
    // is outstanding.
    bool pendingStop = false;
    std::vector<VoiceInfo> voices() override { return installed; }
    void select(size_t position) override { selectedPosition = position; }
    VoiceAttributes attributes() override {
        // The first triple's 50 and 350 are the speed range behind the published tick of 30, the
        // second's 50 and 65 the pitch range behind a tick of 2; volume runs to 0xFFFF, which the
        // selection publishes as 255.
        return {{true, 50, 350, 100}, {true, 50, 65, 60}, {true, 0, 0xFFFF, 0xFFFF}};
    }
    std::string language;                                      // as last set
    std::vector<std::pair<std::string, std::string>> spokenIn; // each text with its language
    void setLanguage(const std::string& l) override { language = l; }
    // Keeps each text with the language set at that moment, reports the start at once and leaves
    // the end for the next finish.
    void textData(const std::string& text) override {
        texts.push_back(text);
        spokenIn.push_back({text, language});
        notify(true);
        pendingStop = true;
    }
    // A reset counts and ends at once, which is how a stop reaching this engine is seen in
    // EngineChoiceTest.
    void audioReset() override {
        ++resets;
        notify(false);
    }
    void inject(const std::string& tag) override { tags.push_back(tag); }
    // Marks the engine as speaking without handing it a text, so stopspeech has something to
    // reset.
    void audioStart() { notify(true); }
    void finish() {
        if (pendingStop) notify(false);
        pendingStop = false;
    }
};

struct FakeSystem : SystemVoiceEngine {
    // Each text with its markup flag; the character echo is the one sent with true.
    std::vector<std::pair<std::string, bool>> texts;
    std::vector<std::string> languages; // each language set, in order, with the text that followed
    void setLanguage(const std::string& language) override { languages.push_back(language); }
    int purges = 0;
    bool pendingEnd = false;
    // Cleared to play a service that never reports the end of a cancelled text.
    bool purgeEnds = true;
    bool broken = false;
    // Unlike the selectable fake, no start is reported here; answer and begin are driven by the
    // test script.
    void speak(const std::string& text, bool markup) override {
        texts.push_back({text, markup});
        pendingEnd = true;
    }
    void purge() override {
        ++purges;
        if (purgeEnds) notify(false);
    }
    bool failed() const override { return broken; }
    void finish() {
        if (pendingEnd) notify(false);
        pendingEnd = false;
    }
    // The script letters 'a' and 'b' in SystemVoiceTimeTest call these two.
    void answer() { answers(true); }
    void begin() { notify(true); }
};

// Members initialise in declaration order, so pump and waves come before runtime, and runtime and
// both fakes before speech, which holds references to them.
class SpeechTest : public testing::Test {
protected:
    FakeSelectable selectable;
    FakeSystem system;
    ScriptedPump pump;
    AnyWaves waves;
    Runtime runtime{{.pump = &pump, .waves = &waves}};
    SpeechOutput speech{runtime, &selectable, &system};
    EchoTable echoes;
    int waits = 0;

    void SetUp() override {
        // Every turn of the loop ends what the engines were saying.
        pump.actions.assign(1000, [this] {
            ++waits;
            if (runtime.noteplaying()) runtime.noteTimerTick();
            selectable.finish();
            system.finish();
        });
        // Slots 0 and 3 both hold 'a' and the echo says the lower slot's text; 200 and 232 are the
        // capital and small c with caron in Windows-1250, and the 'e' slot has empty text so
        // nothing is said.
        echoes[0] = {'a', "a"};
        echoes[1] = {200, cp1250::fromUtf8("velké čé")};
        echoes[2] = {232, cp1250::fromUtf8("čé")};
        echoes[3] = {'a', "second a"};
        echoes[4] = {'e', ""};
        speech.setEchotable(&echoes);
    }
    void state(bool usesapi5, bool voiceallowed, bool engineready, bool voiceselected) {
        speech.setUsesapi5(usesapi5);
        speech.setVoiceallowed(voiceallowed);
        speech.setEngineready(engineready);
        speech.setVoiceselected(voiceselected);
    }
};

struct ChoiceCase {
    const char* name;
    bool usesapi5, voiceallowed, engineready, voiceselected;
    const char* speakEngine; // "system", "selectable" or ""
    const char* charEngine;
    bool stopResets; // stopspeech reaches the selectable engine while it speaks
};

class EngineChoiceTest : public SpeechTest, public testing::WithParamInterface<ChoiceCase> {};

TEST_P(EngineChoiceTest, EachOperationGoesToTheRightEngine) {
    const ChoiceCase& c = GetParam();
    state(c.usesapi5, c.voiceallowed, c.engineready, c.voiceselected);
    speech.speak("hello");
    speech.speaknowait("now");
    speech.speakchar("a");
    // The engine that got "hello" as its first text is the one speak chose; neither gives "".
    const bool systemSpoke = !system.texts.empty() && system.texts[0].first == "hello";
    const bool selectableSpoke = !selectable.texts.empty() && selectable.texts[0] == "hello";
    const std::string speakEngine = systemSpoke ? "system" : selectableSpoke ? "selectable" : "";
    EXPECT_EQ(speakEngine, c.speakEngine);
    if (speakEngine == "system") {
        EXPECT_EQ(system.texts.at(0), (std::pair<std::string, bool>{"hello", false}));
        EXPECT_EQ(system.texts.at(1), (std::pair<std::string, bool>{"now", false}));
    }
    if (speakEngine == "selectable") {
        EXPECT_EQ(selectable.texts.at(1), "now");
    }
    // The echo: after the two texts, if any.
    const bool systemEcho =
        system.texts.size() == 3 && system.texts[2] == std::pair<std::string, bool>{"a", true};
    const bool selectableEcho = !selectable.texts.empty() && selectable.texts.back() == "a" &&
                                selectable.texts.size() == (speakEngine == "selectable" ? 3u : 1u);
    EXPECT_EQ(systemEcho ? "system" : selectableEcho ? "selectable" : "", std::string(c.charEngine));

    selectable.audioStart(); // as if a text were still being said
    const int resetsBefore = selectable.resets, purgesBefore = system.purges;
    speech.stopspeech();
    EXPECT_EQ(selectable.resets - resetsBefore, c.stopResets ? 1 : 0);
    // The system voice is purged on every stop whenever it is the chosen voice, whatever the other
    // flags.
    EXPECT_EQ(system.purges - purgesBefore, c.usesapi5 ? 1 : 0);
}

// Rows read as usesapi5, voiceallowed, engineready, voiceselected: the system voice speaks without
// voiceallowed but echoes only when ready, and the selectable voice echoes even when speech is not
// allowed.
INSTANTIATE_TEST_SUITE_P(
    Cases, EngineChoiceTest,
    testing::Values(
        ChoiceCase{"system_even_without_voice_allowed", true, false, true, false, "system", "system", false},
        ChoiceCase{"system_echo_needs_engine_ready", true, true, false, false, "system", "", false},
        ChoiceCase{"selectable_allowed_and_selected", false, true, true, true, "selectable", "selectable",
                   true},
        ChoiceCase{"selectable_not_allowed_still_echoes", false, false, true, true, "", "selectable", true},
        ChoiceCase{"no_voice_selected_says_nothing", false, true, false, false, "", "", false},
        ChoiceCase{"selected_but_not_ready_is_silent_for_echo", false, true, false, true, "selectable", "",
                   false}),
    [](const testing::TestParamInfo<ChoiceCase>& info) { return info.param.name; });

// Game texts go out in the game language and interface texts in the interface language, on either
// voice.
TEST_F(SpeechTest, EitherVoiceSpeaksTheGameInTheGamesLanguage) {
    speech.setGameLanguage("en");
    speech.setInterfaceLanguage("sk");
    state(true, true, true, false);
    speech.speak("game");
    speech.speakinterface("dialog");
    EXPECT_EQ(system.languages, (std::vector<std::string>{"en", "sk"}));
    state(false, true, true, true);
    speech.speak("game");
    speech.speakinterface("dialog");
    EXPECT_EQ(selectable.spokenIn,
              (std::vector<std::pair<std::string, std::string>>{{"game", "en"}, {"dialog", "sk"}}));
}

// With no game language set the game texts go out in "cs"; the two interface texts and the echo
// share "en", so of five texts only two language changes are sent.
TEST_F(SpeechTest, TheSystemVoiceIsToldTheLanguageOfEachTextOnlyWhenItChanges) {
    state(true, true, true, false);
    speech.setInterfaceLanguage("en");
    speech.setEchoLanguage("en"); // the key map loaded at the start
    speech.speak("game");
    speech.speaknowait("game again");
    speech.speakinterface("Sounds settings");
    speech.speakinterface("OK");
    speech.speakchar("a");
    EXPECT_EQ(system.languages, (std::vector<std::string>{"cs", "en"}));
    ASSERT_EQ(system.texts.size(), 5u);
    EXPECT_EQ(system.texts[2].first, "Sounds settings");
}

enum class Operation { speak, speaknowait, speakchar, speakinterface };

struct DeliveryCase {
    const char* name;
    Operation operation;
    bool usesapi5;
    bool waits;              // returns only once the engine has ended
    bool emptyToSystemVoice; // an empty text is still handed to the system voice
};

class DeliveryTest : public SpeechTest, public testing::WithParamInterface<DeliveryCase> {
protected:
    // Calls the operation the current row names, so one table covers all four entry points.
    void say(const std::string& text) {
        switch (GetParam().operation) {
        case Operation::speak:
            return speech.speak(text);
        case Operation::speaknowait:
            return speech.speaknowait(text);
        case Operation::speakchar:
            return speech.speakchar(text);
        case Operation::speakinterface:
            return speech.speakinterface(text);
        }
    }
};

// One letter reaches exactly one engine; a wait shows as at least one pump turn.
TEST_P(DeliveryTest, WaitsOnlyWhereTheOperationDoes) {
    state(GetParam().usesapi5, true, true, true);
    say("a");
    EXPECT_EQ(system.texts.size() + selectable.texts.size(), 1u);
    EXPECT_EQ(pump.turns > 0, GetParam().waits);
}

// Of all eight rows, only speaknowait on the system voice hands an empty text over.
TEST_P(DeliveryTest, AnEmptyTextReachesNoEngineSaveTheSystemVoiceFromSpeaknowait) {
    state(GetParam().usesapi5, true, true, true);
    say("");
    EXPECT_EQ(system.texts.size(), GetParam().emptyToSystemVoice ? 1u : 0u);
    EXPECT_TRUE(selectable.texts.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeliveryTest,
    testing::Values(DeliveryCase{"speak_system", Operation::speak, true, true, false},
                    DeliveryCase{"speak_selectable", Operation::speak, false, true, false},
                    DeliveryCase{"speaknowait_system", Operation::speaknowait, true, false, true},
                    DeliveryCase{"speaknowait_selectable", Operation::speaknowait, false, false, false},
                    // Typing is never held up behind the system voice's queue.
                    DeliveryCase{"speakchar_system", Operation::speakchar, true, false, false},
                    DeliveryCase{"speakchar_selectable", Operation::speakchar, false, true, false},
                    DeliveryCase{"speakinterface_system", Operation::speakinterface, true, false, false},
                    DeliveryCase{"speakinterface_selectable", Operation::speakinterface, false, false,
                                 false}),
    [](const testing::TestParamInfo<DeliveryCase>& info) { return info.param.name; });

// Takes what a screen reader would be handed.
struct RecordingScreenReader : ScreenReaderOutput {
    std::vector<std::string> texts;
    void present(const std::string& text) override { texts.push_back(text); }
};

// Screen-reader mode sends all four operations to the reader with no pump turn, on either voice;
// afterwards the capital Č still gives the reader its echo text and plays a tone.
TEST_F(SpeechTest, InScreenReaderModeEveryTextGoesToTheScreenReaderAndNoVoiceSpeaks) {
    RecordingScreenReader reader;
    speech.setScreenReader(&reader);
    for (bool usesapi5 : {false, true}) {
        SCOPED_TRACE(usesapi5 ? "system voice" : "selectable voice");
        reader.texts.clear();
        state(usesapi5, true, true, true);
        speech.setScreenReaderMode(true);
        speech.speak("print");
        speech.speaknowait("review");
        speech.speakchar("a");
        speech.speakinterface("dialog");
        EXPECT_EQ(reader.texts, (std::vector<std::string>{"print", "review", "a", "dialog"}));
        EXPECT_TRUE(selectable.texts.empty());
        EXPECT_TRUE(system.texts.empty());
        EXPECT_EQ(waits, 0); // nothing to wait for: the game goes on at once
    }
    // The cue for a capital is a tone, and tones stay.
    reader.texts.clear();
    speech.speakchar(std::string(1, static_cast<char>(200)));
    EXPECT_EQ(reader.texts, std::vector<std::string>{cp1250::fromUtf8("velké čé")});
    EXPECT_FALSE(waves.played.empty());
}

// Outside screen-reader mode the reader gets the text as well as the voice that speaks it.
TEST_F(SpeechTest, WithTheOwnVoiceTheScreenReaderIsHandedTheTextsToo) {
    RecordingScreenReader reader;
    speech.setScreenReader(&reader);
    state(false, true, true, true);
    speech.speak("print");
    EXPECT_EQ(reader.texts, std::vector<std::string>{"print"});
    EXPECT_EQ(selectable.texts, std::vector<std::string>{"print"});
}

// Only the action at index 3 ends the text, so the wait runs turns 0 to 3 and returns after four.
TEST_F(SpeechTest, SpeakWaitsForTheEnginesEndNotification) {
    state(false, true, true, true);
    pump.actions.assign(1000, nullptr);
    pump.actions[3] = [this] { selectable.finish(); };
    speech.speak("long");
    EXPECT_EQ(pump.turns, 4u);
    EXPECT_FALSE(speech.sapi4speaking());
}

// A stop at turn index 2 ends the wait after three turns for each voice.
TEST_F(SpeechTest, AStopFromAKeyHandlerEndsTheWait) {
    for (bool system5 : {false, true}) {
        state(system5, true, true, true);
        pump.turns = 0;
        pump.actions.assign(1000, nullptr);
        pump.actions[2] = [this] { speech.stopspeech(); }; // a key-down while the text is spoken
        speech.speak("long text");
        EXPECT_EQ(pump.turns, 3u) << system5;
        EXPECT_FALSE(speech.sapi4speaking() || speech.sapi5speaking());
    }
}

TEST_F(SpeechTest, WhereNoWaitCanBeginTheTextIsSpokenAndTheCallerGoesOnAtOnce) {
    // A browser's key handler cannot hold a wait: the review's line and the echo still reach the voice.
    for (bool system5 : {false, true}) {
        SCOPED_TRACE(system5 ? "system voice" : "selectable voice");
        state(system5, true, true, true);
        pump.turns = 0;
        // No wait can begin: both texts must still be delivered with no turn taken, and the engine
        // left marked as speaking.
        pump.waitsAllowed = false;
        speech.speak("line");
        speech.speakchar("a");
        EXPECT_EQ(pump.turns, 0u);
        EXPECT_EQ(system5 ? system.texts.size() : selectable.texts.size(), 2u);
        EXPECT_TRUE(system5 ? speech.sapi5speaking() : speech.sapi4speaking()); // its end comes later
        system.texts.clear();
        selectable.texts.clear();
    }
}

// An empty speak takes no turn on either voice.
TEST_F(SpeechTest, AnEmptyTextGoesToNoEngine) {
    for (bool system5 : {false, true}) {
        state(system5, true, true, true);
        speech.speak("");
        EXPECT_EQ(pump.turns, 0u);
    }
    EXPECT_TRUE(system.texts.empty());
    EXPECT_TRUE(selectable.texts.empty());
}

struct CharCase {
    const char* name;
    std::string text; // UTF-8
    const char* said; // UTF-8, "" for nothing
    bool cue;
};

class SpeakcharTest : public SpeechTest, public testing::WithParamInterface<CharCase> {};

// The capital cue is recognised as the first wave played, "snd11" at rate 64 * 2000.
TEST_P(SpeakcharTest, EchoesTheFirstCharacterWithACueForCapitals) {
    state(false, true, true, true);
    speech.speakchar(cp1250::fromUtf8(GetParam().text));
    const std::string said = selectable.texts.empty() ? "" : cp1250::toUtf8(selectable.texts.at(0));
    EXPECT_EQ(said, GetParam().said);
    const bool cue =
        !waves.played.empty() && waves.played[0].rate == 64 * 2000 && waves.played[0].item == "snd11";
    EXPECT_EQ(cue, GetParam().cue);
}

INSTANTIATE_TEST_SUITE_P(Cases, SpeakcharTest,
                         testing::Values(CharCase{"capital_c_caron", "Č", "velké čé", true},
                                         CharCase{"small_c_caron", "č", "čé", false},
                                         CharCase{"two_characters_say_the_first", "ab", "a", false},
                                         CharCase{"the_nearest_slot_wins", "a", "a", false},
                                         CharCase{"code_zero_says_nothing", std::string(1, '\0'), "", false},
                                         CharCase{"empty_entry_says_nothing", "e", "", false},
                                         CharCase{"capital_without_entry_still_cues", "Q", "", true},
                                         CharCase{"no_entry_says_nothing", "z", "", false}),
                         [](const testing::TestParamInfo<CharCase>& info) { return info.param.name; });

// 45 capital pairs; with code 200 the capital and 232 the small letter of the same pair, as the
// position comments show.
TEST(Iscapital, TheWindows1250Pairs) {
    EXPECT_EQ(capitalpairs.size(), 45u);
    EXPECT_TRUE(iscapital('A'));
    EXPECT_FALSE(iscapital('a'));
    EXPECT_TRUE(iscapital(200));   // Č, position 6
    EXPECT_FALSE(iscapital(232));  // č, position 5
    EXPECT_FALSE(iscapital(0xA7)); // §, position 45
    EXPECT_FALSE(iscapital(0xC1, 3));
    EXPECT_TRUE(iswordseparator(',') && iswordseparator(' ') && iswordseparator('\r'));
    EXPECT_FALSE(iswordseparator('.'));
}

// A voice named Jakub in any case wins over Czech (row one picks index 2), the first of two Jakubs
// wins, Czech wins over the first voice, and an empty list selects -1.
TEST_F(SpeechTest, ThePreferredVoiceIsJakubThenCzechThenTheFirst) {
    VoiceSelection voices(speech, &selectable);
    struct Row {
        std::vector<VoiceInfo> installed;
        int expected;
    };
    const std::vector<Row> rows = {
        {{{"Afrikaans", "af"}, {"Czech", "cs"}, {"Jakub", "cs"}}, 2},
        {{{"jakub", "sk"}, {"JAKUB", "sk"}}, 0},
        {{{"Afrikaans", "af"}, {"Czech", "cs"}}, 1},
        {{}, -1},
    };
    for (const auto& row : rows) {
        selectable.installed = row.installed;
        voices.listvoices();
        EXPECT_EQ(voices.selected, row.expected);
        EXPECT_EQ(voices.voicelist.size(), row.installed.size());
    }
    selectable.installed = {{"A", ""}, {"B", ""}};
    voices.listvoices();
    // Listing twice leaves two entries, not four: the list is rebuilt on each call.
    voices.listvoices();
    EXPECT_EQ(voices.voicelist, (std::vector<std::string>{"A", "B"}));
}

// Jakub at position 1 is selected; the published speed tick 30 and pitch tick 2 come from the
// fake's ranges, volume is published as 0 to 255 with no tick, and a volume tag of 255 reaches the
// engine as 255 * 256 = 65280.
TEST_F(SpeechTest, SelectvoiceMakesTheVoiceCurrentAndPublishesTheRanges) {
    VoiceSelection voices(speech, &selectable);
    selectable.installed = {{"A", ""}, {"Jakub", ""}};
    voices.listvoices();
    voices.selectvoice();
    const VoiceTrackBars& published = voices.trackbars();
    EXPECT_EQ(selectable.selectedPosition, 1u);
    EXPECT_TRUE(speech.engineready());
    EXPECT_EQ(published.speed.tickFrequency, 30);
    EXPECT_EQ(published.pitch.tickFrequency, 2);
    EXPECT_EQ(published.volume.maximum, 255);
    EXPECT_FALSE(published.volume.tickFrequency.has_value());
    selectable.tags.clear();
    voices.applyTag(volumetag(255));
    EXPECT_EQ(selectable.tags, std::vector<std::string>{"\\Vol=65280\\"});
}

TEST_F(SpeechTest, AKeyEndsTheWaitForTheSystemVoiceWhetherOrNotItsEndComes) {
    speech.setUsesapi5(true);
    speech.setEngineready(true);
    // The stop at turn 3 must end the wait even though the purge reports no end.
    system.purgeEnds = false; // a service that never reports the end of a cancelled text
    pump.actions.assign(1000, [this] {
        if (pump.turns == 3) speech.stopspeech();
    });
    speech.speak("long text");
    EXPECT_FALSE(speech.sapi5speaking());
    EXPECT_EQ(system.purges, 1);
}

struct ServiceCase {
    const char* name;
    // What happens at each turn of the wait: the service answers (a), begins (b) or ends (e) our text, or a
    // second passes (t).
    const char* script;
    int failures;
};

// The system voice chosen and ready, on a clock the test moves, its failures counted.
class SystemVoiceClockTest : public SpeechTest {
protected:
    // The base SetUp runs first for the default turns; the clock is read through the lambda so
    // tests advance it by changing the member.
    void SetUp() override {
        SpeechTest::SetUp();
        speech.setProgram(&program);
        speech.setClock([this] { return clock; });
        state(true, true, true, true);
    }
    // program belongs to this derived fixture and is destroyed before the base's speech, so speech
    // drops its pointer first.
    void TearDown() override { speech.setProgram(nullptr); }
    RecordingCommands program;
    std::chrono::steady_clock::time_point clock = std::chrono::steady_clock::now();
};

class SystemVoiceTimeTest : public SystemVoiceClockTest, public testing::WithParamInterface<ServiceCase> {};

// The service is judged dead only when it is: a text queued behind another program's speech waits its
// turn however long that takes; one never answered, or spoken longer than it can take, is a failure.
TEST_P(SystemVoiceTimeTest, TheTextsTimeCountsWhileItIsUnansweredOrSpeaking) {
    // Each script letter becomes one turn; one more action past the script marks the case as gone
    // on too long and stops the wait.
    const std::string script = GetParam().script;
    pump.actions.clear();
    for (const char step : script)
        pump.actions.push_back([this, step] {
            if (step == 'a') system.answer();
            if (step == 'b') system.begin();
            if (step == 'e') system.finish();
            if (step == 't') clock += std::chrono::seconds(1);
        });
    bool outOfScript = false; // a wait that would have gone on: ended, and the case fails
    pump.actions.push_back([&] {
        outOfScript = true;
        speech.stopspeech();
    });
    speech.speak("ahoj"); // 2.1 s to say at the slowest
    EXPECT_FALSE(outOfScript);
    EXPECT_FALSE(speech.sapi5speaking());
    EXPECT_EQ(program.systemVoiceFailures, GetParam().failures);
}

// Once answered, time in the queue does not count (twenty-one seconds pass), two seconds of speech
// pass, but three seconds unanswered fail, and both nine seconds and four seconds of speech fail.
INSTANTIATE_TEST_SUITE_P(
    Cases, SystemVoiceTimeTest,
    testing::Values(ServiceCase{"said_at_once", "abe", 0},
                    ServiceCase{"queued_for_twenty_seconds", "atttttttttttttttttttttbe", 0},
                    ServiceCase{"spoken_within_its_time", "abtte", 0},
                    ServiceCase{"never_answered", "tttttttttt", 1}, ServiceCase{"answered_late", "tttae", 1},
                    ServiceCase{"spoken_too_long", "abttttttttte", 1},
                    ServiceCase{"queued_then_spoken_too_long", "atttttbtttte", 1},
                    // Half a minute in the queue: the game goes on, with the same voice.
                    ServiceCase{"queued_past_the_limit", "attttttttttttttttttttttttttttttt", 0}),
    [](const testing::TestParamInfo<ServiceCase>& info) { return info.param.name; });

// A service judged dead never ends the texts it had: the next service's (or the same one's, back again)
// first end ends the next wait, not swallowed as a late end of those.
TEST_F(SystemVoiceClockTest, TheEndsOfAServiceJudgedDeadAreNotAwaited) {
    // Five seconds with no answer judge the service dead, counting one failure.
    pump.actions.assign(5, [this] { clock += std::chrono::seconds(1); });
    speech.speak("ahoj"); // never answered
    ASSERT_EQ(program.systemVoiceFailures, 1);
    speech.setUsesapi5(true); // chosen again
    bool outOfScript = false;
    // If the dead service's text were still awaited, the new text's end would be taken for it and
    // the wait would need the fourth action.
    pump.actions = {[this] { system.answer(); }, [this] { system.begin(); }, [this] { system.finish(); },
                    [&] {
                        outOfScript = true;
                        speech.stopspeech();
                    }};
    pump.turns = 0;
    speech.speak("ahoj");
    EXPECT_FALSE(outOfScript);
    EXPECT_EQ(program.systemVoiceFailures, 1);
}

TEST_F(SpeechTest, AFailedSystemVoiceHandsEveryTextOnToTheSelectableVoice) {
    // What the program does on hearing of the failure: the selectable voice from now on.
    struct FallingBack : RecordingCommands {
        // Switches speech to the selectable voice when told of the failure, as the program does.
        explicit FallingBack(SpeechOutput& speech) : speech(speech) {}
        void systemVoiceFailed() override {
            RecordingCommands::systemVoiceFailed();
            speech.setUsesapi5(false);
        }
        SpeechOutput& speech;
    } program(speech);
    speech.setProgram(&program);
    state(true, true, true, true);
    // failed() now reports true, so no text reaches the system fake.
    system.broken = true;
    speech.speak("first");
    EXPECT_EQ(program.systemVoiceFailures, 1);
    EXPECT_TRUE(system.texts.empty());
    EXPECT_EQ(selectable.texts.back(), "first"); // the text that met the failure is not lost
    // The player chooses the failed system voice again: the next text is still heard.
    speech.setUsesapi5(true);
    speech.speaknowait("second");
    // Choosing the failed voice again counts a second failure, and the text still reaches the
    // selectable voice.
    EXPECT_EQ(program.systemVoiceFailures, 2);
    EXPECT_EQ(selectable.texts.back(), "second");
}

TEST(ParseTag, ReadsTheThreeControlTagsAndNothingElse) {
    struct Row {
        const char* tag;
        std::optional<TrackBar> attribute;
        long value;
    };
    // Only the backslash-wrapped Spd, Pit and Vol tags with a numeric value parse; an unknown
    // name, a word value or missing backslashes give nothing.
    for (const Row& row : {Row{"\\Spd=200\\", TrackBar::speed, 200}, Row{"\\Pit=0\\", TrackBar::pitch, 0},
                           Row{"\\Vol=65280\\", TrackBar::volume, 65280}, Row{"\\Xyz=1\\", std::nullopt, 0},
                           Row{"\\Spd=fast\\", std::nullopt, 0}, Row{"Spd=200", std::nullopt, 0}}) {
        SCOPED_TRACE(row.tag);
        const auto parsed = parsetag(row.tag);
        ASSERT_EQ(parsed.has_value(), row.attribute.has_value());
        if (!parsed) continue;
        EXPECT_EQ(parsed->attribute, *row.attribute);
        EXPECT_EQ(parsed->value, row.value);
    }
}

TEST(TickFrequency, RoundsHalvesToEven) {
    // The tick is a tenth of the range with halves rounded to even: 300 gives 30, 370 gives 37, 15
    // gives 2 and 5 gives 0.
    EXPECT_EQ(tickfrequency(50, 350), 30);
    EXPECT_EQ(tickfrequency(50, 55), 0);
    EXPECT_EQ(tickfrequency(50, 65), 2);
    EXPECT_EQ(tickfrequency(80, 450), 37);
    EXPECT_EQ(speedtag(175), "\\Spd=175\\");
    EXPECT_EQ(pitchtag(50), "\\Pit=50\\");
}

} // namespace
