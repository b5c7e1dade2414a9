/*
 * Gives a dialog a voice by filtering its events and speaking through SpeechOutput. The
 * constructor filters the dialog and every focusable child, and watch adds value-change hooks.
 * Window activation speaks the title (a message box: its text), a radio button's group title and
 * the focused control. saidWithWindow_ links that activation to the FocusIn that follows it, so
 * the same control is not said twice.
 */
#include "shell/dialogvoice.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QRadioButton>

#include "qt/text.h"
#include "runtime/programcommands.h"
#include "runtime/textids.h"
#include "runtime/zemcommands.h"
#include "speech/speaking.h"

namespace {

// Every '&' is removed, so "&OK" is spoken as "OK"; a doubled "&&" loses both characters.
std::string caption(const QString& text) {
    QString plain = text;
    plain.remove('&');
    return fromQtext(plain);
}

// The label that names a control, as its buddy.
const QLabel* labelOf(const QWidget* control) {
    // Searches the whole top-level window, not just the parent, so a label in another container
    // still names the control; the first match wins, and no match gives nullptr.
    const QWidget* dialog = control->window();
    for (const QLabel* label : dialog->findChildren<QLabel*>())
        if (label->buddy() == control) return label;
    return nullptr;
}

} // namespace

DialogVoice::DialogVoice(QWidget* dialog, SpeechOutput& speech, const Runtime& texts,
                         ProgramCommands& program)
    : QObject(dialog), dialog_(dialog), speech_(speech), texts_(texts), program_(program) {
    dialog_->installEventFilter(this);
    // Controls added to the dialog later are never filtered or hooked.
    for (QWidget* child : dialog_->findChildren<QWidget*>())
        if (child->focusPolicy() != Qt::NoFocus) watch(child);
}

void DialogVoice::watch(QWidget* control) {
    control->installEventFilter(this);
    if (auto* button = qobject_cast<QAbstractButton*>(control); button && button->isCheckable()) {
        // A radio button is taken by moving the focus to it, which says it already.
        if (!qobject_cast<QRadioButton*>(button))
            connect(button, &QAbstractButton::toggled, this, [this, button] {
                // Only a visible active dialog speaks, so programmatic toggles while it is hidden
                // stay silent.
                if (active()) say({describe(button)});
            });
    } else if (auto* slider = qobject_cast<QAbstractSlider*>(control)) {
        connect(slider, &QAbstractSlider::valueChanged, this, [this](int value) {
            // Only the bare number is said, for example "42"; the slider's name was already said
            // when it took focus.
            if (active()) say({std::to_string(value)});
        });
    }
}

bool DialogVoice::active() const {
    return dialog_->isVisible() && dialog_->isActiveWindow();
}

std::string DialogVoice::describe(const QWidget* control) const {
    // An empty result is skipped by say, so a null focus widget adds nothing.
    if (!control) return {};
    // Tested before QAbstractButton, which QCheckBox derives from; in the reverse order the
    // checked state would never be spoken.
    if (auto* box = qobject_cast<const QCheckBox*>(control))
        return caption(box->text()) + " " + texts_.text(box->isChecked() ? txt::checked : txt::notchecked);
    if (auto* button = qobject_cast<const QAbstractButton*>(control)) return caption(button->text());
    if (auto* slider = qobject_cast<const QAbstractSlider*>(control)) {
        const QLabel* label = labelOf(control);
        // Without a buddy label the accessible name is used, which may be empty, leaving just "
        // 42".
        const std::string name = label ? caption(label->text()) : caption(control->accessibleName());
        return name + " " + std::to_string(slider->value());
    }
    return caption(control->accessibleName());
}

void DialogVoice::say(std::initializer_list<std::string> texts, bool interrupt) {
    // Returns before voiceNeeded, so nothing is requested from the program while windows are not
    // narrated.
    if (!speech_.narratesWindows()) return;
    program_.voiceNeeded();
    if (interrupt) speech_.stopspeech();
    for (const std::string& text : texts)
        if (!text.empty()) speech_.speakinterface(text);
}

bool DialogVoice::eventFilter(QObject* watched, QEvent* event) {
    if (watched == dialog_ && event->type() == QEvent::WindowActivate && dialog_->isVisible()) {
        QWidget* focused = dialog_->focusWidget();
        std::string group;
        if (auto* radio = qobject_cast<QRadioButton*>(focused))
            if (auto* box = qobject_cast<QGroupBox*>(radio->parentWidget())) group = caption(box->title());
        // Recorded so the FocusIn that activation triggers next can recognise the control already
        // said.
        saidWithWindow_ = focused;
        if (auto* message = qobject_cast<QMessageBox*>(dialog_))
            say({fromQtext(message->text()), describe(focused)});
        else
            say({caption(dialog_->windowTitle()), group, describe(focused)});
    } else if (watched != dialog_ && event->type() == QEvent::FocusIn && active()) {
        // Focus that comes with the window's activation follows the window's title, unless it was said
        // with it already.
        const bool withWindow = static_cast<QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason;
        // Activation focus on the control just said is skipped; activation focus on another
        // control is said without interrupting the title; any other focus change interrupts
        // current speech.
        if (!withWindow || watched != saidWithWindow_)
            say({describe(static_cast<QWidget*>(watched))}, !withWindow);
        // Cleared after every handled FocusIn, so the match suppresses at most one event.
        saidWithWindow_ = nullptr;
    }
    // Events are never consumed; the dialog and controls still receive all of them.
    return QObject::eventFilter(watched, event);
}
