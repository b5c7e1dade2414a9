#include "input/keys.h"

#include "input/braille.h"
#include "runtime/keycodes.h"
#include "runtime/zemcommands.h"

MainWindowKeys::MainWindowKeys(Runtime& runtime, const KeyStateTracker& keys, ProgramCommands& program,
                               BrailleKeyboard* braille)
    : runtime_(runtime), keys_(keys), program_(program), braille_(braille) {}

void MainWindowKeys::keyDown(int virtualKey, bool shift, bool alt) {
    if (braillekeys()) braille_->chord.clear();
    program_.stopspeech();
    // Any key cuts a sounding chord short: the player may not want to wait for it.
    runtime_.endnotes();

    switch (virtualKey) {
    case vk::back:
    case vk::f6:
        runtime_.setkeybuffer(gamekey::text(shift ? gamekey::shiftbackspace : gamekey::backspace));
        break;
    case vk::enter:
    case vk::f8:
        runtime_.setkeybuffer(gamekey::text(gamekey::enter));
        break;
    case vk::shift:
    case vk::control:
    case vk::alt:
        runtime_.setkeybuffer({});
        break;
    case vk::escape:
        runtime_.setkeybuffer(gamekey::text(gamekey::escape));
        break;
    case vk::f7:
        runtime_.setkeybuffer(gamekey::text(gamekey::f7));
        break;
    case vk::left:
    case vk::up:
    case vk::right:
    case vk::down: {
        // Arrows held together give one combined code.
        int code = gamekey::arrow;
        if (keys_.isDown(vk::up)) code |= gamekey::up;
        if (keys_.isDown(vk::down)) code |= gamekey::down;
        if (keys_.isDown(vk::left)) code |= gamekey::left;
        if (keys_.isDown(vk::right)) code |= gamekey::right;
        const bool space = keys_.isDown(vk::space);
        const bool upOrDownAlone =
            code == (gamekey::arrow | gamekey::up) || code == (gamekey::arrow | gamekey::down);
        // Up or Down alone opens the review once a program has run, and the key goes no further.
        const bool reviewed = upOrDownAlone && !shift && !space && program_.hasProgramStarted() &&
                              program_.openreview(virtualKey);
        if (shift) code |= gamekey::shift;
        if (space) code |= gamekey::space;
        runtime_.setkeybuffer(reviewed ? std::string() : gamekey::text(code));
        break;
    }
    case vk::f4:
        if (alt) program_.exitProgram();
        break;
    default:
        break;
    }
}

void MainWindowKeys::keyPress(const std::string& character) {
    typedchar = character;
    if (braillekeys()) {
        braille_->chord.clear();
        braille_->readchord(keys_);
    }
}

void MainWindowKeys::typeChord(const std::string& chord) {
    program_.stopspeech();
    runtime_.endnotes();
    if (!braille_) return;
    const std::string typed = braille_->translatechord(chord);
    if (!typed.empty()) runtime_.setkeybuffer(typed);
}

namespace {
// Set for a tap's handling, and cleared however it ends: a tap that failed leaves the keyboard's chords on.
class Tapping {
public:
    explicit Tapping(bool& flag) : flag_(flag) { flag_ = true; }
    ~Tapping() { flag_ = false; }
    Tapping(const Tapping&) = delete;
    Tapping& operator=(const Tapping&) = delete;

private:
    bool& flag_;
};
} // namespace

void MainWindowKeys::tapDown(int virtualKey, bool shift, const std::string& character) {
    const Tapping tapping(tapping_);
    keyDown(virtualKey, shift, false);
    if (!character.empty()) keyPress(character);
}

void MainWindowKeys::tapUp(int virtualKey) {
    const Tapping tapping(tapping_);
    keyUp(virtualKey);
}

void MainWindowKeys::keyUp(int virtualKey) {
    // A chord types at its first release; the releases of its other keys find no chord and type nothing.
    if (braillekeys()) {
        typedchar = braille_->translatechord(braille_->chord);
        braille_->chord.clear();
    }
    // A release that types nothing (an arrow's, a chord's other keys') leaves a key the game has yet to read:
    // a quick tap, its press and release handled together, would lose it.
    if (virtualKey >= 32 && !typedchar.empty()) runtime_.setkeybuffer(typedchar);
    typedchar.clear();
}
