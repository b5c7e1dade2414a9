#pragma once
// The keyboard as the game knows it: Windows virtual-key codes, whatever the toolkit.
#include <set>
#include <string>

#include "runtime/programcommands.h"

namespace vk {
inline constexpr int back = 8, tab = 9, enter = 13, shift = 16, control = 17, alt = 18, escape = 27,
                     space = 32, end = 35, home = 36, left = 37, up = 38, right = 39, down = 40, del = 46,
                     f1 = 112, f2 = 113, f4 = 115, f6 = 117, f7 = 118, f8 = 119;
// Keys that have no code of their own here still count as keys with a character.
inline constexpr int other = 255;
} // namespace vk

// The virtual-key code of a Qt key (Qt::Key); the one table between the toolkit and the game (qtkeys.cpp,
// the one part of the keys that needs Qt).
int virtualKeyOf(int qtKey);

// Which keys are down now, from the key events in the order they are handled.
class KeyStateTracker {
public:
    void press(int virtualKey) { down_.insert(virtualKey); }
    void release(int virtualKey) { down_.erase(virtualKey); }
    bool isDown(int virtualKey) const { return down_.count(virtualKey) > 0; }
    void clear() { down_.clear(); }

private:
    std::set<int> down_;
};

// The physical keys held down now, by the keyboard's scan code (by the toolkit's key where there is no
// scan code). A press of a key already held is the keyboard repeating it, not a new press; the scan code
// stays the same when a modifier changes the key's meaning between its press and its release.
class HeldKeys {
public:
    // True for a new press, false for a repeat of a held key.
    bool press(unsigned scanCode, int qtKey) { return held_.insert(identity(scanCode, qtKey)).second; }
    void release(unsigned scanCode, int qtKey) { held_.erase(identity(scanCode, qtKey)); }
    void clear() { held_.clear(); }

private:
    static long long identity(unsigned scanCode, int qtKey) {
        return scanCode ? static_cast<long long>(scanCode) : (1LL << 32) + qtKey;
    }
    std::set<long long> held_;
};

class Runtime;
class BrailleKeyboard;

// The main window's key-down, key-press and key-up handlers: they fill the game's pending key, silence
// speech, cut tones short, open the screen review and end the program on Alt+F4.
class MainWindowKeys {
public:
    // braille: the chord keyboard, or none: no chords.
    MainWindowKeys(Runtime& runtime, const KeyStateTracker& keys, ProgramCommands& program,
                   BrailleKeyboard* braille);

    void keyDown(int virtualKey, bool shift, bool alt);
    void keyPress(const std::string& character);
    void keyUp(int virtualKey);
    // A chord of a braille display's dot keys: typed as a chord of F D S J K L is, whether or not the
    // keyboard's chords are on.
    void typeChord(const std::string& chord);
    // A key given whole by a button (a tap): its press, its character and its release, as the keyboard's
    // would come, but a letter types itself with the braille keyboard's chords on too (a button is no dot).
    // The caller has the key down in the tracker for the press and up for the release, as for a key.
    void tapDown(int virtualKey, bool shift, const std::string& character);
    void tapUp(int virtualKey);

    std::string typedchar;

private:
    bool braillekeys() const { return braille_ && program_.brailleKeyboardOn() && !tapping_; }
    bool tapping_ = false;

    Runtime& runtime_;
    const KeyStateTracker& keys_;
    ProgramCommands& program_;
    BrailleKeyboard* braille_;
};
