#include "input/linekeys.h"

#include "input/braille.h"
#include "runtime/textids.h"
#include "runtime/zemcommands.h"
#include "speech/speaking.h"

InputLineKeys::InputLineKeys(Runtime& runtime, SpeechOutput* speech, BrailleKeyboard* braille,
                             ProgramCommands& program)
    : runtime_(runtime), speech_(speech), braille_(braille), program_(program) {}

bool InputLineKeys::braille() const {
    return braille_ && program_.brailleKeyboardOn();
}

void InputLineKeys::speak(const std::string& text) {
    if (speech_) speech_->speak(text);
}

void InputLineKeys::speakchar(const std::string& text) {
    if (speech_) speech_->speakchar(text);
}

// What a screen reader beside the own voice says by itself of an edited line: the character typed, erased
// or come to, the word come to. The line read whole on Alt+Up and a chord's letter are the program's own.
void InputLineKeys::echo(const std::string& character) {
    if (!speech_ || !speech_->screenReaderBeside()) speakchar(character);
}

void InputLineKeys::clear() {
    if (braille_) braille_->pendingprefix.clear();
    releaseAll();
}

void InputLineKeys::releaseAll() {
    keys_.clear();
    if (braille_) braille_->chord.clear();
}

void InputLineKeys::readWordAt(const EditLine& line) {
    const std::string word = wordAt(line.text, static_cast<size_t>(line.caret));
    if (!word.empty() && (!speech_ || !speech_->screenReaderBeside())) speak(word);
}

bool InputLineKeys::keyDown(int virtualKey, bool alt, const std::string& character, const EditLine& line) {
    keys_.press(virtualKey);
    if (speech_) speech_->stopspeech();
    const int length = static_cast<int>(line.text.size());
    if (virtualKey == vk::back) {
        runtime_.playclick(2);
        if (line.caret > 0)
            echo(std::string(1, line.text[line.caret - 1]));
        else
            runtime_.playbeep();
    } else if (virtualKey == vk::del) {
        runtime_.playclick(2);
        if (line.caret < length)
            echo(std::string(1, line.text[line.caret]));
        else
            runtime_.playbeep();
    } else if (virtualKey == vk::up && alt) {
        speak(line.text.empty() ? runtime_.text(txt::emptyline) : line.text);
    } else if (!braille()) {
        echo(character);
    }
    if ((virtualKey == vk::up || virtualKey == vk::down) && !alt) program_.openreview(virtualKey);
    if (virtualKey == vk::f4 && alt) program_.exitProgram();

    // With the braille keyboard on, a chord's keys type nothing themselves: the chord types at release.
    if (!braille() || character.empty()) return false;
    pending_.clear();
    braille_->chord.clear();
    // Only a key that types a printable character is a chord's key; Delete's character (127) and the
    // control characters of other keys go on to the line.
    const auto first = static_cast<unsigned char>(character[0]);
    const bool swallow = first >= 32 && first != 127;
    braille_->readchord(keys_);
    braille_->pendingprefix = savedprefix;
    pending_ = braille_->translatechord(braille_->chord);
    if (!pending_.empty()) speakchar(pending_.substr(0, 1));
    return swallow;
}

void InputLineKeys::typeChord(const std::string& chord, EditLine& line) {
    if (!braille_) return;
    braille_->pendingprefix = savedprefix;
    const std::string typed = braille_->translatechord(chord);
    savedprefix = braille_->pendingprefix;
    if (typed.empty()) return;
    speakchar(typed.substr(0, 1));
    const bool atEnd = line.caret >= static_cast<int>(line.text.size());
    line.text.insert(std::min<size_t>(line.caret, line.text.size()), typed);
    line.caret = atEnd ? static_cast<int>(line.text.size()) : line.caret + 1;
}

void InputLineKeys::keyUp(int virtualKey, bool ctrl, EditLine& line) {
    keys_.release(virtualKey);
    if (braille()) {
        braille_->pendingprefix = savedprefix;
        pending_ = braille_->translatechord(braille_->chord);
        savedprefix = braille_->pendingprefix;
        braille_->chord.clear();
        if (!pending_.empty()) {
            // The chord's text goes in at the caret, which then stands after its first character.
            const bool atEnd = line.caret >= static_cast<int>(line.text.size());
            line.text.insert(std::min<size_t>(line.caret, line.text.size()), pending_);
            line.caret = atEnd ? static_cast<int>(line.text.size()) : line.caret + 1;
            pending_.clear();
        }
    }
    const std::string& text = line.text;
    const int caret = line.caret;
    const int length = static_cast<int>(text.size());
    const auto atCaret = [&] { return caret < length ? std::string(1, text[caret]) : ""; };
    switch (virtualKey) {
    case vk::left:
        if (text.empty()) {
            edge_.arm();
        } else if (ctrl) {
            readWordAt(line);
        } else {
            echo(atCaret());
        }
        if (edge_.reached(caret == 0)) runtime_.playbeep();
        break;
    case vk::right:
        if (caret < length) {
            if (ctrl) {
                readWordAt(line);
            } else {
                edge_.leave();
                echo(atCaret());
            }
        } else {
            const bool again = edge_.reached(true);
            runtime_.playclick(2);
            if (again) runtime_.playbeep();
        }
        break;
    case vk::home:
        echo(atCaret());
        break;
    case vk::end:
        runtime_.playclick(2);
        runtime_.playbeep();
        break;
    default:
        break;
    }
}
