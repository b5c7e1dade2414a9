#include "shell/qtplatform.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdlib>

void QtMessageBoxes::showMessage(const std::string& text) {
    QWidget* parent = QApplication::activeWindow();
    QMessageBox::information(parent, parent ? parent->windowTitle() : QString(), qtext(text));
}

void ExitProcess::endProcess(int code) {
    std::_Exit(code);
}
