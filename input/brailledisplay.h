#pragma once
// A braille display beside the keyboard: the line of the window that has the focus, panned to its caret,
// and the display's keys (panning, line up and down, routing, its dot keys) working as the windows' own
// keys do. The device itself (BrlAPI) is an edge; this is the logic the tests drive.
#include <string>

struct BrailleKey {
    enum class Kind { panLeft, panRight, lineUp, lineDown, route, dots };
    Kind kind;
    int value = 0; // route: the cell, from 0; dots: dots 1 to 8 as bits 0 to 7, none for the space bar
};

// The chord text of a dot pattern, as the braille keyboard's chords are written: "136"; no dot: " ".
std::string chordOf(int dots);

class BrailleKeyListener {
public:
    virtual ~BrailleKeyListener() = default;
    virtual void brailleKey(const BrailleKey& key) = 0;
};

// The display as the program drives it.
class BrailleDevice {
public:
    virtual ~BrailleDevice() = default;
    // The cells of the display's text line; 0 while none is known (not connected yet, or gone).
    virtual int width() const = 0;
    // Takes the display from the screen reader or the console, and gives it back.
    virtual void take() = 0;
    virtual void release() = 0;
    // Shows the text (at most width() characters), the cursor under cell `cursor` (from 1; 0: none).
    virtual void write(const std::wstring& text, int cursor) = 0;
    // Who hears the display's keys, on the main thread; none: nobody.
    virtual void setListener(BrailleKeyListener* listener) = 0;
};

// What the display's keys do in the window whose line it shows.
class BrailleKeyTarget {
public:
    virtual ~BrailleKeyTarget() = default;
    virtual void lineUp() = 0;
    virtual void lineDown() = 0;
    // A routing key above the character at this position of the line (from 0).
    virtual void route(int position) = 0;
    // The display's dot keys: a chord as the braille keyboard writes it ("136", " " for the space bar).
    virtual void typeChord(const std::string& chord) = 0;
};

class BrailleDisplay : private BrailleKeyListener {
public:
    explicit BrailleDisplay(BrailleDevice* device = nullptr);
    ~BrailleDisplay() override;
    void setDevice(BrailleDevice* device);

    // The settings switch: off, the display is given back and nothing is shown.
    void setEnabled(bool on);
    bool enabled() const { return enabled_; }
    // Whether one of the program's windows has the focus: only then is the display taken.
    void setFocused(bool ours);

    // The line of the window that has the focus (Windows-1250) and its caret (from 0; -1: none); the
    // window's keys go to target. The display pans to the caret, or with fromStart shows the line's start
    // (a print to be read from its beginning; panning reaches the caret). No target: the focus has gone to
    // a window that shows no line.
    void show(const std::string& line, int caret, BrailleKeyTarget* target, bool fromStart = false);
    // The window lost the focus: when it is still the one shown (no other window of the program took the
    // focus meanwhile) the display is left to the player's screen reader, and its keys to nobody.
    void leave(const BrailleKeyTarget* target);
    // The device's width may have become known: shows the line again.
    void refresh();

    // Panning: true when the display moved.
    bool pan(int direction);
    int offset() const { return offset_; }
    // What was written last, and its cursor.
    const std::wstring& written() const { return written_; }
    int writtenCursor() const { return writtenCursor_; }

private:
    void brailleKey(const BrailleKey& key) override;
    // A window of the program that shows a line has the focus: one without (a settings dialog, a message)
    // leaves the display to the player's screen reader, and the display's keys to nobody.
    bool active() const { return device_ && enabled_ && focused_ && target_; }
    void panToCaret();
    void write();

    BrailleDevice* device_ = nullptr;
    BrailleKeyTarget* target_ = nullptr;
    bool enabled_ = true;
    bool focused_ = false;
    bool taken_ = false;
    std::wstring line_;
    int caret_ = -1;
    bool fromStart_ = false;
    int offset_ = 0;
    std::wstring written_;
    int writtenCursor_ = 0;
};
