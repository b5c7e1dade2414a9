#pragma once
#include <QDialog>
#include <string>
#include <vector>

#include "input/brailledisplay.h"
#include "input/reviewkeys.h"
#include "input/windowkeys.h"
#include "runtime/programcommands.h"

class QPlainTextEdit;
class QPushButton;
class Runtime;
class SpeechOutput;

// What the program asks of the screen review.
class ScreenReview {
public:
    virtual ~ScreenReview() = default;
    // Opens the review over whatever window asked and returns when it has closed; false when the program
    // has switched the review off. openingKey: the virtual key that asked and is still held, or 0.
    virtual bool openreview(int openingKey = 0) = 0;
};

// The screen review: a copy of the 24 screen lines that the player walks through by ear.
class TForm6 : public QDialog, public ScreenReview, private BrailleKeyTarget {
    Q_OBJECT
public:
    TForm6(Runtime& runtime, SpeechOutput& speech, ProgramCommands& program);

    bool openreview(int openingKey = 0) override;
    // Opens the window on other lines (the list of keys) with their title, and returns once it has closed;
    // nothing when it is open already.
    void openlines(const std::string& title, std::vector<std::string> lines);

    // The caret as the review counts it: every line break two characters.
    int caretPosition() const { return keys_.position(caret()); }
    int caretLine() const;
    const std::string& reviewText() const { return keys_.text(); }

    QPlainTextEdit* virtualscrmemo = nullptr;
    QPushButton* closebitbtn = nullptr;
    // The braille display shows the reviewed line while the review is open; none: no display.
    void setBrailleDisplay(BrailleDisplay* display) { display_ = display; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    // Shows the lines under the title, the caret at their start, until the player closes the window; the
    // closing words are said after it has closed.
    void walk(const std::string& title, std::vector<std::string> lines, const std::string& closingWords);
    bool open_ = false;
    void showOnBraille();
    void lineUp() override;
    void lineDown() override;
    void route(int position) override;
    void typeChord(const std::string&) override {}
    // A key of the display, as the keyboard's key would arrive.
    void sendKey(int key);
    ReviewCaret caret() const;

    Runtime& runtime_;
    SpeechOutput& speech_;
    ProgramCommands& program_;
    ReviewKeys keys_;
    // Arrows and the other keys of the review are told apart by the toolkit's key alone.
    HeldKeyFilter held_{HeldKeyFilter::By::toolkitKey};
    BrailleDisplay* display_ = nullptr;
};
