#include "input/inputdialog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "input/braille.h"
#include "runtime/qttext.h"
#include "runtime/zemcommands.h"
#include "speech/speaking.h"

TForm2::TForm2(Runtime& runtime, SpeechOutput* speech, BrailleKeyboard* braille, Actions actions)
    : QDialog(nullptr), runtime_(runtime), speech_(speech), braille_(braille), actions_(std::move(actions)) {
    setObjectName("TForm2");
    setModal(true);
    inputedit = new QLineEdit(this);
    inputedit->setObjectName("inputedit");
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

    setWindowTitle(qtext(runtime_.text(23)));
    Enterbitbtn->setText(qtext(runtime_.text(7)));
    exitprogrambtn->setText(qtext(runtime_.text(45)));
}

std::optional<std::string> TForm2::askLine() {
    inputedit->clear();
    inputedit->setFocus();
    if (exec() != QDialog::Accepted) return std::nullopt;
    return fromQtext(inputedit->text());
}

void TForm2::done(int result) {
    editentered = false;
    if (braille_) braille_->pendingprefix.clear();
    keys_.clear();
    QDialog::done(result);
}

void TForm2::exitprogrambtnClick() {
    if (actions_.exitProgram) actions_.exitProgram();
}

void TForm2::keyPressEvent(QKeyEvent* event) {
    // There is no cancel button, and Esc does not close the dialog.
    if (event->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(event);
}

void TForm2::speak(const std::string& text) {
    if (speech_) speech_->speak(text);
}
void TForm2::speakchar(const std::string& text) {
    if (speech_) speech_->speakchar(text);
}
void TForm2::stopspeech() {
    if (speech_) speech_->stopspeech();
}

std::string TForm2::line() const {
    return fromQtext(inputedit->text());
}

void TForm2::readWordAtCaret() {
    const std::string text = line();
    std::string word;
    for (size_t i = inputedit->cursorPosition(); i < text.size() && !iswordseparator(text[i]); ++i)
        word += text[i];
    if (!word.empty()) speak(word);
}

bool TForm2::inputeditKeyDown(QKeyEvent* event) {
    const int key = event->key();
    const bool alt = event->modifiers() & Qt::AltModifier;
    const std::string text = line();
    const int caret = inputedit->cursorPosition();
    stopspeech();
    if (key == Qt::Key_Backspace) {
        runtime_.playclick(2);
        if (caret > 0)
            speakchar(std::string(1, text[caret - 1]));
        else
            runtime_.playbeep();
    } else if (key == Qt::Key_Delete) {
        runtime_.playclick(2);
        if (caret < static_cast<int>(text.size()))
            speakchar(std::string(1, text[caret]));
        else
            runtime_.playbeep();
    } else if (key == Qt::Key_Up && alt) {
        speak(text.empty() ? runtime_.text(29) : text);
    } else if (!braille()) {
        speakchar(fromQtext(event->text()));
    }
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && !alt && actions_.openreview) actions_.openreview();
    if (key == Qt::Key_F4 && alt && actions_.exitProgram) actions_.exitProgram();

    // With the braille keyboard on, a chord's keys type nothing themselves: the chord types at release.
    if (!braille() || event->text().isEmpty()) return false;
    pending_.clear();
    braille_->chord.clear();
    const bool swallow = static_cast<unsigned char>(fromQtext(event->text())[0]) >= 32;
    braille_->readchord(keys_);
    braille_->pendingprefix = savedprefix;
    pending_ = braille_->translatechord(braille_->chord);
    if (!pending_.empty()) speakchar(pending_.substr(0, 1));
    return swallow;
}

void TForm2::inputeditKeyUp(QKeyEvent* event) {
    if (braille()) {
        braille_->pendingprefix = savedprefix;
        pending_ = braille_->translatechord(braille_->chord);
        savedprefix = braille_->pendingprefix;
        braille_->chord.clear();
        if (!pending_.empty()) {
            const QString typed = qtext(pending_);
            const int caret = inputedit->cursorPosition();
            QString current = inputedit->text();
            if (caret >= current.size()) {
                inputedit->setText(current + typed);
                inputedit->setCursorPosition(inputedit->text().size());
            } else {
                inputedit->setText(current.insert(caret, typed));
                inputedit->setCursorPosition(caret + 1);
            }
            pending_.clear();
        }
    }
    const std::string text = line();
    const int caret = inputedit->cursorPosition();
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const auto atCaret = [&] {
        return caret < static_cast<int>(text.size()) ? std::string(1, text[caret]) : "";
    };
    switch (event->key()) {
    case Qt::Key_Left:
        if (text.empty()) {
            editedge = true;
        } else if (ctrl) {
            readWordAtCaret();
        } else {
            speakchar(atCaret());
        }
        if (caret > 0) {
            editedge = false;
        } else if (!editedge) {
            editedge = true;
        } else {
            runtime_.playbeep();
        }
        break;
    case Qt::Key_Right:
        if (caret < static_cast<int>(text.size())) {
            if (ctrl) {
                readWordAtCaret();
            } else {
                editedge = false;
                speakchar(atCaret());
            }
        } else if (!editedge) {
            editedge = true;
            runtime_.playclick(2);
        } else {
            runtime_.playclick(2);
            runtime_.playbeep();
        }
        break;
    case Qt::Key_Home:
        speakchar(atCaret());
        break;
    case Qt::Key_End:
        runtime_.playclick(2);
        runtime_.playbeep();
        break;
    default:
        break;
    }
}

bool TForm2::eventFilter(QObject* watched, QEvent* event) {
    try {
        return handleEvent(watched, event) || QDialog::eventFilter(watched, event);
    } catch (const std::exception& failure) {
        if (actions_.report) actions_.report(failure.what());
        return false;
    }
}

bool TForm2::handleEvent(QObject* watched, QEvent* event) {
    if (watched == inputedit) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            keys_.press(virtualKeyOf(key->key()));
            if (inputeditKeyDown(key)) return true;
        } else if (event->type() == QEvent::KeyRelease) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (!key->isAutoRepeat()) {
                keys_.release(virtualKeyOf(key->key()));
                inputeditKeyUp(key);
            }
        } else if (event->type() == QEvent::FocusIn) {
            if (!editentered) {
                editentered = true; // the first focus when the dialog opens is silent
            } else {
                stopspeech();
                speak(line().empty() ? runtime_.text(29) : line());
            }
        }
    } else if (event->type() == QEvent::FocusIn) {
        if (auto* button = qobject_cast<QPushButton*>(watched)) {
            stopspeech();
            editentered = true;
            speak(fromQtext(button->text()));
        }
    }
    return false;
}
