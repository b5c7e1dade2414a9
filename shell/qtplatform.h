#pragma once
#include <QWidget>

#include "shell/shell.h"

// Message boxes of the desktop.
class QtMessageBoxes : public MessageBoxes {
public:
    void showMessage(const std::string& text) override;
};

// Ends the process at once, without the usual unwinding.
class ExitProcess : public ProcessControl {
public:
    [[noreturn]] void endProcess(int code) override;
};
