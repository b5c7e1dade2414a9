#pragma once
// The main window's screen as a screen reader meets it. The 24×80 screen is shown as it is; what a screen
// reader reads is a terminal whose text is what the program has said, a line per text without the screen's
// padding, each new text appended with the caret after it, so that the screen reader presents every print
// as it comes and shows it on its braille line.
#include <QPlainTextEdit>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <algorithm>

#include "speech/speaking.h"

// What the terminal holds: the texts said, oldest first, one line each. Bounded: past maxLines the oldest
// lines go, in one cut, so that a long session does not grow without end.
class ScreenTranscript {
public:
    // One change of the text: first `removed` characters cut at the start, then `inserted` at `position`
    // (the line break before it, when there is one, is not part of what is announced).
    struct Change {
        int removed = 0;
        QString removedText;
        int position = 0;
        QString inserted;
        bool empty() const { return removed == 0 && inserted.isEmpty(); }
    };

    explicit ScreenTranscript(int maxLines = 1000) : maxLines_(std::max(2, maxLines)) {}
    // Appends a text as a new line: control characters as blanks, trailing blanks dropped; a blank text
    // changes nothing.
    Change append(const QString& text);
    const QString& text() const { return text_; }
    int lineCount() const { return lines_; }
    // Whether the next text cuts the oldest lines.
    bool full() const { return lines_ >= maxLines_; }

private:
    QString text_;
    int lines_ = 0;
    int maxLines_;
};

class QAccessibleEvent;

// Where the terminal's changes go: the desktop's accessibility bridge, or a test's recorder.
class AccessibilityBridge {
public:
    virtual ~AccessibilityBridge() = default;
    virtual void update(QAccessibleEvent* event) = 0;
};

// The grid that shows the 24×80 screen, for the eyes only: every print rewrites it, and a screen reader that
// heard those rewrites would hear the whole padded screen again and again, so it tells a screen reader
// nothing.
class ScreenGrid : public QPlainTextEdit {
    Q_OBJECT
public:
    using QPlainTextEdit::QPlainTextEdit;
};

class QLabel;

// A print as a screen reader's notification, in a status bar of its own (whose notifications a screen
// reader says without naming their kind): shown anew for each print in screen-reader mode, it is spoken
// and flashed on the braille line whatever it holds and whatever key came before. An insertion into the
// terminal is spoken or not by the screen reader's own rules, which skip a print of digits after Enter.
class PrintNotice : public QWidget {
    Q_OBJECT
public:
    explicit PrintNotice(QWidget* parent);
    // Shows the text as a new notification, its lines side by side on the braille line.
    void notify(const QString& text);
    QString text() const;

private:
    QLabel* label_;
};

// The focusable screen: the grid of the program's screen inside, the terminal for the screen reader
// outside. Keys reach the main window's key handling through it.
class ScreenBox : public QWidget, public ScreenReaderOutput {
    Q_OBJECT
public:
    explicit ScreenBox(QWidget* parent);

    // The grid that shows the 24×80 screen.
    QPlainTextEdit* grid() const { return grid_; }
    // Shows the screen's lines with the printing position marked and in view.
    void showScreen(const QStringList& lines, int row, int column);
    // The row of the marked printing position; -1 before the first screen.
    int printingRow() const;

    // Appends what the program says to the terminal. While another of the program's windows is active the
    // text is not added: that window presents itself. The texts said until the program next waits are
    // announced as one insertion ending at the caret: a screen reader looks at the caret when it gets to
    // an insertion, and would skip every earlier one of a quick run of prints.
    void present(const std::string& text) override;
    // Announces what was appended and not announced yet.
    void announcePending();
    // Screen-reader mode: the terminal's changes are announced to the screen reader. Off, the text is
    // still there to read, but nothing is announced, so that the screen reader does not talk over the
    // program's own voice.
    void setAnnouncing(bool on) { announcing_ = on; }
    // None: the toolkit's own bridge to the desktop.
    void setBridge(AccessibilityBridge* bridge) { bridge_ = bridge; }
    bool announcing() const { return announcing_; }

    const ScreenTranscript& transcript() const { return transcript_; }
    // A key went to the game; one that walks (an arrow, Home, End) leaves the caret where it is until the
    // next key of another kind.
    void keyPressed(bool walks) { walked_ = walks; }
    int caret() const { return caret_; }
    void setCaret(int position);

    // The notices take turns: a screen reader drops a notification whose object shows again before it got
    // to it, and reads the text an object has when it does.
    static constexpr int notices = 8;
    PrintNotice* notice(int index) const { return notices_[index]; }

private:
    QPlainTextEdit* grid_;
    PrintNotice* notices_[notices] = {};
    int nextNotice_ = 0;
    bool walked_ = false;
    ScreenTranscript transcript_;
    int caret_ = 0;
    bool announcing_ = false;
    AccessibilityBridge* bridge_ = nullptr;
    int pendingFrom_ = -1; // where the texts not yet announced begin; -1: none

    void announce(QAccessibleEvent* event);
};

// Registers the screen box's accessible terminal with Qt; once per process, before the first window.
void installScreenBoxAccessibility();
