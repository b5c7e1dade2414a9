// The program's start-up, its Start command and its voice, without a window.
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>

#include "runtime/cp1250.h"
#include "runtime/memorymap.h"
#include "shell/endsignals.h"
#include "speech/voices.h"
#include "tests/support/fakespeech.h"
#include "tests/support/shellfixture.h"

namespace {

TEST(ShellStartup, OneBadFileIsReportedAndTheOtherFilesStillLoad) {
    ShellFixture fixture;
    std::filesystem::remove(fixture.dir / "czech.zbt");
    std::filesystem::create_directory(fixture.dir / "czech.zbt");
    fixture.dir.write("ram.dat", std::string(5, '\x03') + std::string(ramsize - 5, '\0'));
    auto shell = fixture.makeShell();
    shell->loadlanguage();
    shell->startupSequence();
    ASSERT_EQ(fixture.messages.shown.size(), 1u);
    EXPECT_EQ(fixture.messages.shown[0], "Cannot read czech.zbt: it is a folder");
    EXPECT_EQ(shell->runtime.peek(4), 3);                            // the memory image before it
    EXPECT_EQ(echolookup(shell->echotable, 65), "A");                // the key map after it
    EXPECT_TRUE(std::filesystem::exists(fixture.dir / "kalvo.ini")); // a first run records itself
}

TEST(ShellStartup, AnUnreadableSettingsFileIsSaidOnceAndKept) {
    ShellFixture fixture;
    std::filesystem::create_directory(fixture.dir / "kalvo.ini");
    auto shell = fixture.makeShell();
    shell->loadlanguage();
    shell->startupSequence();
    ASSERT_EQ(fixture.messages.shown.size(), 1u);
    EXPECT_EQ(fixture.messages.shown[0].rfind("Cannot read kalvo.ini: it is a folder", 0), 0u);
    EXPECT_EQ(shell->languagebase, czechbase);
    EXPECT_TRUE(std::filesystem::is_directory(fixture.dir / "kalvo.ini"));
}

TEST(ShellStart, ARunPrintsReadyAndAFailedRunSaysWhy) {
    ShellFixture fixture;
    bool fail = false;
    auto shell = fixture.makeShell([&](Runtime&) {
        if (fail) throw RuntimeError("Wave 'snd11' not found");
    });
    EXPECT_TRUE(shell->runStart());
    EXPECT_TRUE(shell->programstarted);
    EXPECT_EQ(fixture.speaker.spoken, std::vector<std::string>{"hotovo"});
    fail = true;
    EXPECT_FALSE(shell->runStart());
    EXPECT_EQ(fixture.messages.shown, std::vector<std::string>{"Wave 'snd11' not found"});
}

// A sound server that goes away and comes back: the lost output is given up (the tones skipped, not
// failures), opened again as soon as one answers (at the latest for the next sound), and its return said
// once, in the interface language.
// No output at the start is said once, and not tried again and again: the sound library has chosen its way
// to the sound by then, and each try would only fill the error output.
TEST(ShellSound, NoOutputAtTheStartIsSaidOnceAndNotTriedAgain) {
    ShellFixture fixture;
    int opens = 0;
    fixture.openSound = [&]() -> std::unique_ptr<SoundBankPlayer> {
        ++opens;
        throw RuntimeError("no sound output");
    };
    auto shell = fixture.makeShell();
    shell->loadlanguage();
    shell->startupSequence();
    EXPECT_EQ(fixture.messages.shown.size(), 1u);
    shell->checkSound();
    EXPECT_NO_THROW(shell->runtime.playbeep());
    EXPECT_EQ(opens, 1);
}

TEST(ShellSound, ALostOutputIsOpenedAgainOnceThereIsOneAndItsReturnSaidOnce) {
    ShellFixture fixture;
    fixture.dir.write("kalvo.ini", "[voice]\r\nvoiceallowed=1\r\n");
    std::filesystem::copy_file(KALVO_SOUNDBANK, fixture.dir / "sounds.dat");
    bool serverUp = true;
    FakeSoundBank* bank = nullptr;
    fixture.openSound = [&]() -> std::unique_ptr<SoundBankPlayer> {
        if (!serverUp) throw RuntimeError("no sound output");
        auto made = std::make_unique<FakeSoundBank>();
        bank = made.get();
        return made;
    };
    InstantVoice voice; // made before the shell, which speaks with it until its end
    auto shell = fixture.makeShell();
    shell->loadlanguage();
    shell->startupSequence();
    shell->speech.setEngines(&voice, nullptr);
    shell->speech.setEngineready(true);
    shell->speech.setVoiceselected(true);
    FakeSoundBank* first = bank;
    ASSERT_NE(first, nullptr);
    shell->checkSound();
    EXPECT_EQ(bank, first);

    first->lost = true;
    serverUp = false;
    shell->checkSound();
    shell->checkSound();
    EXPECT_NO_THROW(shell->runtime.playbeep());
    EXPECT_TRUE(voice.texts.empty());

    // The next sound finds the server back, and sounds.
    serverUp = true;
    shell->runtime.playbeep();
    ASSERT_NE(bank, first);
    EXPECT_FALSE(bank->names.empty());
    EXPECT_EQ(bank->played, std::vector<std::string>{"beep"});
    shell->checkSound();
    EXPECT_EQ(voice.texts, std::vector<std::string>{"Zvuk se ztratil a je zase zpět."});
    EXPECT_TRUE(fixture.messages.shown.empty());
}

// A parts list with a selectable voice, for the voice steps of the Start command.
struct VoiceParts : FakeParts {
    InstantVoice* voice = nullptr;
    std::unique_ptr<SelectableVoiceEngine> openSelectableVoice() override {
        auto engine = std::make_unique<InstantVoice>();
        voice = engine.get();
        return engine;
    }
};

// A shell in the fixture's folder with parts of the test's own (a selectable voice, a speech service).
ShellEnvironment voicedEnvironment(ShellFixture& fixture, FakeParts& parts) {
    ShellEnvironment environment;
    environment.executable = fixture.dir / "kalvo";
    environment.workdir = fixture.dir.path();
    environment.messages = &fixture.messages;
    environment.process = &fixture.process;
    environment.parts = &parts;
    environment.runtimeHooks.speaker = &fixture.speaker;
    return environment;
}

// Every message box asks for a voice to speak with: a settings file that cannot be read (said once at the
// start) must not cost a second box for the voice that cannot be stored in it.
TEST(ShellStart, AVoiceChosenWhileTheSettingsFileCannotBeReadIsUsedWithoutAnotherBox) {
    ShellFixture fixture;
    std::filesystem::create_directory(fixture.dir / "kalvo.ini");
    VoiceParts parts;
    Shell voiced(voicedEnvironment(fixture, parts));
    voiced.loadlanguage();
    voiced.startupSequence();
    ASSERT_EQ(fixture.messages.shown.size(), 1u);
    voiced.voiceNeeded();
    voiced.voiceNeeded();
    EXPECT_EQ(fixture.messages.shown.size(), 1u) << fixture.messages.shown.back();
    EXPECT_TRUE(voiced.speech.voiceselected());
    EXPECT_TRUE(std::filesystem::is_directory(fixture.dir / "kalvo.ini"));
}

TEST(ShellStart, TheStoredVoiceIsMadeCurrentAndNothingIsStoredOverIt) {
    ShellFixture fixture;
    const std::string stored = "[voice]\nvoiceallowed=1\nperson=Zuzana\npitch=80\nspeed=300\nvolume=128\n";
    fixture.dir.write("kalvo.ini", stored);
    VoiceParts parts;
    Shell voiced(voicedEnvironment(fixture, parts));
    voiced.startupSequence();
    voiced.prepareVoice();
    ASSERT_NE(parts.voice, nullptr);
    EXPECT_EQ(parts.voice->selectedPosition, 2u);
    EXPECT_EQ(voiced.voices.position(TrackBar::speed), 300);
    EXPECT_TRUE(voiced.speech.engineready());
    EXPECT_EQ(fixture.dir.read("kalvo.ini"), stored);
}

TEST(ShellSpeech, AFailedSystemVoiceIsSaidAndTheEmbeddedVoiceTakesOver) {
    ShellFixture fixture;
    fixture.dir.write("kalvo.ini", "[voice]\nvoiceallowed=1\nSAPI5=1\n");
    auto shell = fixture.makeShell();
    shell->startupSequence();
    ASSERT_TRUE(shell->speech.usesapi5());
    shell->systemVoiceFailed();
    EXPECT_FALSE(shell->speech.usesapi5());
    // Chosen again by the player and failing again: the embedded voice again, without a second message.
    shell->speech.setUsesapi5(true);
    shell->speech.setEngineready(true);
    shell->systemVoiceFailed();
    EXPECT_FALSE(shell->speech.usesapi5());
    ASSERT_EQ(fixture.messages.shown.size(), 1u);
    EXPECT_EQ(cp1250::toUtf8(fixture.messages.shown[0]),
              "Hlasová služba systému neodpovídá, dál mluví vestavěný hlas.");
    EXPECT_NE(fixture.dir.read("kalvo.ini").find("SAPI5=1"), std::string::npos); // the stored choice stays
}

} // namespace

namespace {

TEST(EndFromOutside, TheMemoryIsSavedWithoutAQuestionAndTheProcessEnds) {
    ShellFixture fixture;
    auto shell = fixture.makeShell();
    shell->startupSequence();
    shell->runtime.poke(mem::playerlevel, 4);
    EXPECT_THROW(shell->endFromOutside(), ProcessEnded);
    EXPECT_TRUE(fixture.messages.shown.empty());
    const std::string saved = fixture.dir.read("ram.dat");
    ASSERT_EQ(saved.size(), ramsize);
    EXPECT_EQ(saved[mem::playerlevel], 4);
}

TEST(EndFromOutside, EachSignalOfALogoutReachesTheEventLoop) {
    int ended = 0;
    endOnSignals([&ended] { ++ended; });
    for (int number : {SIGHUP, SIGTERM, SIGINT}) {
        const int before = ended;
        std::raise(number);
        EXPECT_TRUE(QTest::qWaitFor([&] { return ended > before; }, 5000)) << number;
    }
}

} // namespace

namespace {

struct FirstLanguageCase {
    const char* name;
    const char* file; // nullptr: a first start
    std::optional<int> hostLanguage;
    int expected;
    const char* fileAfter; // nullptr: unchanged
};

class FirstLanguageTest : public testing::TestWithParam<FirstLanguageCase> {};

TEST_P(FirstLanguageTest, AFirstStartTakesTheHostsLanguageAndKeepsIt) {
    const FirstLanguageCase& c = GetParam();
    ShellFixture fixture;
    if (c.file) fixture.dir.write("kalvo.ini", c.file);
    fixture.firstLanguage = c.hostLanguage;
    auto shell = fixture.makeShell();
    shell->loadlanguage();
    shell->startupSequence();
    EXPECT_EQ(shell->languagebase, c.expected);
    EXPECT_EQ(fixture.dir.read("kalvo.ini"), c.fileAfter ? c.fileAfter : c.file);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FirstLanguageTest,
    testing::Values(FirstLanguageCase{"english_desktop", nullptr, 2000, 2000,
                                      "[voice]\r\nvoiceallowed=0\r\n[environment]\r\nlanguage=2000\r\n"},
                    FirstLanguageCase{"portable_stays_czech", nullptr, std::nullopt, 1000,
                                      "[voice]\r\nvoiceallowed=0\r\n"},
                    FirstLanguageCase{"the_stored_language_wins", "[environment]\nlanguage=3000\n", 2000,
                                      3000, nullptr},
                    FirstLanguageCase{"a_file_without_a_language_is_czech", "[voice]\nvoiceallowed=0\n", 2000,
                                      1000, nullptr}),
    [](const testing::TestParamInfo<FirstLanguageCase>& info) { return info.param.name; });

TEST(ShellStart, SettingsThatCannotBeReadSpeakTheHostsLanguageAndAreKept) {
    ShellFixture fixture;
    std::filesystem::create_directory(fixture.dir / "kalvo.ini");
    fixture.firstLanguage = 3000;
    auto shell = fixture.makeShell();
    shell->loadlanguage();
    shell->startupSequence();
    EXPECT_EQ(shell->languagebase, 3000);
    EXPECT_TRUE(std::filesystem::is_directory(fixture.dir / "kalvo.ini"));
}

// A service that failed is connected to anew when the player chooses the system voice again.
TEST(ShellSpeech, AFailedServiceIsConnectedToAnewWhenChosenAgain) {
    struct FailingParts : FakeParts {
        std::unique_ptr<SystemVoiceEngine> openSystemVoice() override {
            struct Broken : QuietService {
                bool failed() const override { return true; }
            };
            ++systemVoicesOpened;
            return std::make_unique<Broken>();
        }
    };
    ShellFixture fixture;
    FailingParts parts;
    Shell shell(voicedEnvironment(fixture, parts));
    shell.startupSequence();
    shell.setSystemVoice(true);
    shell.setSystemVoice(true);
    EXPECT_EQ(parts.systemVoicesOpened, 2);
}

// The welcome in the interface language (a first start's, the desktop's); the voice it was said with is
// stored only at the Start command, as it always was, so the settings file keeps only what a first start
// writes.
TEST(ShellStart, TheWelcomeIsSaidInTheInterfaceLanguageAndItsVoiceStoredOnlyByTheStart) {
    ShellFixture fixture;
    VoiceParts parts;
    ShellEnvironment environment = voicedEnvironment(fixture, parts);
    environment.firstLanguage = 2000;
    Shell voiced(std::move(environment));
    voiced.loadlanguage();
    voiced.startupSequence();
    voiced.welcome();
    ASSERT_NE(parts.voice, nullptr);
    EXPECT_EQ(parts.voice->texts,
              std::vector<std::string>{
                  "The card game Kalvo. Ctrl+S starts the game, F1 lists the keys, Alt+F4 leaves."});
    EXPECT_EQ(fixture.dir.read("kalvo.ini"),
              "[voice]\r\nvoiceallowed=1\r\n[environment]\r\nlanguage=2000\r\n");
    EXPECT_TRUE(voiced.runStart());
    EXPECT_NE(fixture.dir.read("kalvo.ini").find("person="), std::string::npos)
        << fixture.dir.read("kalvo.ini");
}

struct RunningReaderCase {
    const char* name;
    const char* file; // nullptr: a first start
    bool running;
    bool screenReaderMode;
    const char* welcomeEnd; // how the welcome ends
};

class RunningReaderTest : public testing::TestWithParam<RunningReaderCase> {};

// A player who never chose a mode and has a screen reader running gets the screen-reader mode, and hears
// so in the welcome; a choice once made stays.
TEST_P(RunningReaderTest, AScreenReaderRunningChoosesTheModeOfAPlayerWhoNeverDid) {
    const RunningReaderCase& c = GetParam();
    struct Presented : ScreenReaderOutput {
        std::vector<std::string> texts;
        void present(const std::string& text) override { texts.push_back(cp1250::toUtf8(text)); }
    } screenReader;
    ShellFixture fixture;
    if (c.file) fixture.dir.write("kalvo.ini", c.file);
    fixture.screenReaderRunning = c.running;
    auto shell = fixture.makeShell();
    shell->speech.setScreenReader(&screenReader);
    shell->loadlanguage();
    shell->startupSequence();
    EXPECT_EQ(shell->speech.screenreader(), c.screenReaderMode);
    shell->welcome();
    ASSERT_EQ(screenReader.texts.size(), 1u);
    const std::string& said = screenReader.texts[0];
    EXPECT_EQ(said.substr(said.size() - std::string(c.welcomeEnd).size()), c.welcomeEnd) << said;
    shell->speech.setScreenReader(nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RunningReaderTest,
    testing::Values(
        RunningReaderCase{
            "first_start_with_a_reader", nullptr, true, true,
            "Alt+F4 program ukončí. Běží čtečka obrazovky, hra jí předává řeč. Ctrl+R to přepne."},
        RunningReaderCase{"first_start_without", nullptr, false, false, "Alt+F4 program ukončí."},
        RunningReaderCase{"never_chosen_with_a_reader", "[voice]\nvoiceallowed=0\n", true, true,
                          "Ctrl+R to přepne."},
        RunningReaderCase{"chosen_own_voice_stays", "[access]\nscreenreader=0\n", true, false,
                          "Alt+F4 program ukončí."},
        RunningReaderCase{"chosen_screen_reader_is_not_said_again", "[access]\nscreenreader=1\n", true, true,
                          "Alt+F4 program ukončí."}),
    [](const testing::TestParamInfo<RunningReaderCase>& info) { return info.param.name; });

struct SystemVoiceCase {
    const char* name;
    const char* file;
    int openedAtStart;
};

class SystemVoiceTest : public testing::TestWithParam<SystemVoiceCase> {};

// The speech service is started for nobody who does not use it.
TEST_P(SystemVoiceTest, TheSpeechServiceIsConnectedOnlyOnceChosen) {
    ShellFixture fixture;
    if (GetParam().file) fixture.dir.write("kalvo.ini", GetParam().file);
    auto shell = fixture.makeShell();
    shell->loadlanguage();
    shell->startupSequence();
    EXPECT_EQ(fixture.parts.systemVoicesOpened, GetParam().openedAtStart);
    shell->setSystemVoice(false);
    EXPECT_EQ(fixture.parts.systemVoicesOpened, GetParam().openedAtStart);
    shell->setSystemVoice(true);
    shell->setSystemVoice(true);
    EXPECT_TRUE(shell->speech.usesapi5());
    EXPECT_EQ(fixture.parts.systemVoicesOpened, 1);
    EXPECT_NE(fixture.dir.read("kalvo.ini").find("SAPI5=1"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, SystemVoiceTest,
                         testing::Values(SystemVoiceCase{"first_start", nullptr, 0},
                                         SystemVoiceCase{"built_in_voice", "[Voice]\nSAPI5=0\n", 0},
                                         SystemVoiceCase{"system_voice", "[Voice]\nSAPI5=1\n", 1}),
                         [](const testing::TestParamInfo<SystemVoiceCase>& info) { return info.param.name; });

TEST(ShellStart, ThePatienceChosenReachesTheNextGameAndIsStored) {
    ShellFixture fixture;
    auto shell = fixture.makeShell();
    shell->loadlanguage();
    shell->startupSequence();
    EXPECT_TRUE(shell->runStart());
    EXPECT_EQ(fixture.parts.lastOptions.patience, Patience::standard);
    shell->setPatience(Patience::unlimited);
    EXPECT_TRUE(shell->runStart());
    EXPECT_EQ(fixture.parts.lastOptions.patience, Patience::unlimited);
    EXPECT_NE(fixture.dir.read("kalvo.ini").find("[game]\r\npatience=unlimited"), std::string::npos);
}

} // namespace
