// The screen as a screen reader meets it: the terminal's text, its caret and what is announced, and the
// screen-reader mode that hands the program's speech over.
#include <QAccessible>
#include <QAction>
#include <QTest>
#include <gtest/gtest.h>

#include "runtime/textids.h"
#include "shell/mainwindow.h"
#include "shell/screenbox.h"
#include "tests/support/fakespeech.h"
#include "tests/support/shellfixture.h"

namespace {

struct TranscriptCase {
    const char* name;
    std::vector<QString> texts;
    QString expected;
};

class TranscriptTest : public testing::TestWithParam<TranscriptCase> {};

TEST_P(TranscriptTest, HoldsALinePerTextWithoutPadding) {
    ScreenTranscript transcript;
    for (const QString& text : GetParam().texts)
        transcript.append(text);
    EXPECT_EQ(transcript.text(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TranscriptTest,
    testing::Values(TranscriptCase{"first_text_without_a_line_break", {"Rozdávám."}, "Rozdávám."},
                    TranscriptCase{"the_break_comes_before_each_next_text", {"a", "b", "c"}, "a\nb\nc"},
                    TranscriptCase{
                        "trailing_padding_dropped", {"Začínáš      ", "  odsazeno  "}, "Začínáš\n  odsazeno"},
                    TranscriptCase{"control_characters_shown_as_blanks", {"a\rb\nc"}, "a b c"},
                    TranscriptCase{"blank_texts_add_nothing", {"a", "   ", "", "\r\n", "b"}, "a\nb"}),
    [](const testing::TestParamInfo<TranscriptCase>& info) { return info.param.name; });

TEST(Transcript, PastItsLimitTheOldestFifthGoesInOneCut) {
    ScreenTranscript transcript(10);
    for (int i = 0; i < 10; ++i)
        transcript.append(QString::number(i));
    const ScreenTranscript::Change change = transcript.append("10");
    EXPECT_EQ(change.removed, 4); // "0\n1\n"
    EXPECT_EQ(change.removedText, "0\n1\n");
    EXPECT_EQ(transcript.text(), "2\n3\n4\n5\n6\n7\n8\n9\n10");
    EXPECT_EQ(change.position, transcript.text().size() - 2);
    EXPECT_EQ(change.inserted, "10");
    EXPECT_EQ(transcript.lineCount(), 9);
}

// Records the accessibility events the screen sends, as the desktop's bridge would receive them.
struct RecordingBridge : AccessibilityBridge {
    struct Event {
        QAccessible::Event type;
        QString text;
        int position;
    };
    std::vector<Event> events;
    // Registered before any window, as the program does at its start.
    RecordingBridge() { installScreenBoxAccessibility(); }
    void update(QAccessibleEvent* event) override {
        Event e{event->type(), {}, -1};
        if (event->type() == QAccessible::TextInserted) {
            auto* inserted = static_cast<QAccessibleTextInsertEvent*>(event);
            e.text = inserted->textInserted();
            e.position = inserted->changePosition();
        } else if (event->type() == QAccessible::TextCaretMoved) {
            e.position = static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition();
        }
        events.push_back(e);
    }
    std::vector<Event> of(QAccessible::Event type) const {
        std::vector<Event> found;
        for (const Event& e : events)
            if (e.type == type) found.push_back(e);
        return found;
    }
};

class ScreenReaderTest : public testing::Test {
protected:
    RecordingBridge accessibility;
    ShellFixture fixture;
    InstantVoice voice;
    std::unique_ptr<Shell> shell = makeShell();
    TForm1 window{*shell};

    std::unique_ptr<Shell> makeShell() {
        fixture.dir.write("kalvo.ini", "[voice]\r\nvoiceallowed=1\r\n");
        return fixture.makeShell();
    }
    void SetUp() override {
        window.screenbox->setBridge(&accessibility);
        for (int i = 0; i < ScreenBox::notices; ++i)
            window.screenbox->notice(i)->installEventFilter(&notices);
        // Notifications are shown for the active window only.
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // The shell's own speaking operations, with a voice that records.
        shell->runtime.setSpeaker(&shell->speech);
        shell->speech.setEngines(&voice, nullptr);
        shell->speech.setEngineready(true);
        shell->speech.setVoiceselected(true);
    }
    // Each showing of the print notice, with its text: a notification the screen reader speaks.
    struct NoticeCounter : QObject {
        std::vector<QString> shown;
        bool eventFilter(QObject* object, QEvent* event) override {
            if (event->type() == QEvent::ShowToParent)
                shown.push_back(static_cast<PrintNotice*>(object)->text());
            return false;
        }
    } notices;
    QAccessibleTextInterface* terminalText() const {
        QAccessibleInterface* terminal = QAccessible::queryAccessibleInterface(window.screenbox);
        return terminal ? terminal->textInterface() : nullptr;
    }
};

// Said at every start, before the game prints anything.
const QString welcome = "Karetní hra Kalvo. Ctrl+S spustí hru, F1 ukáže klávesy, Alt+F4 program ukončí.";

TEST_F(ScreenReaderTest, TheScreenIsANamedTerminalHoldingWhatWasSaidWithTheCaretAfterIt) {
    QAccessibleInterface* terminal = QAccessible::queryAccessibleInterface(window.screenbox);
    ASSERT_NE(terminal, nullptr);
    EXPECT_EQ(terminal->role(), QAccessible::Terminal);
    EXPECT_EQ(terminal->text(QAccessible::Name), "Obrazovka");
    EXPECT_EQ(terminal->childCount(), 0); // the grid inside is for the eyes only
    shell->runtime.printstr(cp1250::fromUtf8("Karetní hra Kalvo 60;"), sepnewline);
    shell->runtime.printstr(cp1250::fromUtf8("Rozdávám."), sepnewline);
    QAccessibleTextInterface* text = terminalText();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(0, text->characterCount()), welcome + "\nKaretní hra Kalvo 60;\nRozdávám.");
    EXPECT_EQ(text->cursorPosition(), text->characterCount());
    int start = 0, end = 0;
    EXPECT_EQ(text->textAtOffset(text->cursorPosition() - 1, QAccessible::LineBoundary, &start, &end),
              "Rozdávám.");
}

TEST_F(ScreenReaderTest, InScreenReaderModePrintsAreAnnouncedAndTheOwnVoiceIsSilent) {
    window.screenreaderitem->trigger();
    ASSERT_TRUE(shell->speech.screenreader());
    QCoreApplication::processEvents();
    voice.texts.clear();
    accessibility.events.clear();
    notices.shown.clear();
    // A quick run of prints goes out as one notification, its lines side by side, and the terminal's caret
    // after it.
    shell->runtime.printstr(cp1250::fromUtf8("Začínáš"), sepnewline);
    shell->runtime.printstr(cp1250::fromUtf8("Tato karta "), sepnewline);
    EXPECT_TRUE(accessibility.events.empty()); // not before the program waits
    EXPECT_TRUE(notices.shown.empty());
    QCoreApplication::processEvents();
    const int length = terminalText()->characterCount();
    EXPECT_EQ(notices.shown, std::vector<QString>{"Začínáš  Tato karta"});
    auto moved = accessibility.of(QAccessible::TextCaretMoved);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].position, length);
    // The next prints after a wait are notifications of their own, the same text again too: digits alone,
    // which a screen reader's rules for insertions would skip after Enter.
    for (const char* print : {"40", "40"}) {
        shell->runtime.printstr(print, sepnewline);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(notices.shown, (std::vector<QString>{"Začínáš  Tato karta", "40", "40"}));
    EXPECT_TRUE(accessibility.of(QAccessible::TextInserted).empty());
    EXPECT_TRUE(voice.texts.empty());
    // While the cards are walked with the arrows the caret stays, as a screen reader would say the blank at
    // its new place for the arrow's; another key moves it again.
    for (const Qt::Key key : {Qt::Key_Right, Qt::Key_S}) {
        accessibility.events.clear();
        QTest::keyClick(window.screenbox, key);
        shell->runtime.printstr("kluk", sepnewline);
        QCoreApplication::processEvents();
        EXPECT_EQ(accessibility.of(QAccessible::TextCaretMoved).size(), key == Qt::Key_Right ? 0u : 1u);
        EXPECT_EQ(notices.shown.back(), "kluk");
    }
    // The grid's rewrites of the whole screen never reach a screen reader as text.
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(window.printmemo);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->textInterface(), nullptr);
}

TEST_F(ScreenReaderTest, SelfVoicingAnnouncesNothingAndSaysHowToHandOver) {
    shell->runtime.printstr("ahoj", sepnewline);
    QCoreApplication::processEvents();
    EXPECT_EQ(voice.texts, std::vector<std::string>{"ahoj"});
    EXPECT_TRUE(accessibility.events.empty());
    EXPECT_TRUE(notices.shown.empty());
    EXPECT_EQ(terminalText()->text(0, -1), welcome + "\nahoj"); // still there to read
    EXPECT_TRUE(window.screenbox->accessibleDescription().contains("Ctrl+R"));
}

TEST_F(ScreenReaderTest, TheModeIsStoredAndSaidByWhoeverSpeaksNext) {
    EXPECT_EQ(window.screenreaderitem->shortcut(), QKeySequence("Ctrl+R"));
    window.screenreaderitem->trigger();
    QCoreApplication::processEvents();
    // The screen reader taking over hears it.
    EXPECT_EQ(notices.shown, std::vector<QString>{"Režim čtečky obrazovky zaškrtnuto"});
    EXPECT_EQ(fixture.dir.read("kalvo.ini"), "[voice]\r\nvoiceallowed=1\r\n[access]\r\nscreenreader=1\r\n");
    EXPECT_TRUE(voice.texts.empty());
    EXPECT_TRUE(terminalText()->text(0, -1).endsWith("Režim čtečky obrazovky zaškrtnuto"));
    EXPECT_TRUE(window.screenbox->accessibleDescription().isEmpty());
    window.screenreaderitem->trigger();
    EXPECT_FALSE(shell->speech.screenreader());
    EXPECT_EQ(voice.texts, std::vector<std::string>{"Režim čtečky obrazovky nezaškrtnuto"});
    EXPECT_EQ(fixture.dir.read("kalvo.ini"), "[voice]\r\nvoiceallowed=1\r\n[access]\r\nscreenreader=0\r\n");
}

TEST(BrailleDisplaySwitch, OnByDefaultTurnedOffAndStoredByItsItem) {
    ShellFixture fixture;
    auto shell = fixture.makeShell();
    TForm1 window(*shell);
    EXPECT_TRUE(window.brailledisplayitem->isChecked());
    EXPECT_TRUE(shell->brailledisplay.enabled());
    window.brailledisplayitem->trigger();
    EXPECT_FALSE(shell->brailledisplay.enabled());
    EXPECT_EQ(fixture.dir.read("kalvo.ini"), "[voice]\r\nvoiceallowed=0\r\n[access]\r\nbrailledisplay=0\r\n");
}

TEST(ScreenReaderModeAtStart, TheStoredModeIsTakenAndChecked) {
    ShellFixture fixture;
    fixture.dir.write("kalvo.ini", "[access]\nscreenreader=1\n");
    auto shell = fixture.makeShell();
    TForm1 window(*shell);
    EXPECT_TRUE(shell->speech.screenreader());
    EXPECT_TRUE(window.screenreaderitem->isChecked());
    EXPECT_TRUE(window.screenbox->announcing());
}

} // namespace
