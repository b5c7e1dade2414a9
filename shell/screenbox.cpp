#include "shell/screenbox.h"

#include <QLabel>
#include <QStatusBar>

#include <QAccessibleWidget>
#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QVBoxLayout>

#include "qt/text.h"

ScreenTranscript::Change ScreenTranscript::append(const QString& text) {
    QString line = text;
    for (QChar& c : line)
        if (c.unicode() < 32) c = ' ';
    while (!line.isEmpty() && line.back() == ' ')
        line.chop(1);
    Change change;
    if (line.isEmpty()) return change;
    if (lines_ >= maxLines_) {
        // A fifth of the lines at once, so that cuts (which a screen reader hears about) stay rare.
        const int cut = std::max(1, maxLines_ / 5);
        int end = 0;
        for (int i = 0; i < cut; ++i)
            end = text_.indexOf('\n', end) + 1;
        change.removed = end;
        change.removedText = text_.left(end);
        text_.remove(0, end);
        lines_ -= cut;
    }
    // The line break comes before the text, so that the caret ends on the text's own line; only the text
    // is announced as inserted, so that a screen reader that presents whole lines says this line alone
    // and not the one before it again.
    if (lines_ > 0) text_ += '\n';
    change.position = static_cast<int>(text_.size());
    change.inserted = line;
    text_ += line;
    ++lines_;
    return change;
}

namespace {

// The terminal a screen reader sees: the transcript's text and caret, and no children (the grid inside
// is for the eyes).
class ScreenBoxAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit ScreenBoxAccessible(ScreenBox* box) : QAccessibleWidget(box, QAccessible::Terminal), box_(box) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        state.multiLine = true;
        state.selectableText = true;
        return state;
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text type) const override {
        if (type == QAccessible::Value) return {};
        return QAccessibleWidget::text(type);
    }

    // The text interface.
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return box_->caret(); }
    void setCursorPosition(int position) override { box_->setCaret(position); }
    QString text(int start, int end) const override {
        const QString& all = box_->transcript().text();
        start = std::clamp(start, 0, static_cast<int>(all.size()));
        end = end < 0 ? static_cast<int>(all.size()) : std::clamp(end, start, static_cast<int>(all.size()));
        return all.mid(start, end - start);
    }
    int characterCount() const override { return static_cast<int>(box_->transcript().text().size()); }
    QRect characterRect(int) const override { return rect(); }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* start, int* end) const override {
        *start = 0;
        *end = characterCount();
        return {};
    }

private:
    ScreenBox* box_;
};

// The grid as a plain object without text: the toolkit's accessibility bridge drops text events of an
// object that has no text.
class ScreenGridAccessible : public QAccessibleWidget {
public:
    explicit ScreenGridAccessible(QWidget* grid) : QAccessibleWidget(grid, QAccessible::Client) {}
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
};

// The notice's text is its label's, read as the notification's own: the notice itself has no name.
class PrintNoticeAccessible : public QAccessibleWidget {
public:
    explicit PrintNoticeAccessible(PrintNotice* notice)
        : QAccessibleWidget(notice, QAccessible::Notification) {}
    QString text(QAccessible::Text) const override { return {}; }
};

QAccessibleInterface* screenBoxFactory(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    if (className == QLatin1String("PrintNotice"))
        return new PrintNoticeAccessible(static_cast<PrintNotice*>(object));
    if (className == QLatin1String("ScreenBox"))
        return new ScreenBoxAccessible(static_cast<ScreenBox*>(object));
    if (className == QLatin1String("ScreenGrid"))
        return new ScreenGridAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

void installScreenBoxAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(screenBoxFactory);
        return true;
    }();
    (void)installed;
}

PrintNotice::PrintNotice(QWidget* parent) : QWidget(parent) {
    setObjectName("notice");
    setFocusPolicy(Qt::NoFocus);
    label_ = new QLabel(this);
    label_->setFocusPolicy(Qt::NoFocus);
    label_->setTextFormat(Qt::PlainText);
    hide();
}

void PrintNotice::notify(const QString& text) {
    // Each showing is a new notification; the text changes while hidden, so that nothing announces it.
    hide();
    label_->setText(QString(text).replace('\n', "  "));
    show();
}

QString PrintNotice::text() const {
    return label_->text();
}

ScreenBox::ScreenBox(QWidget* parent) : QWidget(parent) {
    setObjectName("screenbox");
    setFocusPolicy(Qt::StrongFocus);
    grid_ = new ScreenGrid(this);
    grid_->setObjectName("printmemo");
    grid_->setReadOnly(true);
    // Focus stays on the box; the grid can still be selected with the mouse, so that its text can be
    // copied out.
    grid_->setFocusPolicy(Qt::NoFocus);
    grid_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid_->setLineWrapMode(QPlainTextEdit::NoWrap);
    grid_->setFont(QFont("Monospace"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid_);
    // Out of the layout and a pixel small: it is there for a screen reader, not for the eyes.
    auto* bar = new QStatusBar(this);
    bar->setSizeGripEnabled(false);
    bar->setFocusPolicy(Qt::NoFocus);
    bar->setGeometry(0, 0, 1, 1);
    for (auto*& notice : notices_)
        notice = new PrintNotice(bar);
}

void ScreenBox::showScreen(const QStringList& lines, int row, int column) {
    // The grid's own caret never moves (each move would be sent to a screen reader): the printing
    // position is kept in view by scrolling, and marked.
    grid_->setPlainText(lines.join('\n'));
    QTextCursor cell(grid_->document()->findBlockByNumber(row));
    cell.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor,
                      std::min(column, cell.block().length() - 1));
    QScrollBar* bar = grid_->verticalScrollBar();
    const int visibleLines = std::max(1, grid_->viewport()->height() / grid_->fontMetrics().lineSpacing());
    if (row < bar->value())
        bar->setValue(row);
    else if (row >= bar->value() + visibleLines)
        bar->setValue(row - visibleLines + 1);
    QTextEdit::ExtraSelection mark;
    mark.cursor = cell;
    mark.cursor.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor);
    mark.format.setBackground(grid_->palette().text());
    mark.format.setForeground(grid_->palette().base());
    grid_->setExtraSelections({mark});
}

int ScreenBox::printingRow() const {
    const auto marks = grid_->extraSelections();
    return marks.isEmpty() ? -1 : grid_->document()->findBlock(marks.first().cursor.anchor()).blockNumber();
}

void ScreenBox::setCaret(int position) {
    caret_ = std::clamp(position, 0, static_cast<int>(transcript_.text().size()));
}

void ScreenBox::present(const std::string& text) {
    // Just after a dialog closes it may still be the active window for a moment, though hidden.
    QWidget* active = QApplication::activeWindow();
    if (active && active != window() && active->isVisible()) return;
    // A cut shifts every offset: what is pending goes out before it.
    if (transcript_.full()) announcePending();
    const ScreenTranscript::Change change = transcript_.append(qtext(text));
    if (change.empty()) return;
    caret_ = static_cast<int>(transcript_.text().size());
    if (!announcing_) return;
    if (change.removed > 0) {
        QAccessibleTextRemoveEvent removed(this, 0, change.removedText);
        announce(&removed);
    }
    if (pendingFrom_ < 0) {
        pendingFrom_ = change.position;
        QMetaObject::invokeMethod(this, &ScreenBox::announcePending, Qt::QueuedConnection);
    }
}

void ScreenBox::announcePending() {
    if (pendingFrom_ < 0) return;
    const int from = std::min(pendingFrom_, static_cast<int>(transcript_.text().size()));
    pendingFrom_ = -1;
    if (!announcing_) return;
    // The caret first: a screen reader refreshing its braille line for it ends the flash of a notification
    // shown before, and after the flash shows the line the caret is on. While the last key was one that
    // walks (the cards' arrows) it stays where it was: the screen reader would take a move for the key's
    // and say the character at the caret, a blank.
    if (!walked_) {
        QAccessibleTextCursorEvent moved(this, caret_);
        announce(&moved);
    }
    // A screen reader speaks a background program's notifications too: only the active window's are shown.
    if (!window()->isActiveWindow()) return;
    notices_[nextNotice_]->notify(transcript_.text().mid(from));
    nextNotice_ = (nextNotice_ + 1) % notices;
}

void ScreenBox::announce(QAccessibleEvent* event) {
    if (bridge_)
        bridge_->update(event);
    else
        QAccessible::updateAccessibility(event);
}
