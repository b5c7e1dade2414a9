#pragma once
// The screen review's key rules, apart from the window: what each key says or sounds as the caret walks a
// copy of the screen. The review counts every line break as two characters.
#include <string>
#include <vector>

#include "input/textwalk.h"

class Runtime;
class SpeechOutput;

// The caret as the review's window reports it: a line (one past the last: the empty line after the
// screen) and the column in it.
struct ReviewCaret {
    int line = 0;
    int column = 0;
};

class ReviewKeys {
public:
    ReviewKeys(Runtime& runtime, SpeechOutput& speech) : runtime_(runtime), speech_(speech) {}

    // Takes a copy of the screen's lines to walk.
    void open(std::vector<std::string> lines);
    const std::vector<std::string>& lines() const { return lines_; }
    // The lines joined, each ending in a carriage return and a line feed.
    const std::string& text() const { return text_; }
    // The caret's place in text().
    int position(ReviewCaret caret) const;

    // A key went down: speech stops, F2 says where the caret is. True when the key closes the review.
    bool keyDown(int virtualKey, ReviewCaret caret);
    // A key came up, the caret already moved by it: says the line, the character or the word now under it.
    void keyUp(int virtualKey, bool ctrl, ReviewCaret caret);
    // A routing key of the braille display over cell `cell` of the caret's line: the column the caret goes
    // to (the line's end at most), said as a caret moved there is.
    int route(int line, int cell);
    bool atEdge() const { return edge_.armed(); }

private:
    int lineStart(int line) const;
    void edge(bool atEdge);

    Runtime& runtime_;
    SpeechOutput& speech_;
    std::vector<std::string> lines_;
    std::string text_;
    EdgeRule edge_;
};
