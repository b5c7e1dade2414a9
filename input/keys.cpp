#include "input/keys.h"

#include <Qt>
#include <map>

#include "input/braille.h"
#include "runtime/keycodes.h"
#include "runtime/zemcommands.h"

int virtualKeyOf(int qtKey) {
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return qtKey;
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return vk::f1 + (qtKey - Qt::Key_F1);
    static const std::map<int, int> table = {
        {Qt::Key_Backspace, vk::back},
        {Qt::Key_Tab, vk::tab},
        {Qt::Key_Backtab, vk::tab},
        {Qt::Key_Return, vk::enter},
        {Qt::Key_Enter, vk::enter},
        {Qt::Key_Shift, vk::shift},
        {Qt::Key_Control, vk::control},
        {Qt::Key_Alt, vk::alt},
        {Qt::Key_AltGr, vk::alt},
        {Qt::Key_Pause, 19},
        {Qt::Key_CapsLock, 20},
        {Qt::Key_Escape, vk::escape},
        {Qt::Key_Space, vk::space},
        {Qt::Key_PageUp, 33},
        {Qt::Key_PageDown, 34},
        {Qt::Key_End, vk::end},
        {Qt::Key_Home, vk::home},
        {Qt::Key_Left, vk::left},
        {Qt::Key_Up, vk::up},
        {Qt::Key_Right, vk::right},
        {Qt::Key_Down, vk::down},
        {Qt::Key_Insert, 45},
        {Qt::Key_Delete, vk::del},
        {Qt::Key_Meta, 91},
        {Qt::Key_Menu, 93},
        {Qt::Key_NumLock, 144},
        {Qt::Key_ScrollLock, 145},
        {Qt::Key_Semicolon, 186},
        {Qt::Key_Equal, 187},
        {Qt::Key_Plus, 187},
        {Qt::Key_Comma, 188},
        {Qt::Key_Minus, 189},
        {Qt::Key_Period, 190},
        {Qt::Key_Slash, 191},
        {Qt::Key_QuoteLeft, 192},
        {Qt::Key_BracketLeft, 219},
        {Qt::Key_Backslash, 220},
        {Qt::Key_BracketRight, 221},
        {Qt::Key_Apostrophe, 222},
    };
    const auto found = table.find(qtKey);
    return found != table.end() ? found->second : vk::other;
}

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

void MainWindowKeys::keyUp(int virtualKey) {
    // A chord types at its first release; the releases of its other keys find no chord and type nothing.
    if (braillekeys()) {
        typedchar = braille_->translatechord(braille_->chord);
        braille_->chord.clear();
    }
    if (virtualKey >= 32) runtime_.setkeybuffer(typedchar);
    typedchar.clear();
}
