#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "qt/eventloop.h"
#include "runtime/settingsfile.h"
#include "runtime/zemcommands.h"
#include "shell/voicedialog.h"
#include "speech/speaking.h"
#include "speech/voices.h"
#include "speech/voicesettings.h"
#include "tests/support/fakecommands.h"
#include "tests/support/fakes.h"
#include "tests/support/fakespeech.h"
#include "tests/support/tempdir.h"

namespace {

// Czech captions, as the dialog has them in a Czech program.
struct CzechTexts : Texts {
    std::string text(int index) const override {
        static const std::map<int, std::string> texts = {
            {11, "Nastavení hlasu"}, {12, "&Hlasy"},       {13, "&Výška"},
            {14, "&Rychlost"},       {15, "Hla&sitost"},   {16, "Zvolit hl&as"},
            {17, "Za&vřít"},         {19, "Hlas vybrán."}, {43, "Nelze nalézt hlas uvedený v ini souboru:"}};
        const auto found = texts.find(index);
        return found == texts.end() ? std::string() : cp1250::fromUtf8(found->second);
    }
};

class VoiceDialogTest : public testing::Test {
protected:
    TempDir dir;
    CzechTexts texts;
    QtEventPump pump;
    ThrowingTerminator terminator;
    RecordingCommands program;
    Runtime runtime{{.pump = &pump, .texts = &texts, .terminator = &terminator}};
    InstantVoice engine;
    SpeechOutput speech{runtime, &engine, nullptr};
    VoiceSelection voices{speech, &engine};
    SettingsFile settings{dir / "kalvo.ini"};
    std::unique_ptr<TForm4> dialog;

    // The dialog as a program has it after a Start: the stored voice made current.
    void create(const std::string& ini = "") {
        if (!ini.empty()) dir.write("kalvo.ini", ini);
        dialog = std::make_unique<TForm4>(runtime, speech, voices, settings, program);
        loadvoicesettings(settings, voices, runtime);
    }
    // Opens the dialog from the menu and acts on it once it is active.
    void open(std::function<void()> act) {
        QTimer::singleShot(0, dialog.get(), [this, act] {
            if (QTest::qWaitForWindowActive(dialog.get())) act();
            if (dialog->isVisible()) dialog->reject();
        });
        dialog->VoicesubmenuClick();
    }
};

TEST_F(VoiceDialogTest, AHiddenDialogLeavesItsListAloneUntilItIsShown) {
    // A list view announces a new current row as the focus even while hidden: a screen reader would
    // follow it into a window nobody sees.
    create("[voice]\nvoiceallowed=1\nperson=Zuzana\n");
    EXPECT_EQ(dialog->voicelist->count(), 0);
    int rows = -1;
    QString current;
    open([&] {
        rows = dialog->voicelist->count();
        current = dialog->voicelist->currentItem() ? dialog->voicelist->currentItem()->text() : QString();
    });
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(current, "Zuzana");
    EXPECT_EQ(dialog->voicelist->accessibleName(), "Hlasy");
}

// Listing reads every voice file of the engine: the dialog, made at start-up, lists the voices when it is
// first opened, and only then.
TEST_F(VoiceDialogTest, ListsTheVoicesWhenFirstOpenedNotWhenMade) {
    dir.write("kalvo.ini", "[voice]\nvoiceallowed=1\n");
    dialog = std::make_unique<TForm4>(runtime, speech, voices, settings, program);
    EXPECT_EQ(engine.listings, 0);
    open([] {});
    EXPECT_EQ(engine.listings, 1);
    open([] {});
    EXPECT_EQ(engine.listings, 1);
}

TEST_F(VoiceDialogTest, AnnouncesItselfOnceThenEachControlByEar) {
    create("[voice]\nvoiceallowed=1\nperson=Jakub\npitch=40\nspeed=200\nvolume=255\n");
    std::vector<std::string> atOpening;
    open([&] {
        atOpening = engine.texts;
        engine.texts.clear();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    });
    EXPECT_EQ(atOpening, (std::vector<std::string>{"Nastavení hlasu", "&Hlasy Jakub"}));
    ASSERT_GE(engine.texts.size(), 2u);
    EXPECT_EQ(engine.texts[0], "&Výška 40");
    EXPECT_EQ(engine.texts[1], "&Rychlost 200");
    EXPECT_EQ(engine.texts.back(), "kalvo"); // closed otherwise: the main window's title
}

TEST_F(VoiceDialogTest, MovingATrackBarInjectsItsTagAndSaysThePosition) {
    create("[Voice]\nperson=Jakub\nvolume=255\n");
    open([&] {
        engine.texts.clear();
        engine.tags.clear();
        dialog->volumetb->setValue(200);
    });
    EXPECT_EQ(engine.tags, std::vector<std::string>{"\\Vol=51200\\"});
    EXPECT_EQ(engine.texts.at(0), "200");
}

TEST_F(VoiceDialogTest, CancelSavesNothingAndTheNextOpeningRestoresTheStoredPosition) {
    create("[Voice]\nperson=Jakub\npitch=30\n");
    open([&] { dialog->pitchtb->setValue(90); });
    EXPECT_EQ(settings.readInteger("Voice", "pitch", -1), 30);
    int positionAtOpening = -1;
    const size_t tagsBefore = engine.tags.size();
    open([&] { positionAtOpening = dialog->pitchtb->value(); });
    EXPECT_EQ(positionAtOpening, 30);
    const std::vector<std::string> reopened(engine.tags.begin() + tagsBefore, engine.tags.end());
    EXPECT_NE(std::find(reopened.begin(), reopened.end(), "\\Pit=30\\"), reopened.end());
}

TEST_F(VoiceDialogTest, OkSavesAndSpeaksThroughTheNewVoice) {
    create("[Voice]\nperson=Jakub\n");
    open([&] {
        dialog->voicelist->setCurrentRow(2);
        dialog->speedtb->setValue(300);
        dialog->vyberhlasbitbtn->click();
    });
    EXPECT_EQ(settings.readString("Voice", "person"), "Zuzana");
    EXPECT_EQ(settings.readInteger("Voice", "speed", 0), 300);
    EXPECT_EQ(engine.selectedPosition, 2u);
    EXPECT_EQ(engine.texts.back(), "Hlas vybrán.");
}

struct LoadCase {
    const char* name;
    const char* ini;
    const char* voice; // nullptr: the stored voice is not installed
    int pitch, speed, volume;
};

class LoadVoiceSettingsTest : public VoiceDialogTest, public testing::WithParamInterface<LoadCase> {};

TEST_P(LoadVoiceSettingsTest, ReadsTheStoredVoiceAndPositions) {
    if (!GetParam().voice) {
        try {
            create(GetParam().ini);
            FAIL() << "the program went on";
        } catch (const ProcessEnded& ended) {
            EXPECT_EQ(cp1250::toUtf8(ended.message), "Nelze nalézt hlas uvedený v ini souboru: Karel");
        }
        return;
    }
    create(GetParam().ini);
    EXPECT_EQ(cp1250::toUtf8(voices.voicelist.at(voices.selected)), GetParam().voice);
    EXPECT_EQ(dialog->pitchtb->value(), GetParam().pitch);
    EXPECT_EQ(dialog->speedtb->value(), GetParam().speed);
    EXPECT_EQ(dialog->volumetb->value(), GetParam().volume);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoadVoiceSettingsTest,
    testing::Values(
        LoadCase{"name_in_other_case", "[Voice]\nperson=JAKUB\npitch=20\nspeed=100\nvolume=128\n", "Jakub",
                 20, 100, 128},
        LoadCase{"volume_not_a_number_reads_255", "[Voice]\nperson=anna\nvolume=abc\n", "Anna", 0, 80, 255},
        LoadCase{"empty_pitch_reads_0", "[Voice]\nperson=Anna\npitch=\nspeed=90\n", "Anna", 0, 90, 255},
        LoadCase{"values_outside_move_to_the_ends", "[Voice]\nperson=Anna\npitch=500\nspeed=5\nvolume=-3\n",
                 "Anna", 100, 80, 0},
        LoadCase{"a_voice_no_longer_installed", "[Voice]\nperson=Karel\n", nullptr, 0, 0, 0}),
    [](const testing::TestParamInfo<LoadCase>& info) { return info.param.name; });

TEST_F(VoiceDialogTest, TheFirstOpeningWithoutAVoiceStoresTheCurrentOne) {
    create("[voice]\nvoiceallowed=1\n");
    open([] {});
    EXPECT_EQ(settings.readString("Voice", "person"), "Jakub");
    EXPECT_EQ(settings.readInteger("Voice", "speed", 0), 175);
    EXPECT_EQ(settings.readInteger("Voice", "volume", 0), 255);
}

TEST_F(VoiceDialogTest, OpenedAndCancelledBeforeAnyGameItKeepsTheStoredVoice) {
    const std::string stored = "[voice]\nvoiceallowed=1\nperson=Zuzana\npitch=80\nspeed=300\nvolume=128\n";
    dir.write("kalvo.ini", stored);
    dialog = std::make_unique<TForm4>(runtime, speech, voices, settings, program);
    ASSERT_FALSE(speech.engineready());
    open([] {});
    EXPECT_EQ(dir.read("kalvo.ini"), stored);
    EXPECT_EQ(engine.selectedPosition, 2u);
    EXPECT_EQ(dialog->speedtb->value(), 300);
}

TEST_F(VoiceDialogTest, AVoiceNotAllowedShowsTheMessageAndNoDialog) {
    create("[voice]\nvoiceallowed=0\n");
    dialog->VoicesubmenuClick();
    EXPECT_EQ(program.reports.size(), 1u);
    EXPECT_FALSE(dialog->isVisible());
}

} // namespace
