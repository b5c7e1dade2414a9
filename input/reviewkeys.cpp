#include "input/reviewkeys.h"

#include <algorithm>

#include "input/keys.h"
#include "runtime/textids.h"
#include "runtime/zemcommands.h"
#include "speech/speaking.h"

namespace {
constexpr int lineBreak = 2; // a line break counts as a carriage return and a line feed
constexpr int edgeClick = 16;
} // namespace

void ReviewKeys::open(std::vector<std::string> lines) {
    lines_ = std::move(lines);
    text_.clear();
    // The screen pads a line it wrote at a column with blanks to its width: walked, read or shown on a
    // braille line, they are only empty cells after the text.
    for (auto& line : lines_) {
        line.erase(line.find_last_not_of(' ') + 1);
        text_ += line + "\r\n";
    }
}

int ReviewKeys::lineStart(int line) const {
    int start = 0;
    for (int i = 0; i < line && i < static_cast<int>(lines_.size()); ++i)
        start += static_cast<int>(lines_[i].size()) + lineBreak;
    return start;
}

int ReviewKeys::position(ReviewCaret caret) const {
    return lineStart(caret.line) + caret.column;
}

void ReviewKeys::edge(bool atEdge) {
    if (edge_.reached(atEdge)) runtime_.playclick(edgeClick);
}

bool ReviewKeys::keyDown(int virtualKey, ReviewCaret caret) {
    if (speech_.engineready()) {
        speech_.stopspeech();
        if (virtualKey == vk::f2) {
            speech_.speak(runtime_.text(txt::line) + " " + std::to_string(caret.line + 1) + ", " +
                          runtime_.text(txt::column) + " " + std::to_string(caret.column + 1));
        }
    }
    return virtualKey == vk::escape;
}

void ReviewKeys::keyUp(int virtualKey, bool ctrl, ReviewCaret caret) {
    const int lineCount = static_cast<int>(lines_.size());
    const bool walksLines = virtualKey == vk::up || virtualKey == vk::down;
    const bool walksText =
        virtualKey == vk::left || virtualKey == vk::right || virtualKey == vk::home || virtualKey == vk::end;
    // The edge is heard whoever reads the lines, the program's voice or the player's screen reader.
    if (walksLines) edge(caret.line == 0 || caret.line >= lineCount);
    if (walksText) {
        const int at = position(caret);
        edge(at == 0 || at == static_cast<int>(text_.size()));
    }
    // A screen reader beside the own voice reads the text at the caret as it moves.
    if (!speech_.engineready() || speech_.screenReaderBeside()) return;
    if (walksLines) {
        const std::string text = caret.line < lineCount ? lines_[caret.line] : std::string();
        speech_.speak(text.empty() ? runtime_.text(txt::emptyline) : text);
    } else if (walksText) {
        const int at = position(caret);
        const int length = static_cast<int>(text_.size());
        if (text_.empty()) return;
        if (ctrl) {
            if (virtualKey == vk::left || virtualKey == vk::right) speech_.speak(wordAt(text_, at));
        } else if (at < length) {
            speech_.speakchar(std::string(1, text_[at]));
        }
    }
}

int ReviewKeys::route(int line, int cell) {
    const int length = line < static_cast<int>(lines_.size()) ? static_cast<int>(lines_[line].size()) : 0;
    const int column = std::clamp(cell, 0, length);
    keyUp(vk::right, false, {line, column});
    return column;
}
