// What a braille display shows and what its keys do, on a recording device.
#include <gtest/gtest.h>

#include "input/brailledisplay.h"
#include "runtime/cp1250.h"

namespace {

// A fake device that records takes and releases, keeps only the last write, and holds the listener
// the display registers, so that press() can act like a hardware key. A width of 0 is used to mean
// the size is not yet known.
struct RecordingDevice : BrailleDevice {
    int cells = 10;
    bool taken = false;
    int takes = 0;
    std::wstring text;
    // -1 means nothing has been written yet. Otherwise it holds the cursor position the display
    // sent.
    int cursor = -1;
    BrailleKeyListener* listener = nullptr;
    int width() const override { return cells; }
    void take() override {
        taken = true;
        ++takes;
    }
    void release() override { taken = false; }
    void write(const std::wstring& written, int at) override {
        text = written;
        cursor = at;
    }
    void setListener(BrailleKeyListener* l) override { listener = l; }
    // This needs the display to have called setListener first; with a null listener the call would
    // dereference a null pointer.
    void press(BrailleKey::Kind kind, int value = 0) { listener->brailleKey({kind, value}); }
};

// Each action is logged as a string, so one vector comparison checks both which actions happened
// and their order.
struct RecordingTarget : BrailleKeyTarget {
    std::vector<std::string> done;
    void lineUp() override { done.push_back("up"); }
    void lineDown() override { done.push_back("down"); }
    void route(int position) override { done.push_back("route " + std::to_string(position)); }
    void typeChord(const std::string& chord) override { done.push_back("chord " + chord); }
};

class BrailleDisplayTest : public testing::Test {
protected:
    RecordingDevice device;
    RecordingTarget target;
    // The display is declared after the device, so it is built after the device and destroyed
    // before it.
    BrailleDisplay display{&device};
    // The display starts focused, so the first show can take the device. The focus tests turn it
    // off themselves.
    void SetUp() override { display.setFocused(true); }
    // Lines are converted from UTF-8 to cp1250 first; the device then receives wide text.
    void show(const std::string& utf8, int caret) { display.show(cp1250::fromUtf8(utf8), caret, &target); }
};

struct ShowCase {
    const char* name;
    const char* line;
    int caret;
    const wchar_t* text;
    int cursor;
};

class ShowTest : public BrailleDisplayTest, public testing::WithParamInterface<ShowCase> {};

TEST_P(ShowTest, ShowsTheCaretsPartOfTheLineWithTheCursorUnderIt) {
    show(GetParam().line, GetParam().caret);
    EXPECT_EQ(device.text, GetParam().text);
    EXPECT_EQ(device.cursor, GetParam().cursor);
}

// Windows are 10 cells wide and start at the caret rounded down to a multiple of 10. The cursor
// counts from 1 within the window and is 0 when there is no caret. For example, caret 12 gives
// offset 10, the text "a Kalvo 60" and cursor 12 - 10 + 1 = 3. Trailing spaces are dropped except
// those up to the caret: "ahoj" plus eight spaces with caret 6 keeps "ahoj" plus three spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShowTest,
    testing::Values(ShowCase{"short_line_cursor_after_it", "Začínáš", 7, L"Začínáš", 8},
                    ShowCase{"no_caret_no_cursor", "Rozdávám.", -1, L"Rozdávám.", 0},
                    ShowCase{"caret_past_the_first_window_pans_to_it", "Karetní hra Kalvo 60;", 12,
                             L"a Kalvo 60", 3},
                    ShowCase{"caret_on_a_window_boundary_starts_it", "0123456789abcdef", 10, L"abcdef", 1},
                    ShowCase{"screen_padding_is_no_text", "ahoj                    ", -1, L"ahoj", 0},
                    ShowCase{"padding_up_to_the_caret_stays", "ahoj        ", 6, L"ahoj   ", 7},
                    ShowCase{"empty_line", "", 0, L"", 1}),
    [](const testing::TestParamInfo<ShowCase>& info) { return info.param.name; });

// The line is 31 characters long, so the windows start at 0, 10, 20 and 30. Panning past either
// end leaves the window where it is.
TEST_F(BrailleDisplayTest, PanningKeysMoveAWholeDisplayWithinTheLine) {
    show("Karetní hra Kalvo 60; Rozdávám.", 0);
    device.press(BrailleKey::Kind::panLeft);
    EXPECT_EQ(device.text, L"Karetní hr"); // at the start already
    device.press(BrailleKey::Kind::panRight);
    EXPECT_EQ(device.text, L"a Kalvo 60");
    EXPECT_EQ(device.cursor, 0); // the caret is not in this part
    device.press(BrailleKey::Kind::panRight);
    device.press(BrailleKey::Kind::panRight);
    EXPECT_EQ(device.text, L".");
    device.press(BrailleKey::Kind::panRight);
    EXPECT_EQ(device.text, L"."); // at the end already
    EXPECT_EQ(display.offset(), 30);
}

// pan returns false when the window cannot move and true when it does. The caret at 10 sits alone
// in the empty window at offset 10, with cursor 1.
TEST_F(BrailleDisplayTest, ACaretAfterAFullDisplaysLineStaysReachable) {
    show("0123456789", 10); // typed to the display's width: the caret stands on a display of its own
    EXPECT_EQ(device.text, L"");
    EXPECT_EQ(device.cursor, 1);
    EXPECT_FALSE(display.pan(1));
    EXPECT_TRUE(display.pan(-1));
    EXPECT_EQ(device.text, L"0123456789");
    EXPECT_TRUE(display.pan(1));
    EXPECT_EQ(device.cursor, 1);
}

// After panRight the offset is 10, so routing cell 2 becomes position 12. Dot bits 0x20 give chord
// "6", and zero bits give a space chord.
TEST_F(BrailleDisplayTest, KeysGoToTheWindowShownWithRoutingCountedFromThePannedCell) {
    show("0123456789abcdef", 0);
    device.press(BrailleKey::Kind::panRight);
    device.press(BrailleKey::Kind::route, 2);
    device.press(BrailleKey::Kind::lineUp);
    device.press(BrailleKey::Kind::lineDown);
    device.press(BrailleKey::Kind::dots, 0x20);
    device.press(BrailleKey::Kind::dots, 0);
    EXPECT_EQ(target.done, (std::vector<std::string>{"route 12", "up", "down", "chord 6", "chord  "}));
}

// leave releases the device only for the target last shown, so another window's late leave changes
// nothing. Once disabled, later shows are neither taken nor written.
TEST_F(BrailleDisplayTest, TheDisplayIsTakenOnlyWhileTheProgramHasTheFocusAndItIsOn) {
    show("ahoj", 4);
    EXPECT_TRUE(device.taken);
    display.setFocused(false);
    EXPECT_FALSE(device.taken);
    device.press(BrailleKey::Kind::lineUp); // a key that comes late does nothing
    EXPECT_TRUE(target.done.empty());
    display.setFocused(true);
    EXPECT_TRUE(device.taken);
    EXPECT_EQ(device.text, L"ahoj");
    // A window that shows no line (a settings dialog) has the focus: the display and its keys are left.
    // Another window's late news of losing the focus changes nothing.
    RecordingTarget other;
    display.leave(&other);
    EXPECT_TRUE(device.taken);
    display.leave(&target);
    EXPECT_FALSE(device.taken);
    device.press(BrailleKey::Kind::lineUp);
    EXPECT_TRUE(target.done.empty());
    show("ahoj", 4);
    EXPECT_TRUE(device.taken);
    display.setEnabled(false);
    EXPECT_FALSE(device.taken);
    show("jiný řádek", 0);
    EXPECT_FALSE(device.taken);
    EXPECT_EQ(device.text, L"ahoj");
}

// With width 0 the display neither takes the device nor writes to it. refresh, once the width is
// known, takes the device and writes the stored line.
TEST_F(BrailleDisplayTest, NothingIsTakenBeforeTheDisplaysSizeIsKnownThenTheLineComes) {
    device.cells = 0; // connecting
    display.setFocused(false);
    display.setFocused(true);
    show("Rozdávám.", -1);
    EXPECT_FALSE(device.taken);
    device.cells = 40;
    display.refresh();
    EXPECT_TRUE(device.taken);
    EXPECT_EQ(device.text, L"Rozdávám.");
}

// Bit n stands for dot n+1, listed in ascending order. For example, 0x25 has bits 0, 2 and 5,
// which gives "136", and no bits gives a space.
TEST(ChordOf, DotsAsTheBrailleKeyboardWritesThem) {
    EXPECT_EQ(chordOf(0x01), "1");
    EXPECT_EQ(chordOf(0x3C), "3456");
    EXPECT_EQ(chordOf(0x25), "136");
    EXPECT_EQ(chordOf(0xC0), "78");
    EXPECT_EQ(chordOf(0), " ");
}

} // namespace
