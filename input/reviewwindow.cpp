#include "input/reviewwindow.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

#include "qt/text.h"
#include "runtime/memorymap.h"
#include "runtime/textids.h"
#include "runtime/zemcommands.h"
#include "speech/speaking.h"

TForm6::TForm6(Runtime& runtime, SpeechOutput& speech, ProgramCommands& program)
    : QDialog(nullptr), runtime_(runtime), speech_(speech), program_(program), keys_(runtime, speech) {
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
    // A key that would open the review while it is open, opening or closing (its chords let the keys
    // behind it in) does nothing: a flood of a display's line keys must not stack reviews.
    if (open_) return true;
    held_.clear();
    // The key that opened the review is still down: its repeats are no presses here.
    if (openingKey == vk::up) held_.hold(Qt::Key_Up);
    if (openingKey == vk::down) held_.hold(Qt::Key_Down);
    walk(runtime_.text(txt::screentitle), runtime_.screen().lines(), runtime_.text(txt::endofscreen));
    return true;
}

void TForm6::openlines(const std::string& title, std::vector<std::string> lines) {
    if (open_) return;
    held_.clear();
    walk(title, std::move(lines), {});
}

void TForm6::walk(const std::string& title, std::vector<std::string> lines, const std::string& closingWords) {
    open_ = true;
    const struct Closed {
        bool& open;
        ~Closed() { open = false; }
    } closed{open_};
    runtime_.setkeybuffer({});
    setWindowTitle(qtext(title));
    virtualscrmemo->setAccessibleName(qtext(title));
    keys_.open(std::move(lines));
    QString shown;
    for (const auto& line : keys_.lines())
        shown += qtextLine(line) + "\n";
    virtualscrmemo->setPlainText(shown);
    virtualscrmemo->moveCursor(QTextCursor::Start);
    virtualscrmemo->setFocus();
    runtime_.playnotes({300, 450}, 100, 5);
    // A screen reader announces the window and the return to the one behind by itself: handed the title and
    // the closing words too, it would say them twice, and they would join the screen's text as prints.
    const bool ownVoice = speech_.narratesWindows();
    if (ownVoice) speech_.speaknowait(title);
    exec();
    runtime_.playnotes({300, 450}, 100, 5);
    if (ownVoice && !closingWords.empty()) speech_.speak(closingWords);
}

bool TForm6::event(QEvent* event) {
    const bool handled = QDialog::event(event);
    followBrailleFocus(*event, display_, this, [this] { showOnBraille(); });
    return handled;
}

void TForm6::showOnBraille() {
    if (!display_ || !isActiveWindow()) return;
    const ReviewCaret at = caret();
    const auto& lines = keys_.lines();
    display_->show(at.line < static_cast<int>(lines.size()) ? lines[at.line] : std::string(), at.column,
                   this);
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
    const int column = keys_.route(cursor.blockNumber(), position);
    cursor.movePosition(QTextCursor::StartOfBlock);
    cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, column);
    virtualscrmemo->setTextCursor(cursor);
    showOnBraille();
}

int TForm6::caretLine() const {
    return virtualscrmemo->textCursor().blockNumber();
}

ReviewCaret TForm6::caret() const {
    const QTextCursor cursor = virtualscrmemo->textCursor();
    return {cursor.blockNumber(), cursor.positionInBlock()};
}

bool TForm6::eventFilter(QObject* watched, QEvent* event) {
    // A failure (a click the sound bank lacks) is reported; it must not travel through Qt's event loop.
    try {
        if (watched == virtualscrmemo) {
            if (event->type() == QEvent::KeyPress) {
                auto* key = static_cast<QKeyEvent*>(event);
                // A held key acts as one press: its repeats neither move the caret nor speak.
                if (!held_.isNewPress(*key)) return true;
                if (keys_.keyDown(virtualKeyOf(key->key()), caret())) reject();
            } else if (event->type() == QEvent::KeyRelease) {
                auto* key = static_cast<QKeyEvent*>(event);
                if (held_.isRelease(*key)) {
                    keys_.keyUp(virtualKeyOf(key->key()), key->modifiers() & Qt::ControlModifier, caret());
                    showOnBraille();
                }
            } else if (event->type() == QEvent::FocusOut) {
                held_.clear();
            }
        } else if (watched == closebitbtn && event->type() == QEvent::FocusIn && speech_.narratesWindows()) {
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
