/*
 * Builds the environment dialog: one radio button per language from TResourceLocalizer, with each
 * button's id equal to its index in languages_. A click switches shell_.languagebase and the
 * speech interface language at once and retitles the dialog. environmentsubmenuClick syncs the
 * selection, runs the dialog, then saves the chosen base on OK or restores the one remembered at
 * opening.
 */
#include "shell/languagedialog.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "runtime/textids.h"
#include "shell/dialogvoice.h"
#include "shell/shell.h"

TForm3::TForm3(Shell& shell) : QDialog(nullptr), shell_(shell) {
    setObjectName("TForm3");
    setModal(true);
    languagergroup = new QGroupBox(this);
    languagergroup->setObjectName("languagergroup");
    languageButtons = new QButtonGroup(this);
    auto* groupLayout = new QVBoxLayout(languagergroup);

    TResourceLocalizer::listlanguages(languages_);
    for (size_t i = 0; i < languages_.size(); ++i) {
        auto* button = new QRadioButton(qtext(languages_[i].name), languagergroup);
        // checkedId returns this index, or -1 when no button is checked.
        languageButtons->addButton(button, static_cast<int>(i));
        groupLayout->addWidget(button);
    }
    if (!languages_.empty()) languageButtons->button(0)->setChecked(true);
    // idClicked fires only for user clicks, not for setChecked, so select calls
    // languagergroupClick itself.
    connect(languageButtons, &QButtonGroup::idClicked, this, &TForm3::languagergroupClick);

    okbitbtn = new QPushButton(this);
    okbitbtn->setObjectName("okbitbtn");
    okbitbtn->setDefault(true);
    cancelbitbtn = new QPushButton(this);
    cancelbitbtn->setObjectName("cancelbitbtn");
    connect(okbitbtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelbitbtn, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(okbitbtn);
    buttons->addWidget(cancelbitbtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(languagergroup);
    layout->addLayout(buttons);

    // Read before the first caption, so the initial texts are in the saved language.
    shell_.languagebase = loadlanguage(shell_.settings);
    caption();
    new DialogVoice(this, shell_.speech, shell_.runtime, shell_);
}

void TForm3::caption() {
    setWindowTitle(qtext(shell_.loadtext(txt::environmenttitle)));
    languagergroup->setTitle(qtext(shell_.loadtext(txt::languagegroup)));
    okbitbtn->setText(qtext(shell_.loadtext(txt::ok)));
    cancelbitbtn->setText(qtext(shell_.loadtext(txt::cancel)));
}

int TForm3::selectedPosition() const {
    return languageButtons->checkedId();
}

void TForm3::languagergroupClick(int position) {
    // Rejects -1 and any id past the list.
    if (position < 0 || position >= static_cast<int>(languages_.size())) return;
    shell_.languagebase = languages_[position].base;
    shell_.speech.setInterfaceLanguage(languagecode(shell_.languagebase));
    // The dialog speaks the chosen language at once.
    caption();
}

void TForm3::select(int position) {
    if (position < 0 || position >= static_cast<int>(languages_.size())) return;
    // Does nothing when the position is already checked, so the speech language is not set again.
    if (selectedPosition() != position) {
        languageButtons->button(position)->setChecked(true);
        languagergroupClick(position);
    }
}

void TForm3::environmentsubmenuClick() {
    // An index outside the list leaves the selection as it is.
    select(language::indexOf(shell_.languagebase));
    // Needed even when select changed nothing, because the language may have changed since the
    // texts were last set.
    caption();
    // Both are taken before exec, because clicks inside the dialog change them.
    const int remembered = selectedPosition();
    const int rememberedBase = shell_.languagebase;
    if (QAbstractButton* current = languageButtons->checkedButton()) current->setFocus();
    if (exec() == QDialog::Accepted) {
        try {
            // When the save fails, the message is shown and the restart notice skipped, while
            // languagebase keeps the new choice.
            savelanguage(shell_.settings, shell_.languagebase);
        } catch (const std::exception& failure) {
            shell_.showMessage(failure.what());
            return;
        }
        // Compares positions: opening on English, clicking Slovak, then English again and pressing
        // OK gives no notice.
        if (selectedPosition() != remembered) shell_.showMessage(shell_.loadtext(txt::restartneeded));
    } else {
        // Cancel leaves the language as it was when the dialog opened.
        shell_.languagebase = rememberedBase;
        // The checked button is not reset here; select fixes it the next time the dialog opens.
        shell_.speech.setInterfaceLanguage(languagecode(shell_.languagebase));
    }
}
