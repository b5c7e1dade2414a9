/*
 * Builds a modal About dialog: a raised panel holds the program title, a version line and an empty
 * word-wrapped comments label, and below it an OK button accepts the dialog. Every caption is
 * loaded through the shell, so it is in the interface language in use when the box is constructed.
 */
#include "shell/aboutbox.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "runtime/textids.h"
#include "shell/dialogvoice.h"
#include "shell/shell.h"

TAboutbox::TAboutbox(Shell& shell) : QDialog(nullptr) {
    setObjectName("TAboutbox");
    setModal(true);
    setWindowTitle(qtext(shell.loadtext(txt::abouttitle)));
    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    ProductName = new QLabel(qtext(shell.loadtext(txt::programtitle)), panel);
    ProductName->setObjectName("ProductName");
    // The adjacent string literals join at compile time, so KALVO_VERSION must be a string literal
    // macro; the label reads as the loaded word, a space, then the version.
    Version = new QLabel(qtext(shell.loadtext(txt::version)) + " " KALVO_VERSION, panel);
    Version->setObjectName("Version");
    Comments = new QLabel(panel);
    Comments->setObjectName("Comments");
    Comments->setWordWrap(true);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->addWidget(ProductName);
    panelLayout->addWidget(Version);
    panelLayout->addWidget(Comments);
    OKButton = new QPushButton(qtext(shell.loadtext(txt::ok)), this);
    OKButton->setObjectName("OKButton");
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addWidget(OKButton);
    // Made last because the voice watches only the focusable children that exist when it is built;
    // the dialog is its parent and owns it.
    new DialogVoice(this, shell.speech, shell.runtime, shell);
}
