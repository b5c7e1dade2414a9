#include <QAction>
#include <QButtonGroup>
#include <QElapsedTimer>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <gtest/gtest.h>

#include "input/reviewwindow.h"
#include "qt/gameclock.h"
#include "runtime/cp1250.h"
#include "runtime/memorymap.h"
#include "shell/languagedialog.h"
#include "shell/mainwindow.h"
#include "shell/screenbox.h"
#include "shell/texts.h"
#include "tests/support/shellfixture.h"

namespace {

std::string screenLine(const Shell& shell, int row) {
    return cp1250::toUtf8(shell.runtime.screen().lines()[row]);
}

TEST(MainWindow, OpensWithTitleMenuInStoredLanguageAndEmptyScreen) {
    ShellFixture fixture;
    fixture.dir.write("kalvo.ini", "[environment]\nlanguage=2000\n");
    auto shell = fixture.makeShell();
    TForm1 window(*shell);
    EXPECT_EQ(window.windowTitle(), "kalvo - Zemlon Basic Interpreter");
    EXPECT_EQ(window.Startsubmenu->text(), "&Start");
    EXPECT_EQ(window.Startsubmenu->shortcut(), QKeySequence("Ctrl+S"));
    EXPECT_EQ(window.soundssubmenu->text(), "&Sounds...");
    EXPECT_EQ(window.environmentsubmenu->text(), "&Environment...");
    EXPECT_TRUE(window.braillekeyboarditem->isCheckable());
    EXPECT_EQ(window.printmemo->toPlainText(), QString(23, '\n'));
    EXPECT_TRUE(fixture.messages.shown.empty());
}

// The program's window goes on the screen before the sound device is opened, a few round trips to the
// sound server that would hold it up; the device is there before the first key is handled.
TEST(MainWindow, OpensTheSoundDeviceOnceTheMessageLoopRuns) {
    ShellFixture fixture;
    useFakeSound(fixture);
    std::filesystem::copy_file(KALVO_SOUNDBANK, fixture.dir / "sounds.dat");
    auto shell = fixture.makeShell();
    TForm1 window(*shell, TForm1::SoundOpening::afterShown);
    EXPECT_EQ(fixture.sound, nullptr);
    QCoreApplication::processEvents();
    ASSERT_NE(fixture.sound, nullptr);
    EXPECT_FALSE(fixture.sound->names.empty());
    EXPECT_TRUE(fixture.messages.shown.empty());
}

// The steps after the sound device come after it still, so that their failures are heard.
TEST(MainWindow, ABrailleTableThatCannotBeReadIsReportedOnceTheSoundDeviceIsOpen) {
    ShellFixture fixture;
    useFakeSound(fixture);
    std::filesystem::copy_file(KALVO_SOUNDBANK, fixture.dir / "sounds.dat");
    std::filesystem::remove(fixture.dir / "czech.zbt");
    bool soundOpenAtMessage = false;
    fixture.messages.onShown = [&] { soundOpenAtMessage = fixture.sound != nullptr; };
    auto shell = fixture.makeShell();
    TForm1 window(*shell, TForm1::SoundOpening::afterShown);
    EXPECT_TRUE(fixture.messages.shown.empty());
    QCoreApplication::processEvents();
    ASSERT_EQ(fixture.messages.shown.size(), 1u);
    EXPECT_NE(fixture.messages.shown[0].find("czech.zbt"), std::string::npos) << fixture.messages.shown[0];
    EXPECT_TRUE(soundOpenAtMessage);
}

TEST(MainWindow, APrintHoldingALineBreakKeepsTheBoxAtTwentyFourLines) {
    ShellFixture fixture;
    auto shell = fixture.makeShell();
    TForm1 window(*shell);
    shell->runtime.printstr("a\nb\rc", sepnewline);
    EXPECT_EQ(window.printmemo->document()->blockCount(), 24);
    EXPECT_EQ(window.printmemo->document()->findBlockByNumber(0).text().left(5), "a b c");
    EXPECT_EQ(window.screenbox->printingRow(), 1); // the printing position, not a line below
}

TEST(MainWindow, CzechTitleByDefault) {
    ShellFixture fixture;
    auto shell = fixture.makeShell();
    TForm1 window(*shell);
    EXPECT_EQ(window.windowTitle(), "kalvo - Překladač Zemlon Basicu");
}

TEST(MainWindow, CtrlSRunsTheProgramThenPrintsReady) {
    ShellFixture fixture;
    auto shell = fixture.makeShell([](Runtime& runtime) { runtime.printstr("Karetni hra", sepnewline); });
    TForm1 window(*shell);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);

    EXPECT_EQ(screenLine(*shell, 0).substr(0, 11), "Karetni hra");
    EXPECT_EQ(screenLine(*shell, 1).substr(0, 6), "hotovo");
    EXPECT_EQ(fixture.speaker.spoken, (std::vector<std::string>{"Karetni hra", "hotovo"}));
    EXPECT_TRUE(shell->programstarted);
    EXPECT_TRUE(window.Startsubmenu->isEnabled());
    EXPECT_TRUE(window.helpmenu->menuAction()->isEnabled());
    EXPECT_TRUE(window.printmemo->toPlainText().contains("hotovo"));

    // A second run continues below the first run's closing line.
    window.Startsubmenu->trigger();
    EXPECT_EQ(screenLine(*shell, 2).substr(0, 11), "Karetni hra");
    EXPECT_EQ(screenLine(*shell, 3).substr(0, 6), "hotovo");
}

TEST(MainWindow, AFailedRunShowsItsMessageAndKeepsTheItemsDisabled) {
    ShellFixture fixture;
    auto shell = fixture.makeShell([](Runtime&) { throw RuntimeError("Wave 'snd11' not found"); });
    TForm1 window(*shell);
    window.Startsubmenu->trigger();
    EXPECT_EQ(fixture.messages.shown, std::vector<std::string>{"Wave 'snd11' not found"});
    EXPECT_FALSE(window.Startsubmenu->isEnabled());
    EXPECT_FALSE(window.environmentsubmenu->isEnabled());
    EXPECT_TRUE(window.exitsubmenu->isEnabled());
    EXPECT_TRUE(window.braillekeyboarditem->isEnabled());
    EXPECT_TRUE(window.keysitem->isEnabled());
    EXPECT_FALSE(window.aboutsubmenu->isEnabled());
    EXPECT_TRUE(fixture.speaker.spoken.empty());
}

// F1 during a game: the keys in the interface language, walked as the review is, the game's clock held
// while the window is open and let go once it has closed.
TEST(MainWindow, F1OpensTheKeysDuringAGameWithTheClockHeld) {
    ShellFixture fixture;
    fixture.dir.write("kalvo.ini", "[environment]\nlanguage=2000\n");
    useFakeSound(fixture);
    std::filesystem::copy_file(KALVO_SOUNDBANK, fixture.dir / "sounds.dat");
    std::vector<bool> holds;
    QString shownTitle, shownText;
    std::unique_ptr<Shell> shell;
    std::unique_ptr<TForm1> window;
    TForm6* keys = nullptr;
    shell = fixture.makeShell([&](Runtime&) {
        // The game waits for a key: F1 opens the window over it.
        // Read and closed once it is open (its opening tones turn the event loop before).
        std::function<void()> readAndClose = [&] {
            if (!keys->isVisible()) return QTimer::singleShot(0, keys, readAndClose);
            shownTitle = keys->windowTitle();
            shownText = keys->virtualscrmemo->toPlainText();
            keys->reject();
        };
        QTimer::singleShot(0, keys, readAndClose);
        window->keysitem->trigger();
    });
    window = std::make_unique<TForm1>(*shell);
    TForm6 keysWindow(shell->runtime, shell->speech, *shell);
    const struct Detach {
        std::unique_ptr<TForm1>& window;
        ~Detach() { window.reset(); }
    } detach{window};
    keys = &keysWindow;
    window->attachKeysWindow(keys, [&](bool held) { holds.push_back(held); });
    EXPECT_EQ(window->keysitem->shortcut(), QKeySequence(Qt::Key_F1));
    window->Startsubmenu->trigger();
    EXPECT_EQ(shownTitle, "Keys");
    EXPECT_TRUE(shownText.startsWith("Keys of the main window:\nCtrl+S starts the game.\n"));
    EXPECT_TRUE(shownText.contains("\ns=the total on the pile,\n")); // the game's own letters
    EXPECT_EQ(holds, (std::vector<bool>{true, false}));
    EXPECT_TRUE(fixture.messages.shown.empty()) << fixture.messages.shown.front();
}

struct ClockStep {
    char what; // e: the game switches its clock on, d: off, h: a window holds it, l: lets it go
    bool running;
};

struct ClockCase {
    const char* name;
    std::vector<ClockStep> steps;
};

class GameClockHoldTest : public testing::TestWithParam<ClockCase> {};

// The game's clock runs while the game has it on and no window holds it.
TEST_P(GameClockHoldTest, RunsOnlyWhenOnAndNotHeld) {
    TForm8 clock([] {});
    for (const ClockStep& step : GetParam().steps) {
        if (step.what == 'e') clock.setEnabled(true);
        if (step.what == 'd') clock.setEnabled(false);
        if (step.what == 'h') clock.hold(true);
        if (step.what == 'l') clock.hold(false);
        EXPECT_EQ(clock.castimer->isActive(), step.running) << step.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, GameClockHoldTest,
                         testing::Values(ClockCase{"held_while_on", {{'e', true}, {'h', false}, {'l', true}}},
                                         ClockCase{"switched_on_while_held",
                                                   {{'h', false}, {'e', false}, {'l', true}}},
                                         ClockCase{"switched_off_while_held",
                                                   {{'e', true}, {'h', false}, {'d', false}, {'l', false}}},
                                         ClockCase{"let_go_while_off", {{'h', false}, {'l', false}}}),
                         [](const testing::TestParamInfo<ClockCase>& info) { return info.param.name; });

TEST(MainWindow, ThePatienceIsAChoiceOfThreeStoredAndTakenByTheNextGame) {
    ShellFixture fixture;
    fixture.dir.write("kalvo.ini", "[game]\npatience=twice\n");
    auto shell = fixture.makeShell();
    TForm1 window(*shell);
    EXPECT_TRUE(window.patienceitems[1]->isChecked());
    EXPECT_EQ(window.patiencemenu->title(), "Čas na &tah");
    window.patienceitems[2]->trigger();
    EXPECT_FALSE(window.patienceitems[1]->isChecked());
    window.Startsubmenu->trigger();
    EXPECT_EQ(fixture.parts.lastOptions.patience, Patience::unlimited);
    EXPECT_EQ(fixture.dir.read("kalvo.ini"), "[game]\npatience=unlimited\n");
}

TEST(MainWindow, LoadsTheMemoryImageAtStartAndSavesItOnClose) {
    ShellFixture fixture;
    fixture.dir.write("ram.dat", std::string(10, '\x07') + std::string(ramsize - 10, '\0'));
    auto shell = fixture.makeShell();
    TForm1 window(*shell);
    EXPECT_EQ(shell->runtime.peek(9), 7);
    EXPECT_EQ(shell->runtime.peek(10), 0);
    shell->runtime.poke(mem::playerlevel, 4);
    window.show();
    EXPECT_TRUE(window.close());
    const std::string saved = fixture.dir.read("ram.dat");
    ASSERT_EQ(saved.size(), 65536u);
    EXPECT_EQ(saved[9], 7);
    EXPECT_EQ(saved[mem::playerlevel], 4);
}

TEST(MainWindow, AFailedSaveAsksAndThePlayerMayStay) {
    ShellFixture fixture;
    auto shell = fixture.makeShell();
    TForm1 window(*shell);
    window.show();
    std::filesystem::create_directory(fixture.dir / "ram.dat.tmp");

    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    ASSERT_EQ(fixture.messages.shown.size(), 1u);
    EXPECT_NE(fixture.messages.shown[0].find("ram.dat"), std::string::npos);
    EXPECT_NE(cp1250::toUtf8(fixture.messages.shown[0]).find("Ukončit program bez uložení?"),
              std::string::npos);

    window.exitsubmenu->trigger();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(fixture.messages.shown.size(), 2u);
}

// A save that fails must never trap the player: answering yes leaves without saving.
TEST(MainWindow, AFailedSaveStillLetsThePlayerLeave) {
    ShellFixture fixture;
    fixture.messages.answer = true;
    auto shell = fixture.makeShell();
    TForm1 window(*shell);
    window.show();
    std::filesystem::create_directory(fixture.dir / "ram.dat.tmp");
    EXPECT_TRUE(window.close());
    EXPECT_FALSE(std::filesystem::exists(fixture.dir / "ram.dat"));
}

TEST(MainWindow, ExitDuringARunSavesAndEndsTheProcess) {
    ShellFixture fixture;
    TForm1* form = nullptr;
    auto shell = fixture.makeShell([&](Runtime&) { form->exitsubmenuClick(); });
    TForm1 window(*shell);
    form = &window;
    shell->runtime.poke(3, 9);
    EXPECT_THROW(window.StartsubmenuClick(), ProcessEnded);
    EXPECT_EQ(fixture.dir.read("ram.dat").size(), 65536u);
    EXPECT_EQ(fixture.dir.read("ram.dat")[3], 9);
    EXPECT_TRUE(fixture.speaker.spoken.empty()); // text 25 is not printed
}

TEST(MainWindow, AnUnreadableMemoryImageIsReportedKeptAndTheRestLoads) {
    ShellFixture fixture;
    std::filesystem::create_directory(fixture.dir / "ram.dat");
    auto shell = fixture.makeShell();
    TForm1 window(*shell);
    ASSERT_EQ(fixture.messages.shown.size(), 1u);
    EXPECT_EQ(fixture.messages.shown[0].rfind("Cannot read ram.dat: it is a folder", 0), 0u);
    EXPECT_EQ(window.windowTitle(), "kalvo - Překladač Zemlon Basicu");
    EXPECT_GT(shell->brailletables.charcount, 0); // start-up went on past the memory image
    window.show();
    EXPECT_TRUE(window.close()); // and leaving does not write over it
    EXPECT_TRUE(std::filesystem::is_directory(fixture.dir / "ram.dat"));
}

TEST(MainWindow, AMissingSoundBankEndsTheProcessWithTheMessage) {
    ShellFixture fixture;
    useFakeSound(fixture);
    auto shell = fixture.makeShell();
    try {
        TForm1 window(*shell);
        FAIL() << "the program went on";
    } catch (const ProcessEnded&) {
    }
    ASSERT_EQ(fixture.messages.shown.size(), 1u);
    EXPECT_EQ(cp1250::toUtf8(fixture.messages.shown[0]), "Nelze nalézt soubor sounds.dat");
    EXPECT_FALSE(std::filesystem::exists(fixture.dir / "ram.dat")); // nothing saved
}

TEST(MainWindow, NoSoundDeviceIsSaidInTheInterfaceLanguageAndTheGameGoesOnSilent) {
    ShellFixture fixture;
    fixture.dir.write("kalvo.ini", "[environment]\nlanguage=2000\n");
    fixture.openSound = []() -> std::unique_ptr<SoundBankPlayer> { throw RuntimeError("no sound output"); };
    auto shell = fixture.makeShell();
    TForm1 window(*shell);
    EXPECT_EQ(fixture.messages.shown,
              std::vector<std::string>{
                  "No sound device is available; the tones will not sound. (no sound output)"});
    EXPECT_EQ(echolookup(shell->echotable, 65), "A"); // the key map was loaded all the same
    shell->runtime.playnotes({440}, 100, 3);          // skipped, not "Wave 'snd13' not found"
    shell->runtime.playbeep();
}

TEST(MainWindow, ADamagedSoundBankIsReportedAndTheGameGoesOnWithoutItsTones) {
    ShellFixture fixture;
    useFakeSound(fixture);
    fixture.dir.write("sounds.dat", "this is no archive");
    auto shell = fixture.makeShell();
    TForm1 window(*shell);
    ASSERT_EQ(fixture.messages.shown.size(), 1u);
    EXPECT_NE(fixture.messages.shown[0].find("sounds.dat"), std::string::npos);
    // Skipped, not "Wave 'snd13' not found" ending every run.
    EXPECT_NO_THROW(shell->runtime.playnotes({440}, 100, 3));
}

class MainWindowSoundTest : public testing::Test {
protected:
    ShellFixture fixture;
    std::function<void(Runtime&)> program;
    std::unique_ptr<Shell> shell;
    std::unique_ptr<TForm1> window;

    void SetUp() override {
        useFakeSound(fixture);
        std::filesystem::copy_file(KALVO_SOUNDBANK, fixture.dir / "sounds.dat");
        shell = fixture.makeShell([this](Runtime& runtime) { program(runtime); });
        window = std::make_unique<TForm1>(*shell);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ASSERT_TRUE(fixture.messages.shown.empty());
    }
};

TEST_F(MainWindowSoundTest, TheTimerEndsTheChord) {
    QElapsedTimer elapsed;
    program = [](Runtime& runtime) { runtime.playnotes({440, 550}, 40, 3); };
    elapsed.start();
    window->StartsubmenuClick();
    EXPECT_GE(elapsed.elapsed(), 35);
    EXPECT_EQ(fixture.sound->played, (std::vector<std::string>{"snd13", "snd23"}));
    EXPECT_EQ(fixture.sound->stopped, (std::vector<std::string>{"snd13", "snd23"}));
    EXPECT_FALSE(window->Timer->isActive());
}

TEST_F(MainWindowSoundTest, AnyKeyInTheMainWindowCutsTheChordShort) {
    program = [](Runtime& runtime) { runtime.playnotes({440}, 0, 1); };
    QTimer::singleShot(20, window.get(), [this] { QTest::keyClick(window->screenbox, Qt::Key_X); });
    window->StartsubmenuClick();
    EXPECT_EQ(fixture.sound->stopped, std::vector<std::string>{"snd11"});
    EXPECT_FALSE(shell->runtime.noteplaying());
    EXPECT_FALSE(window->Timer->isActive());
    EXPECT_TRUE(window->Startsubmenu->isEnabled());
}

TEST_F(MainWindowSoundTest, TheGameGetsTheLanguageChosenByNowAndTheNumbersSwitch) {
    program = [](Runtime&) {};
    window->StartsubmenuClick();
    EXPECT_EQ(fixture.parts.lastOptions.languagebase, czechbase);
    EXPECT_FALSE(fixture.parts.lastOptions.verbose);
    shell->languagebase = englishbase; // as the language dialog leaves it
    window->verboseitem->trigger();
    window->StartsubmenuClick();
    EXPECT_EQ(fixture.parts.lastOptions.languagebase, englishbase);
    EXPECT_TRUE(fixture.parts.lastOptions.verbose);
    EXPECT_EQ(shell->speech.gameLanguage(), "en");
    EXPECT_NE(fixture.dir.read("kalvo.ini").find("[game]\r\nverbose=1"), std::string::npos);
}

TEST_F(MainWindowSoundTest, TheDataFileIsReadFromItsStartInEveryRun) {
    fixture.dir.write("data.dta", "5,6\r\n");
    std::vector<double> read;
    program = [&](Runtime& runtime) { read.push_back(runtime.readnum()); };
    window->StartsubmenuClick();
    window->StartsubmenuClick();
    EXPECT_EQ(read, (std::vector<double>{5, 5}));
}

// Runs the environment command, doing `interact` on the dialog once it is shown.
void runEnvironmentCommand(TForm3& dialog, std::function<void()> interact) {
    QTimer::singleShot(0, &dialog, [&dialog, interact] {
        if (QTest::qWaitForWindowExposed(&dialog))
            interact();
        else
            dialog.reject();
    });
    dialog.environmentsubmenuClick();
}

// Clicks on the round mark, which a short caption leaves far from the button's middle.
void clickRadio(TForm3& dialog, int position) {
    QAbstractButton* button = dialog.languageButtons->button(position);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

TEST(LanguageDialog, PreselectsTheCurrentLanguage) {
    ShellFixture fixture;
    fixture.dir.write("kalvo.ini", "[environment]\nlanguage=2000\n");
    auto shell = fixture.makeShell();
    TForm3 dialog(*shell);
    int selected = -1;
    QString title;
    runEnvironmentCommand(dialog, [&] {
        selected = dialog.selectedPosition();
        title = dialog.windowTitle();
        dialog.cancelbitbtn->click();
    });
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(title, "environment settings");
    EXPECT_EQ(fixture.dir.read("kalvo.ini"), "[environment]\nlanguage=2000\n");
}

struct ChoiceCase {
    const char* name;
    std::vector<int> clicks;
    bool ok;
    const char* storedAfter; // nullptr: the file is not written
    std::vector<std::string> messages;
};

class LanguageChoiceTest : public testing::TestWithParam<ChoiceCase> {};

TEST_P(LanguageChoiceTest, StoresOnOkAndTellsAboutARestartOnlyOnAChange) {
    const ChoiceCase& c = GetParam();
    ShellFixture fixture;
    auto shell = fixture.makeShell();
    TForm3 dialog(*shell);
    runEnvironmentCommand(dialog, [&] {
        for (int position : c.clicks)
            clickRadio(dialog, position);
        (c.ok ? dialog.okbitbtn : dialog.cancelbitbtn)->click();
    });
    if (c.storedAfter)
        EXPECT_EQ(fixture.dir.read("kalvo.ini"), c.storedAfter);
    else
        EXPECT_FALSE(std::filesystem::exists(fixture.dir / "kalvo.ini"));
    std::vector<std::string> shown;
    for (const auto& message : fixture.messages.shown)
        shown.push_back(cp1250::toUtf8(message));
    EXPECT_EQ(shown, c.messages);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageChoiceTest,
    testing::Values(ChoiceCase{"slovak_ok",
                               {2},
                               true,
                               "[environment]\r\nlanguage=3000\r\n",
                               {"Vykonané zmeny sa prejavia až po najbližšom spustení programu."}},
                    ChoiceCase{"there_and_back_ok", {1, 0}, true, "[environment]\r\nlanguage=1000\r\n", {}},
                    ChoiceCase{"english_cancel", {1}, false, nullptr, {}}),
    [](const testing::TestParamInfo<ChoiceCase>& info) { return info.param.name; });

TEST(LanguageDialog, ClickingALanguageRecaptionsTheDialogAtOnce) {
    ShellFixture fixture;
    auto shell = fixture.makeShell();
    TForm3 dialog(*shell);
    QString okText;
    runEnvironmentCommand(dialog, [&] {
        clickRadio(dialog, 1);
        okText = dialog.okbitbtn->text();
        dialog.cancelbitbtn->click();
    });
    EXPECT_EQ(okText, "&OK");
    EXPECT_EQ(shell->languagebase, 1000); // cancel restores the language of the opening
}

} // namespace
