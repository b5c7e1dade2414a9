// Braille chords typed on the main window with real key events, reaching the game's pending key.
#include <QPlainTextEdit>
#include <QTest>
#include <QTextDocument>
#include <gtest/gtest.h>

#include "input/reviewwindow.h"
#include "runtime/keycodes.h"
#include "shell/mainwindow.h"
#include "shell/screenbox.h"
#include "tests/support/shellfixture.h"

namespace {

struct Step {
    QEvent::Type type;
    Qt::Key key;
    const char* text;
    const char* pending; // the pending key after this step, or nullptr when not checked
    bool autoRepeat = false;
};

struct ChordCase {
    const char* name;
    std::vector<Step> steps;
};

class MainWindowChordTest : public testing::TestWithParam<ChordCase> {};

constexpr auto press = QEvent::KeyPress;
constexpr auto release = QEvent::KeyRelease;

TEST_P(MainWindowChordTest, AChordTypesItsCellAtItsFirstRelease) {
    ShellFixture fixture;
    auto shell = fixture.makeShell();
    TForm1 window(*shell);
    shell->braillekeys = true;
    int index = 0;
    for (const Step& step : GetParam().steps) {
        QKeyEvent event(step.type, step.key, Qt::NoModifier,
                        step.type == press ? QString(step.text) : QString(), step.autoRepeat);
        QApplication::sendEvent(window.screenbox, &event);
        if (step.pending) {
            EXPECT_EQ(shell->runtime.keybuffer(), step.pending) << "step " << index;
        }
        ++index;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MainWindowChordTest,
    testing::Values(ChordCase{"two_keys_together_one_character",
                              {{press, Qt::Key_F, "f", ""},
                               {press, Qt::Key_D, "d", ""},
                               {release, Qt::Key_D, "", "b"},
                               {release, Qt::Key_F, "", "b"}}},
                    ChordCase{"one_after_another_two_characters",
                              {{press, Qt::Key_F, "f", ""},
                               {release, Qt::Key_F, "", "a"},
                               {press, Qt::Key_D, "d", nullptr},
                               {release, Qt::Key_D, "", ","}}},
                    ChordCase{"a_held_chord_that_repeats_is_still_one",
                              {{press, Qt::Key_F, "f", nullptr},
                               {press, Qt::Key_D, "d", nullptr},
                               {release, Qt::Key_D, "", nullptr, true},
                               {press, Qt::Key_D, "d", nullptr, true},
                               {release, Qt::Key_D, "", nullptr, true},
                               {press, Qt::Key_D, "d", "", true},
                               {release, Qt::Key_F, "", "b"},
                               {release, Qt::Key_D, "", "b"}}},
                    ChordCase{"space_with_a_dot_key_counts_only_the_dot",
                              {{press, Qt::Key_Space, " ", nullptr},
                               {press, Qt::Key_D, "d", nullptr},
                               {release, Qt::Key_D, "", ","},
                               {release, Qt::Key_Space, "", ","}}},
                    ChordCase{"space_alone_types_a_space",
                              {{press, Qt::Key_Space, " ", nullptr}, {release, Qt::Key_Space, "", " "}}},
                    ChordCase{"the_capital_sign_holds_for_one_letter",
                              {{press, Qt::Key_L, "l", nullptr},
                               {release, Qt::Key_L, "", ""},
                               {press, Qt::Key_F, "f", nullptr},
                               {release, Qt::Key_F, "", "A"},
                               {press, Qt::Key_F, "f", nullptr},
                               {release, Qt::Key_F, "", "a"}}},
                    ChordCase{"the_number_sign_holds_until_a_space",
                              {{press, Qt::Key_S, "s", nullptr},
                               {press, Qt::Key_J, "j", nullptr},
                               {press, Qt::Key_K, "k", nullptr},
                               {press, Qt::Key_L, "l", nullptr},
                               {release, Qt::Key_S, "", ""},
                               {release, Qt::Key_J, "", nullptr},
                               {release, Qt::Key_K, "", nullptr},
                               {release, Qt::Key_L, "", nullptr},
                               {press, Qt::Key_F, "f", nullptr},
                               {release, Qt::Key_F, "", "1"},
                               {press, Qt::Key_F, "f", nullptr},
                               {press, Qt::Key_D, "d", nullptr},
                               {release, Qt::Key_F, "", "2"},
                               {release, Qt::Key_D, "", nullptr}}},
                    ChordCase{"a_key_that_is_no_dot_types_nothing",
                              {{press, Qt::Key_Q, "q", nullptr}, {release, Qt::Key_Q, "", ""}}}),
    [](const testing::TestParamInfo<ChordCase>& info) { return info.param.name; });

TEST(MainWindowReview, UpOpensTheReviewOnlyOnceARunHasStarted) {
    ShellFixture fixture;
    auto shell = fixture.makeShell();
    TForm1 window(*shell);
    struct CountingReview : ScreenReview {
        int opened = 0;
        bool openreview(int) override { return ++opened, true; }
    } review;
    shell->setReview(&review);
    QTest::keyPress(window.screenbox, Qt::Key_Up);
    EXPECT_EQ(review.opened, 0);
    EXPECT_EQ(shell->runtime.keybuffer(), gamekey::text(gamekey::arrow | gamekey::up));
    QTest::keyRelease(window.screenbox, Qt::Key_Up);
    window.Startsubmenu->trigger();
    QTest::keyPress(window.screenbox, Qt::Key_Up);
    EXPECT_EQ(review.opened, 1);
    EXPECT_EQ(shell->runtime.keybuffer(), "");
    QTest::keyRelease(window.screenbox, Qt::Key_Up);
    QTest::keyPress(window.screenbox, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(review.opened, 1);
    EXPECT_EQ(shell->runtime.keybuffer(), gamekey::text(gamekey::arrow | gamekey::up | gamekey::shift));
}

// A display that keeps its listener, so that the test can press its keys as BrlAPI's thread does: each
// key posted to the main thread on its own.
struct PostingDisplay : BrailleDevice {
    BrailleKeyListener* listener = nullptr;
    int width() const override { return 40; }
    void take() override {}
    void release() override {}
    void write(const std::wstring&, int) override {}
    void setListener(BrailleKeyListener* l) override { listener = l; }
    void post(BrailleKey key) {
        QMetaObject::invokeMethod(
            qApp, [this, key] { listener->brailleKey(key); }, Qt::QueuedConnection);
    }
};

// A flood of the display's line keys (a key stuck, a display gone wild) while a game runs: the first opens
// the review; the ones that come while it opens or is open do nothing to it but move its caret, each in
// order; the review is opened once, and one close closes it.
TEST(MainWindowReview, AFloodOfDisplayKeysOpensTheReviewOnceAndMovesInIt) {
    PostingDisplay device;
    ShellFixture fixture;
    useFakeSound(fixture);
    std::filesystem::copy_file(KALVO_SOUNDBANK, fixture.dir / "sounds.dat");
    auto shell = fixture.makeShell();
    TForm1 window(*shell);
    TForm6 review(shell->runtime, shell->speech, *shell);
    shell->setReview(&review);
    review.setBrailleDisplay(&shell->brailledisplay);
    shell->brailledisplay.setDevice(&device);
    shell->programstarted = true;
    for (int row = 0; row < 24; ++row)
        shell->runtime.screenwrite("line " + std::to_string(row + 1), row < 23 ? sepnewline : sepnone);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    struct ShowCounter : QObject {
        int shown = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Show) ++shown;
            return false;
        }
    } counter;
    review.installEventFilter(&counter);
    constexpr int flood = 2000;
    const auto pressMany = [&] {
        for (int i = 0; i < flood; ++i)
            device.post({BrailleKey::Kind::lineDown});
    };
    constexpr int walkUp = 15;
    constexpr int walkDown = 5;
    int lastLine = -1;
    bool closed = false;
    // Once the review has the display: more keys, and behind them the review is read and closed.
    std::function<void()> closeBehind = [&] {
        if (!review.isActiveWindow()) {
            QMetaObject::invokeMethod(qApp, closeBehind, Qt::QueuedConnection);
            return;
        }
        // More of the flood, to the last line; then ups and downs whose every one counts: a lost or reordered
        // key ends on another line.
        pressMany();
        for (int i = 0; i < walkUp; ++i)
            device.post({BrailleKey::Kind::lineUp});
        for (int i = 0; i < walkDown; ++i)
            device.post({BrailleKey::Kind::lineDown});
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                lastLine = review.caretLine();
                review.reject();
                closed = true;
            },
            Qt::QueuedConnection);
    };
    pressMany();
    QMetaObject::invokeMethod(qApp, closeBehind, Qt::QueuedConnection);
    EXPECT_TRUE(QTest::qWaitFor([&] { return closed; }, 60000));
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.shown, 1);
    EXPECT_FALSE(review.isVisible());
    EXPECT_EQ(lastLine, review.virtualscrmemo->document()->blockCount() - 1 - walkUp + walkDown);
    EXPECT_TRUE(fixture.messages.shown.empty()) << fixture.messages.shown.front();
    shell->brailledisplay.setDevice(nullptr);
}

// A display that keeps what it was last given.
struct RecordingDisplay : BrailleDevice {
    std::wstring text;
    int cursor = -1;
    int width() const override { return 40; }
    void take() override {}
    void release() override {}
    void write(const std::wstring& shown, int at) override {
        text = shown;
        cursor = at;
    }
    void setListener(BrailleKeyListener*) override {}
};

struct CursorCase {
    const char* name;
    std::vector<std::pair<const char*, int>> prints; // a text and how it ends (sepnone, sepnewline)
    bool started;
    const wchar_t* shown;
    int cursor; // from 1; 0: none
};

class MainWindowCursorTest : public testing::TestWithParam<CursorCase> {};

// The main window's line on the display, and its cursor where the next print goes: after the text on the
// same line, or a blank cell past it when the next print starts a new line (the line then read from its
// start). The welcome before any print.
TEST_P(MainWindowCursorTest, TheDisplayShowsWhereTheNextPrintGoes) {
    RecordingDisplay device;
    ShellFixture fixture;
    auto shell = fixture.makeShell();
    TForm1 window(*shell);
    shell->brailledisplay.setDevice(&device);
    shell->programstarted = GetParam().started;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    for (const auto& [text, separator] : GetParam().prints)
        shell->runtime.printstr(cp1250::fromUtf8(text), separator);
    EXPECT_EQ(device.text, GetParam().shown);
    EXPECT_EQ(device.cursor, GetParam().cursor);
    shell->brailledisplay.setDevice(nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MainWindowCursorTest,
    testing::Values(
        CursorCase{"a_line_ended", {{"Rozdávám.", sepnewline}}, true, L"Rozdávám.  ", 11},
        CursorCase{"a_line_going_on", {{"Jsi na kraji, ", sepnone}}, true, L"Jsi na kraji,  ", 15},
        CursorCase{"two_lines", {{"Karetní hra Kalvo 60;", sepnewline}, {"9", sepnewline}}, true, L"9  ", 3},
        CursorCase{"a_long_line_read_from_its_start",
                   {{"Chceš ponechat v paměti stav ponoření? Ano nebo ne, a nebo n.", sepnewline}},
                   true,
                   L"Chceš ponechat v paměti stav ponoření? A",
                   0},
        CursorCase{"a_long_line_going_on_panned_to_the_cursor",
                   {{"Chceš ponechat v paměti stav ponoření? Ano nebo ne, a nebo ", sepnone}},
                   true,
                   L"no nebo ne, a nebo  ",
                   20},
        CursorCase{"before_any_print_the_welcome", {}, false, L"Karetní hra Kalvo. Ctrl+S spustí hru, F1", 0},
        CursorCase{"a_cleared_screen_during_a_run", {}, true, L"", 1}),
    [](const testing::TestParamInfo<CursorCase>& info) { return info.param.name; });

} // namespace
