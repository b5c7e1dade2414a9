#pragma once
#include <QDialog>
#include <functional>

#include "input/keys.h"
#include "runtime/hooks.h"

class QLineEdit;
class QPushButton;
class BrailleKeyboard;
class Runtime;
class SpeechOutput;

// The input dialog: one line typed and confirmed with Enter, shown modally by INPUT. Every key is
// answered by speech or a sound; with the braille keyboard on, the line is typed as chords.
class TForm2 : public QDialog, public InputDialog {
    Q_OBJECT
public:
    struct Actions {
        // Saves the memory and ends the process; returns only when the save failed.
        std::function<void()> exitProgram{};
        std::function<bool()> openreview{};
        std::function<bool()> braillekeys{};
        // Shows the message of a failure in a key's handling (a sound the bank lacks).
        std::function<void(const std::string&)> report{};
    };
    TForm2(Runtime& runtime, SpeechOutput* speech, BrailleKeyboard* braille, Actions actions);

    std::optional<std::string> askLine() override;
    void exitprogrambtnClick();
    void done(int result) override;

    QLineEdit* inputedit = nullptr;
    QPushButton* Enterbitbtn = nullptr;
    QPushButton* exitprogrambtn = nullptr;
    std::string savedprefix;
    bool editentered = false;
    bool editedge = false;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // True when the event is swallowed.
    bool handleEvent(QObject* watched, QEvent* event);
    // True when the key's character is swallowed.
    bool inputeditKeyDown(QKeyEvent* event);
    void inputeditKeyUp(QKeyEvent* event);
    void speakchar(const std::string& text);
    void speak(const std::string& text);
    void stopspeech();
    void readWordAtCaret();
    std::string line() const;
    bool braille() const { return braille_ && actions_.braillekeys && actions_.braillekeys(); }

    Runtime& runtime_;
    SpeechOutput* speech_;
    BrailleKeyboard* braille_;
    Actions actions_;
    KeyStateTracker keys_;
    std::string pending_;
};
