#pragma once
// A dialog that speaks for itself with the program's voice: when it becomes active, its title (a message
// box: its text) and then the focused control; when the focus moves, the control; when a control's value
// changes, the new value. It speaks through the program's speaking operations, so the screen-reader mode
// silences it like every other text, and the player's screen reader reads the dialog itself.
#include <QObject>
#include <string>

class QWidget;
class Runtime;
class ProgramCommands;
class SpeechOutput;

class DialogVoice : public QObject {
    Q_OBJECT
public:
    // Watches the dialog and the controls it holds now; it is owned by the dialog.
    DialogVoice(QWidget* dialog, SpeechOutput& speech, const Runtime& texts, ProgramCommands& program);

    // What is said of a control (Windows-1250): its caption without the "&", and its state or value.
    std::string describe(const QWidget* control) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QWidget* control);
    // Says the texts one after another; interrupt: what is being said is silenced first.
    void say(std::initializer_list<std::string> texts, bool interrupt = true);
    bool active() const;

    QWidget* dialog_;
    SpeechOutput& speech_;
    const Runtime& texts_;
    ProgramCommands& program_;
    QObject* saidWithWindow_ = nullptr; // the control said with the window's title
};
