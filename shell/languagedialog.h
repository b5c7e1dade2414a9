#pragma once
#include <QDialog>
#include <vector>

#include "shell/texts.h"

class QButtonGroup;
class QGroupBox;
class QPushButton;
class Shell;

// The environment dialog: the choice of the interface language, applied at the next start.
class TForm3 : public QDialog {
    Q_OBJECT
public:
    explicit TForm3(Shell& shell);

    // The Settings menu's environment command: shows the dialog modally and stores the choice on OK.
    void environmentsubmenuClick();
    void languagergroupClick(int position);

    int selectedPosition() const;

    QGroupBox* languagergroup = nullptr;
    QButtonGroup* languageButtons = nullptr;
    QPushButton* okbitbtn = nullptr;
    QPushButton* cancelbitbtn = nullptr;

private:
    void caption();
    void select(int position);

    Shell& shell_;
    std::vector<LanguageItem> languages_;
};
