#pragma once
#include <QDialog>

#include "input/brailledisplay.h"
#include "input/linekeys.h"
#include "input/windowkeys.h"
#include "runtime/hooks.h"
#include "runtime/programcommands.h"

class QLineEdit;
class QPushButton;
class BrailleKeyboard;
class Runtime;
class SpeechOutput;

// The input dialog: one line typed and confirmed with Enter, shown modally by INPUT. Every key is
// answered by speech or a sound; with the braille keyboard on, the line is typed as chords.
class TForm2 : public QDialog, public InputDialog, private BrailleKeyTarget {
    Q_OBJECT
public:
    // speech: none, nothing is said; braille: none, no chords.
    TForm2(Runtime& runtime, SpeechOutput* speech, BrailleKeyboard* braille, ProgramCommands& program);

    std::optional<std::string> askLine() override;
    void exitprogrambtnClick();
    void done(int result) override;

    QLineEdit* inputedit = nullptr;
    QPushButton* Enterbitbtn = nullptr;
    QPushButton* exitprogrambtn = nullptr;
    bool editentered = false;
    InputLineKeys& keys() { return keys_; }
    // The braille display shows the line being typed while the dialog has the focus; none: no display.
    void setBrailleDisplay(BrailleDisplay* display) { display_ = display; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // True when the event is swallowed.
    bool handleEvent(QObject* watched, QEvent* event);
    // True when the key's character is swallowed.
    bool inputeditKeyDown(QKeyEvent* event);
    void inputeditKeyUp(QKeyEvent* event);
    void speak(const std::string& text);
    EditLine line() const;
    void showOnBraille();
    void lineUp() override;
    void lineDown() override;
    void route(int position) override;
    void typeChord(const std::string& chord) override;

    Runtime& runtime_;
    SpeechOutput* speech_;
    ProgramCommands& program_;
    InputLineKeys keys_;
    HeldKeyFilter heldKeys_;
    BrailleDisplay* display_ = nullptr;
};
