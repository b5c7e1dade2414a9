#pragma once
// What every window that takes the player's keys does alike: a held key acts as one press, and the
// braille display follows the window that has the focus.
#include <functional>

#include "input/keys.h"

class QEvent;
class QKeyEvent;
class BrailleDisplay;
class BrailleKeyTarget;

// Tells a key's new press from the keyboard's repeats of a key held down.
class HeldKeyFilter {
public:
    // How a key is known: by the keyboard's scan code (a modifier may change the key's meaning between its
    // press and its release), or by the toolkit's key alone (where arrows and other keys are told apart so).
    enum class By { scanCode, toolkitKey };
    explicit HeldKeyFilter(By by = By::scanCode) : by_(by) {}

    // A key press: true for a new press, false for a repeat of a key already held.
    bool isNewPress(const QKeyEvent& event);
    // A key release: true for a real one, false for the release the keyboard's repeat is marked with.
    bool isRelease(const QKeyEvent& event);
    // A key the window did not see go down is held all the same (the key that opened it).
    void hold(int qtKey) { held_.press(0, qtKey); }
    // The focus went elsewhere: keys released there are never reported here.
    void clear() { held_.clear(); }

private:
    unsigned scanCodeOf(const QKeyEvent& event) const;

    By by_;
    HeldKeys held_;
};

// A window's activation shows its line on the braille display; its deactivation hands the display to the
// window that took the focus (which has shown its own line already) or leaves it. Call from event().
void followBrailleFocus(const QEvent& event, BrailleDisplay* display, const BrailleKeyTarget* window,
                        const std::function<void()>& showLine);
