#include "input/inputdialog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "input/braille.h"
#include "qt/text.h"
#include "runtime/textids.h"
#include "runtime/zemcommands.h"
#include "speech/speaking.h"

TForm2::TForm2(Runtime& runtime, SpeechOutput* speech, BrailleKeyboard* braille, ProgramCommands& program)
    : QDialog(nullptr), runtime_(runtime), speech_(speech), program_(program),
      keys_(runtime, speech, braille, program) {
    setObjectName("TForm2");
    setModal(true);
    inputedit = new QLineEdit(this);
    inputedit->setObjectName("inputedit");
    inputedit->setAccessibleName(qtext(runtime_.text(txt::inputtitle)));
    inputedit->installEventFilter(this);
    Enterbitbtn = new QPushButton(this);
    Enterbitbtn->setObjectName("Enterbitbtn");
    Enterbitbtn->setDefault(true);
    Enterbitbtn->setAutoDefault(true);
    exitprogrambtn = new QPushButton(this);
    exitprogrambtn->setObjectName("exitprogrambtn");
    exitprogrambtn->setAutoDefault(false);
    for (QPushButton* button : {Enterbitbtn, exitprogrambtn})
        button->installEventFilter(this);
    connect(inputedit, &QLineEdit::textChanged, this, [this] { showOnBraille(); });
    connect(inputedit, &QLineEdit::cursorPositionChanged, this, [this] { showOnBraille(); });
    connect(Enterbitbtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(exitprogrambtn, &QPushButton::clicked, this, &TForm2::exitprogrambtnClick);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Enterbitbtn);
    buttons->addWidget(exitprogrambtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(inputedit);
    layout->addLayout(buttons);
    setTabOrder(inputedit, Enterbitbtn);
    setTabOrder(Enterbitbtn, exitprogrambtn);

    setWindowTitle(qtext(runtime_.text(txt::inputtitle)));
    Enterbitbtn->setText(qtext(runtime_.text(txt::ok)));
    exitprogrambtn->setText(qtext(runtime_.text(txt::exitprogram)));
}

std::optional<std::string> TForm2::askLine() {
    inputedit->clear();
    inputedit->setFocus();
    if (exec() != QDialog::Accepted) return std::nullopt;
    return fromQtext(inputedit->text());
}

void TForm2::done(int result) {
    editentered = false;
    keys_.clear();
    heldKeys_.clear();
    QDialog::done(result);
}

void TForm2::exitprogrambtnClick() {
    program_.exitProgram();
}

void TForm2::keyPressEvent(QKeyEvent* event) {
    // There is no cancel button, and Esc does not close the dialog.
    if (event->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(event);
}

// What the window shows as its focus moves: a screen reader beside the own voice says it by itself.
void TForm2::speak(const std::string& text) {
    if (speech_ && speech_->narratesWindows()) speech_->speak(text);
}

void TForm2::showOnBraille() {
    if (display_ && isActiveWindow())
        display_->show(fromQtext(inputedit->text()), inputedit->cursorPosition(), this);
}

void TForm2::lineUp() {
    program_.openreview(0);
}

void TForm2::lineDown() {
    program_.openreview(0);
}

void TForm2::route(int position) {
    inputedit->setCursorPosition(position);
    const std::string text = fromQtext(inputedit->text());
    if (position < static_cast<int>(text.size()) && speech_) speech_->speakchar(text.substr(position, 1));
}

void TForm2::typeChord(const std::string& chord) {
    EditLine edited = line();
    keys_.typeChord(chord, edited);
    inputedit->setText(qtext(edited.text));
    inputedit->setCursorPosition(edited.caret);
}

EditLine TForm2::line() const {
    return {fromQtext(inputedit->text()), inputedit->cursorPosition()};
}

bool TForm2::inputeditKeyDown(QKeyEvent* event) {
    return keys_.keyDown(virtualKeyOf(event->key()), event->modifiers() & Qt::AltModifier,
                         fromQtext(event->text()), line());
}

void TForm2::inputeditKeyUp(QKeyEvent* event) {
    EditLine edited = line();
    const std::string before = edited.text;
    keys_.keyUp(virtualKeyOf(event->key()), event->modifiers() & Qt::ControlModifier, edited);
    if (edited.text != before) {
        inputedit->setText(qtext(edited.text));
        inputedit->setCursorPosition(edited.caret);
    }
}

bool TForm2::eventFilter(QObject* watched, QEvent* event) {
    try {
        return handleEvent(watched, event) || QDialog::eventFilter(watched, event);
    } catch (const std::exception& failure) {
        program_.report(failure.what());
        return false;
    }
}

bool TForm2::event(QEvent* event) {
    const bool handled = QDialog::event(event);
    followBrailleFocus(*event, display_, this, [this] { showOnBraille(); });
    return handled;
}

bool TForm2::handleEvent(QObject* watched, QEvent* event) {
    if (watched == inputedit) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // A held key acts as one press: its repeats type and say nothing.
            if (!heldKeys_.isNewPress(*key)) return true;
            if (inputeditKeyDown(key)) return true;
        } else if (event->type() == QEvent::KeyRelease) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (heldKeys_.isRelease(*key)) inputeditKeyUp(key);
        } else if (event->type() == QEvent::FocusOut) {
            keys_.releaseAll();
            heldKeys_.clear();
        } else if (event->type() == QEvent::FocusIn) {
            if (!editentered) {
                editentered = true; // the first focus when the dialog opens is silent
            } else {
                if (speech_) speech_->stopspeech();
                const std::string text = line().text;
                speak(text.empty() ? runtime_.text(txt::emptyline) : text);
            }
        }
    } else if (event->type() == QEvent::FocusIn) {
        if (auto* button = qobject_cast<QPushButton*>(watched)) {
            if (speech_) speech_->stopspeech();
            editentered = true;
            speak(fromQtext(button->text()));
        }
    }
    return false;
}
