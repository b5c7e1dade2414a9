/*
 * Exercises the settings dialogs, the main window's engine switch and the message boxes by opening
 * them for real and acting on them from a zero-delay timer. Each fixture builds a Shell over a
 * ShellFixture. The fixture's folder receives kalvo.ini, and its recorders keep the messages shown
 * and the sounds played. The assertions read these back after the dialog closes. The second group
 * sends speech into an InstantVoice and compares what each dialog says at opening and on each key.
 * It then checks that the same steps say nothing while a screen reader is active.
 */
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "runtime/cp1250.h"
#include "shell/aboutbox.h"
#include "shell/languagedialog.h"
#include "shell/mainwindow.h"
#include "shell/qtplatform.h"
#include "shell/sounddialog.h"
#include "tests/support/fakespeech.h"
#include "tests/support/shellfixture.h"

namespace {

// The expected pairs fix the rounding. -2550 lands on 74, not 75, so the fraction is dropped, and
// volumeFor(74) gives -2600, so a round trip loses 50. As 300 and -20000 show, volumes outside the
// range land on the track's ends, 100 and 0.
TEST(SoundDialog, VolumePositionsFollowTheIntegerDivision) {
    EXPECT_EQ(TForm5::positionFor(-2550), 74);
    EXPECT_EQ(TForm5::positionFor(0), 100);
    EXPECT_EQ(TForm5::positionFor(300), 100);
    EXPECT_EQ(TForm5::positionFor(-10000), 0);
    EXPECT_EQ(TForm5::positionFor(-20000), 0);
    EXPECT_EQ(TForm5::volumeFor(0), -10000);
    EXPECT_EQ(TForm5::volumeFor(74), -2600);
}

class SoundDialogTest : public testing::Test {
protected:
    ShellFixture fixture;
    std::unique_ptr<Shell> shell = fixture.makeShell();
    // Member order matters: the fixture builds shell, and the dialog takes *shell, which must
    // already exist when the dialog is constructed.
    TForm5 dialog{*shell};

    // The timer is queued before the menu command runs, so its callback fires once control is back
    // in an event loop during the command. If act leaves the dialog open, reject closes it so the
    // command returns and the test does not hang.
    void open(std::function<void()> act) {
        QTimer::singleShot(0, &dialog, [this, act] {
            // Exposed, not active, is enough here because the acts call widget methods directly
            // rather than sending keys.
            if (QTest::qWaitForWindowExposed(&dialog)) act();
            if (dialog.isVisible()) dialog.reject();
        });
        dialog.soundssubmenuClick();
    }
};

TEST_F(SoundDialogTest, CancelRestoresTheVolumeAndWritesNothing) {
    shell->runtime.setsndvolume(-2550);
    // -1 tells a callback that never ran apart from any real track position.
    int shown = -1;
    open([&] {
        shown = dialog.sndvoltrackbar->value();
        // Position 20 is volume -8000, the same 100 steps per position that turn 74 into -2600.
        dialog.sndvoltrackbar->setValue(20);
        EXPECT_EQ(shell->runtime.sndvolume(), -8000); // heard at once
        dialog.cancelbitbtn->click();
    });
    EXPECT_EQ(shown, 74);
    // Showing position 74 already stored its volume, which is what Cancel goes back to.
    EXPECT_EQ(shell->runtime.sndvolume(), -2600);
    // Neither the live change nor Cancel writes the settings file.
    EXPECT_FALSE(std::filesystem::exists(fixture.dir / "kalvo.ini"));
}

TEST_F(SoundDialogTest, OkStoresTheSwitches) {
    shell->runtime.setzemlonsounds(false);
    // Starts true so that the check below fails if the callback never ran.
    bool trackbarEnabledAtOpening = true;
    open([&] {
        trackbarEnabledAtOpening = dialog.sndvoltrackbar->isEnabled();
        // The click near the left edge, at half height, lands where the box's indicator is drawn,
        // so it toggles the box as a user would; the toggle must enable the track at once.
        QTest::mouseClick(dialog.zemlonsoundschk, Qt::LeftButton, {},
                          QPoint(6, dialog.zemlonsoundschk->height() / 2));
        EXPECT_TRUE(dialog.sndvoltrackbar->isEnabled());
        // Position 50 is stored below as sndvolume=-5000.
        dialog.sndvoltrackbar->setValue(50);
        dialog.okbitbtn->click();
    });
    EXPECT_FALSE(trackbarEnabledAtOpening);
    EXPECT_TRUE(shell->runtime.zemlonsounds());
    // The whole file is compared, so the section order, the CRLF endings and the voice and
    // keyboard keys written alongside are all pinned.
    EXPECT_EQ(fixture.dir.read("kalvo.ini"), "[voice]\r\nvoiceallowed=0\r\n[sounds]\r\nzemlonsounds="
                                             "1\r\nsndvolume=-5000\r\n[keyboard]\r\nbraillekeys=0\r\n");
}

TEST_F(SoundDialogTest, AllowingTheVoiceWithoutAnEngineShowsTheMessage) {
    open([&] {
        // No engine is given to this fixture, so allowing the voice fails on OK: the flag stays
        // off and exactly one message is shown.
        dialog.voicecheckbox->setChecked(true);
        dialog.okbitbtn->click();
    });
    EXPECT_FALSE(shell->speech.voiceallowed());
    ASSERT_EQ(fixture.messages.shown.size(), 1u);
    // The recorded messages are in cp1250, so they are converted before being compared with the
    // UTF-8 literal.
    EXPECT_EQ(cp1250::toUtf8(fixture.messages.shown[0]),
              "Nelze povolit hlas. Žádné hlasy nejsou k dispozici.");
}

TEST(EngineSwitch, TwoClicksRestoreTheEngineAndWriteTheKeyTwice) {
    ShellFixture fixture;
    useFakeSound(fixture);
    // The sound bank is copied in so the sounds played on switching have a bank to come from and
    // reach the fake sound's record.
    std::filesystem::copy_file(KALVO_SOUNDBANK, fixture.dir / "sounds.dat");
    // "voice" and "Voice" are one section.
    fixture.dir.write("kalvo.ini", "[voice]\nvoiceallowed=1\n");
    auto shell = fixture.makeShell();
    TForm1 window(*shell);
    ASSERT_FALSE(shell->speech.usesapi5());
    // Each trigger flips the engine, saves the key and disables or enables the voice submenu,
    // which stays off while that engine is in use.
    window.usesapi5submenu->trigger();
    EXPECT_TRUE(shell->speech.usesapi5() && shell->speech.engineready());
    EXPECT_FALSE(window.Voicesubmenu->isEnabled());
    // The written file keeps the LF endings and the lower-case section it read, and adds only the
    // new key.
    EXPECT_EQ(fixture.dir.read("kalvo.ini"), "[voice]\nvoiceallowed=1\nSAPI5=1\n");
    window.usesapi5submenu->trigger();
    EXPECT_FALSE(shell->speech.usesapi5() || shell->speech.engineready());
    EXPECT_TRUE(window.Voicesubmenu->isEnabled());
    EXPECT_EQ(fixture.dir.read("kalvo.ini"), "[voice]\nvoiceallowed=1\nSAPI5=0\n");
    // Rising on the first click, falling on the second.
    EXPECT_EQ(fixture.sound->played.size(), 4u);
}

TEST(AboutBox, ShowsTheTitleProductAndVersion) {
    ShellFixture fixture;
    fixture.dir.write("kalvo.ini", "[environment]\nlanguage=3000\n");
    auto shell = fixture.makeShell();
    // The box is checked straight after construction, so the language base must be in place before
    // it is built.
    shell->languagebase = loadlanguage(shell->settings);
    TAboutbox box(*shell);
    EXPECT_EQ(box.windowTitle(), "O programe");
    EXPECT_EQ(box.Version->text(), "verzia 1.7");
    EXPECT_EQ(box.OKButton->text(), "&Ok");
}

} // namespace

namespace {

// Each dialog speaks for itself with the program's voice: what the player hears at its opening and as
// they move through it.
class SelfVoicingTest : public testing::Test {
protected:
    ShellFixture fixture;
    InstantVoice voice;
    std::unique_ptr<Shell> shell = fixture.makeShell();

    void SetUp() override {
        // Only the first engine is set; together with the three flags below, this sends the
        // dialogs' speech to voice, which records each text.
        shell->speech.setEngines(&voice, nullptr);
        shell->speech.setVoiceallowed(true);
        shell->speech.setEngineready(true);
        shell->speech.setVoiceselected(true);
    }
    // Runs the dialog's command; acts once its window is active, and closes it if the act did not.
    void open(QWidget* window, std::function<void()> act, std::function<void()> command) {
        // Waits for an active window rather than an exposed one, because the acts send keys to the
        // focused widget; Escape closes whatever is left open so the command returns.
        QTimer::singleShot(0, window, [window, act] {
            QWidget* dialog = window;
            if (QTest::qWaitForWindowActive(dialog)) act();
            if (dialog->isVisible()) QTest::keyClick(dialog, Qt::Key_Escape);
        });
        command();
    }
    // What was said, in order, from the last clear on.
    std::vector<std::string> heard() {
        // Clearing on each read makes a call return only what was said since the previous call,
        // which keeps the opening apart from the moves.
        auto texts = voice.texts;
        voice.texts.clear();
        return texts;
    }
};

TEST_F(SelfVoicingTest, TheLanguageDialogSaysItsTitleGroupAndChoice) {
    TForm3 dialog(*shell);
    std::vector<std::string> atOpening, afterDown;
    open(
        &dialog,
        [&] {
            atOpening = heard();
            // Down moves the choice in the focused list; only the new choice is spoken, without
            // the title or group again.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            afterDown = heard();
        },
        [&] { dialog.environmentsubmenuClick(); });
    EXPECT_EQ(atOpening, (std::vector<std::string>{"Nastavení prostředí", "jazyk", "Čeština"}));
    EXPECT_EQ(afterDown, std::vector<std::string>{"English"});
}

TEST_F(SelfVoicingTest, TheSoundDialogSaysEachControlWithItsStateAndEachChange) {
    TForm5 dialog(*shell);
    shell->runtime.setzemlonsounds(true);
    std::vector<std::string> atOpening, moving;
    open(
        &dialog,
        [&] {
            atOpening = heard();
            // Tab reaches the Zemlon checkbox, the two Spaces toggle it off and back on, a second
            // Tab reaches the volume track, and Left moves it one step. The track says its name
            // and value on focus but only the new value on a move.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
            moving = heard();
        },
        [&] { dialog.soundssubmenuClick(); });
    EXPECT_EQ(atOpening, (std::vector<std::string>{"Nastavení zvuků", "Povolit hlas zaškrtnuto"}));
    EXPECT_EQ(moving, (std::vector<std::string>{"Zvuky Zemlon zaškrtnuto", "Zvuky Zemlon nezaškrtnuto",
                                                "Zvuky Zemlon zaškrtnuto", "Hlasitost zvuků 100", "99"}));
}

TEST_F(SelfVoicingTest, TheAboutBoxSaysItsTitleAndButton) {
    TAboutbox box(*shell);
    std::vector<std::string> atOpening;
    open(
        &box, [&] { atOpening = heard(); }, [&] { box.exec(); });
    EXPECT_EQ(atOpening, (std::vector<std::string>{"O programu", "Ok"}));
}

TEST_F(SelfVoicingTest, AMessageBoxSaysItsTextThenTheFocusedButton) {
    QtMessageBoxes boxes;
    boxes.speakWith(shell.get());
    std::vector<std::string> message, question;
    auto answerNextBox = [&](std::vector<std::string>& atOpening, Qt::Key key) {
        // The box may not be up yet when the timer fires, so the callback polls for the active
        // modal widget up to 100 times, 10 ms apart, before reading what was said and answering
        // with the key.
        QTimer::singleShot(0, [&, key] {
            QWidget* box = nullptr;
            for (int i = 0; i < 100 && !box; ++i, QTest::qWait(10))
                box = QApplication::activeModalWidget();
            if (box && QTest::qWaitForWindowActive(box)) atOpening = heard();
            if (box) QTest::keyClick(box, key);
        });
    };
    answerNextBox(message, Qt::Key_Escape);
    // The text goes in as cp1250 and is spoken back in UTF-8.
    boxes.showMessage(cp1250::fromUtf8("Nelze nalézt soubor sounds.dat"));
    answerNextBox(question, Qt::Key_Escape);
    // Escape answers a yes/no question with no.
    EXPECT_FALSE(boxes.askYesNo("Quit?"));
    EXPECT_EQ(message, (std::vector<std::string>{"Nelze nalézt soubor sounds.dat", "OK"}));
    // The question whether to leave without saving: Enter leaves, since staying cannot save either.
    EXPECT_EQ(question, (std::vector<std::string>{"Quit?", "Yes"}));
    // Return takes the focused button, which the spoken list above shows is Yes.
    answerNextBox(question, Qt::Key_Return);
    EXPECT_TRUE(boxes.askYesNo("Quit?"));
}

// A screen reader reads the dialogs by itself: in its mode, or running beside the program's own voice.
struct ReaderCase {
    const char* name;
    bool mode;
    bool beside;
};

class ScreenReaderDialogTest : public SelfVoicingTest, public testing::WithParamInterface<ReaderCase> {};

TEST_P(ScreenReaderDialogTest, TheDialogsLeaveTheSpeakingToTheScreenReader) {
    shell->speech.setScreenReaderMode(GetParam().mode);
    shell->speech.setScreenReaderBeside(GetParam().beside);
    TAboutbox box(*shell);
    // The "not opened" marker stays if a window never became active and act never ran, so the
    // empty checks below fail instead of passing on nothing.
    std::vector<std::string> atOpening{"not opened"}, moving{"not opened"};
    open(
        &box, [&] { atOpening = heard(); }, [&] { box.exec(); });
    TForm5 dialog(*shell);
    open(
        &dialog,
        [&] {
            // Tab and Space toggle a checkbox; in the self-voicing test both are spoken, here
            // nothing should be.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            moving = heard();
        },
        [&] { dialog.soundssubmenuClick(); });
    EXPECT_TRUE(atOpening.empty());
    EXPECT_TRUE(moving.empty());
}

// The name generator turns each case's name into the test's suffix.
INSTANTIATE_TEST_SUITE_P(Readers, ScreenReaderDialogTest,
                         testing::Values(ReaderCase{"its_mode", true, false},
                                         ReaderCase{"beside_the_own_voice", false, true}),
                         [](const testing::TestParamInfo<ReaderCase>& info) { return info.param.name; });

} // namespace
