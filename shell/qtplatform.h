#pragma once
#include <QWidget>
#include <functional>

#include "shell/shell.h"

// Message boxes of the desktop.
class QtMessageBoxes : public MessageBoxes {
public:
    // The boxes speak with the shell's voice once it exists; before, they are silent.
    void speakWith(Shell* shell) { shell_ = shell; }
    void showMessage(const std::string& text) override;
    bool askYesNo(const std::string& text) override;

private:
    Shell* shell_ = nullptr;
};

// Ends the process at once, without the usual unwinding.
class ExitProcess : public ProcessControl {
public:
    [[noreturn]] void endProcess(int code) override;
};

// Asks the X server to send a held key's repeats as presses only, without the release before each
// (XKB's detectable auto-repeat), so that a release always means the key came up. Does nothing on other
// platforms or where the server cannot; the windows also treat a press of a held key as no new press.
void requestDetectableAutoRepeat();

// Whether the desktop says a screen reader is running (the accessibility bus's ScreenReaderEnabled);
// false where there is no such bus or it does not answer within a moment.
bool screenReaderRunning();

// Follows the desktop's word that a screen reader runs (the accessibility bus's ScreenReaderEnabled):
// `changed` hears it when the bus answers, which does not hold up the start, and whenever it changes.
class ScreenReaderWatch : public QObject {
    Q_OBJECT
public:
    explicit ScreenReaderWatch(std::function<void(bool)> changed);

private slots:
    void propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList&);

private:
    std::function<void(bool)> changed_;
};

// Sends the program's own windows a message that means nothing, which makes Qt's X11 connection hand
// over the input it held back during a pause (it does so only when another event of its own arrives).
// Does nothing on other platforms or before a window exists.
void wakeForHeldInput();
