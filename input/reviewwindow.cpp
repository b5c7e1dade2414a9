#include "input/reviewwindow.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

#include "runtime/memorymap.h"
#include "qt/text.h"
#include "runtime/textids.h"
#include "runtime/zemcommands.h"
#include "speech/speaking.h"

TForm6::TForm6(Runtime& runtime, SpeechOutput& speech, ProgramCommands& program)
    : QDialog(nullptr), runtime_(runtime), speech_(speech), program_(program) {
    setObjectName("TForm6");
    setModal(true);
    setWindowTitle(qtext(runtime_.text(txt::screentitle)));
    virtualscrmemo = new QPlainTextEdit(this);
    virtualscrmemo->setObjectName("virtualscrmemo");
    virtualscrmemo->setReadOnly(true);
    virtualscrmemo->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    virtualscrmemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    virtualscrmemo->setFont(QFont("Monospace"));
    virtualscrmemo->installEventFilter(this);
    virtualscrmemo->setAccessibleName(qtext(runtime_.text(txt::screentitle)));
    closebitbtn = new QPushButton(qtext(runtime_.text(txt::close)), this);
    closebitbtn->setObjectName("closebitbtn");
    // The text box keeps the focus from clicks; Tab still reaches the button.
    closebitbtn->setFocusPolicy(Qt::TabFocus);
    closebitbtn->setAutoDefault(false);
    closebitbtn->installEventFilter(this);
    connect(closebitbtn, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(virtualscrmemo);
    layout->addWidget(closebitbtn);
    resize(700, 450);
}

bool TForm6::openreview(int openingKey) {
    if (runtime_.peek(mem::reviewswitch) == 1) return false;
    runtime_.keybuffer.clear();
    held_.clear();
    // The key that opened the review is still down: its repeats are no presses here.
    if (openingKey == vk::up) held_.press(0, Qt::Key_Up);
    if (openingKey == vk::down) held_.press(0, Qt::Key_Down);
    lines_ = runtime_.screen().lines();
    text_.clear();
    QString shown;
    for (const auto& line : lines_) {
        text_ += line + "\r\n";
        shown += qtextLine(line) + "\n";
    }
    virtualscrmemo->setPlainText(shown);
    virtualscrmemo->moveCursor(QTextCursor::Start);
    virtualscrmemo->setFocus();
    runtime_.playnotes({300, 450}, 100, 5);
    speech_.speaknowait(runtime_.text(txt::screentitle));
    exec();
    runtime_.playnotes({300, 450}, 100, 5);
    speech_.speak(runtime_.text(txt::endofscreen));
    return true;
}

bool TForm6::event(QEvent* event) {
    const bool handled = QDialog::event(event);
    if (event->type() == QEvent::WindowActivate) showOnBraille();
    // Another window took the focus: a window of the program that shows a line has shown it already.
    if (event->type() == QEvent::WindowDeactivate && display_) display_->leave(this);
    return handled;
}

void TForm6::showOnBraille() {
    if (!display_ || !isActiveWindow()) return;
    const int line = caretLine();
    const QTextCursor cursor = virtualscrmemo->textCursor();
    display_->show(line < static_cast<int>(lines_.size()) ? lines_[line] : std::string(),
                   cursor.positionInBlock(), this);
}

void TForm6::sendKey(int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(virtualscrmemo, &press);
    QCoreApplication::sendEvent(virtualscrmemo, &release);
}

void TForm6::lineUp() {
    sendKey(Qt::Key_Up);
}

void TForm6::lineDown() {
    sendKey(Qt::Key_Down);
}

void TForm6::route(int position) {
    QTextCursor cursor = virtualscrmemo->textCursor();
    cursor.movePosition(QTextCursor::StartOfBlock);
    cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor,
                        std::min(position, cursor.block().length() - 1));
    virtualscrmemo->setTextCursor(cursor);
    // Said as the character under a moved caret is.
    keyUp(Qt::Key_Right, false);
    showOnBraille();
}

int TForm6::caretLine() const {
    return virtualscrmemo->textCursor().blockNumber();
}

int TForm6::lineStart(int line) const {
    int start = 0;
    for (int i = 0; i < line && i < static_cast<int>(lines_.size()); ++i)
        start += static_cast<int>(lines_[i].size()) + 2;
    return start;
}

int TForm6::caretPosition() const {
    const QTextCursor cursor = virtualscrmemo->textCursor();
    return lineStart(cursor.blockNumber()) + cursor.positionInBlock();
}

void TForm6::edge(bool atEdge) {
    // The first attempt past an edge only says where the caret is; the next one clicks.
    if (!atEdge) {
        reviewedge = false;
    } else if (!reviewedge) {
        reviewedge = true;
    } else {
        runtime_.playclick(16);
    }
}

void TForm6::keyDown(int key) {
    if (speech_.engineready()) {
        speech_.stopspeech();
        if (key == Qt::Key_F2) {
            const int line = caretLine();
            const int column = caretPosition() - lineStart(line) + 1;
            speech_.speak(runtime_.text(txt::line) + " " + std::to_string(line + 1) + ", " +
                          runtime_.text(txt::column) + " " + std::to_string(column));
        }
    }
    if (key == Qt::Key_Escape) reject();
}

void TForm6::keyUp(int key, bool ctrl) {
    if (!speech_.engineready()) return;
    const int lineCount = static_cast<int>(lines_.size());
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        const int line = caretLine();
        edge(line == 0 || line >= lineCount);
        const std::string text = line < lineCount ? lines_[line] : std::string();
        speech_.speak(text.empty() ? runtime_.text(txt::emptyline) : text);
    } else if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Home || key == Qt::Key_End) {
        const int position = caretPosition();
        const int length = static_cast<int>(text_.size());
        edge(position == 0 || position == length);
        if (text_.empty()) return;
        if (ctrl) {
            if (key == Qt::Key_Left || key == Qt::Key_Right) {
                std::string word;
                for (int i = position; i < length && !iswordseparator(text_[i]); ++i)
                    word += text_[i];
                speech_.speak(word);
            }
        } else if (position < length) {
            speech_.speakchar(std::string(1, text_[position]));
        }
    }
}

bool TForm6::eventFilter(QObject* watched, QEvent* event) {
    // A failure (a click the sound bank lacks) is reported; it must not travel through Qt's event loop.
    try {
        if (watched == virtualscrmemo) {
            if (event->type() == QEvent::KeyPress) {
                auto* key = static_cast<QKeyEvent*>(event);
                // A held key acts as one press: its repeats neither move the caret nor speak.
                // Arrows and the other keys of the review are told apart by the toolkit's key alone.
                if (key->isAutoRepeat() || !held_.press(0, key->key())) return true;
                keyDown(key->key());
            } else if (event->type() == QEvent::KeyRelease) {
                auto* key = static_cast<QKeyEvent*>(event);
                if (!key->isAutoRepeat()) {
                    held_.release(0, key->key());
                    keyUp(key->key(), key->modifiers() & Qt::ControlModifier);
                    showOnBraille();
                }
            } else if (event->type() == QEvent::FocusOut) {
                held_.clear();
            }
        } else if (watched == closebitbtn && event->type() == QEvent::FocusIn) {
            // Reached by Tab: said as the other windows say their buttons.
            speech_.stopspeech();
            QString caption = closebitbtn->text();
            speech_.speakinterface(fromQtext(caption.remove('&')));
        }
    } catch (const std::exception& failure) {
        program_.report(failure.what());
    }
    return QDialog::eventFilter(watched, event);
}
