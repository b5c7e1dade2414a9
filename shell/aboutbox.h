#pragma once
#include <QDialog>

class QLabel;
class QPushButton;
class Shell;

// The About box: the program's name and version.
class TAboutbox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutbox(Shell& shell);
    QLabel* ProductName = nullptr;
    QLabel* Version = nullptr;
    QLabel* Comments = nullptr;
    QPushButton* OKButton = nullptr;
};
