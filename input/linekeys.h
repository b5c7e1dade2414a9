#pragma once
// The input dialog's key rules, apart from the window: what each key says or sounds, braille chords typed
// at the caret, the edges of the line, the keys that open the review or end the program.
#include <string>

#include "input/keys.h"
#include "input/textwalk.h"
#include "runtime/programcommands.h"

class BrailleKeyboard;
class Runtime;
class SpeechOutput;

// The edit line as the keys see it: its text (Windows-1250) and the caret, 0..text.size().
struct EditLine {
    std::string text;
    int caret = 0;
};

class InputLineKeys {
public:
    // speech: none, nothing is said; braille: none, no chords.
    InputLineKeys(Runtime& runtime, SpeechOutput* speech, BrailleKeyboard* braille, ProgramCommands& program);

    // A key went down on the edit line, which holds line. Returns true when the key's character must not
    // reach the line (a chord's key with the braille keyboard on).
    bool keyDown(int virtualKey, bool alt, const std::string& character, const EditLine& line);
    // A key came up. A finished chord types its text into line at the caret.
    void keyUp(int virtualKey, bool ctrl, EditLine& line);
    // A chord of a braille display's dot keys ("136", " "): typed into line at the caret as a chord of the
    // keyboard is, with the same prefixes, whether or not the keyboard's chords are on.
    void typeChord(const std::string& chord, EditLine& line);
    // The dialog has closed: no key is down any more, and the braille table's prefix in force ends (the
    // prefix saved for the next input, savedprefix, stays).
    void clear();
    // The line lost the focus: keys released elsewhere are never reported here, so none is down any more.
    void releaseAll();

    std::string savedprefix;
    // Whether the caret has met an edge of the line once already: the next attempt past it sounds.
    bool editedge() const { return edge_.armed(); }

private:
    bool braille() const;
    void speak(const std::string& text);
    void speakchar(const std::string& text);
    void echo(const std::string& character);
    void readWordAt(const EditLine& line);

    Runtime& runtime_;
    SpeechOutput* speech_;
    BrailleKeyboard* braille_;
    ProgramCommands& program_;
    KeyStateTracker keys_;
    std::string pending_;
    EdgeRule edge_;
};
