#pragma once
#include <QDialog>
#include <functional>

#include "runtime/hooks.h"

class QLineEdit;
class QPushButton;
class Runtime;

// The input dialog: one line typed and confirmed with Enter, shown modally by INPUT.
class TForm2 : public QDialog, public InputDialog {
    Q_OBJECT
public:
    // exitProgram saves the memory and ends the process; it returns only when the save failed.
    TForm2(Runtime& runtime, std::function<void()> exitProgram);

    std::optional<std::string> askLine() override;
    void exitprogrambtnClick();

    QLineEdit* inputedit = nullptr;
    QPushButton* Enterbitbtn = nullptr;
    QPushButton* exitprogrambtn = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    Runtime& runtime_;
    std::function<void()> exitProgram_;
};
