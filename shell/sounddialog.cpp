#include "shell/sounddialog.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>

#include "runtime/textids.h"
#include "shell/dialogvoice.h"
#include "shell/shell.h"
#include "speech/voicesettings.h"

TForm5::TForm5(Shell& shell, QAction* voiceItem) : QDialog(nullptr), shell_(shell), voiceItem_(voiceItem) {
    setObjectName("TForm5");
    setModal(true);
    setWindowTitle(qtext(shell_.loadtext(txt::soundstitle)));
    voicecheckbox = new QCheckBox(qtext(shell_.loadtext(txt::allowvoice)), this);
    voicecheckbox->setObjectName("voicecheckbox");
    zemlonsoundschk = new QCheckBox(qtext(shell_.loadtext(txt::zemlonsounds)), this);
    zemlonsoundschk->setObjectName("zemlonsoundschk");
    sndvoltrackbar = new QSlider(Qt::Horizontal, this);
    sndvoltrackbar->setObjectName("sndvoltrackbar");
    sndvoltrackbar->setRange(0, 100);
    sndvolstatic = new QLabel(qtext(shell_.loadtext(txt::soundvolume)), this);
    sndvolstatic->setObjectName("sndvolstatic");
    sndvolstatic->setBuddy(sndvoltrackbar);
    okbitbtn = new QPushButton(qtext(shell_.loadtext(txt::ok)), this);
    okbitbtn->setObjectName("okbitbtn");
    okbitbtn->setDefault(true);
    cancelbitbtn = new QPushButton(qtext(shell_.loadtext(txt::cancel)), this);
    cancelbitbtn->setObjectName("cancelbitbtn");
    connect(okbitbtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelbitbtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(zemlonsoundschk, &QCheckBox::clicked, this,
            [this] { sndvoltrackbar->setEnabled(zemlonsoundschk->isChecked()); });
    connect(sndvoltrackbar, &QSlider::valueChanged, this, [this](int position) {
        shell_.runtime.setsndvolume(volumeFor(position));
        // The new volume is heard at once, while device sounds are on.
        if (isActiveWindow()) shell_.reported([this] { shell_.runtime.playnotes({1000}, 100, 1); });
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(voicecheckbox);
    layout->addWidget(zemlonsoundschk);
    layout->addWidget(sndvolstatic);
    layout->addWidget(sndvoltrackbar);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(okbitbtn);
    buttons->addWidget(cancelbitbtn);
    layout->addLayout(buttons);
    setTabOrder(voicecheckbox, zemlonsoundschk);
    setTabOrder(zemlonsoundschk, sndvoltrackbar);
    setTabOrder(sndvoltrackbar, okbitbtn);
    setTabOrder(okbitbtn, cancelbitbtn);
    sndvoltrackbar->setAccessibleName(qtext(shell_.loadtext(txt::soundvolume)).remove('&'));
    new DialogVoice(this, shell_.speech, shell_.runtime, shell_);
}

int TForm5::positionFor(int32_t sndvolume) {
    return volumePosition(sndvolume);
}

int32_t TForm5::volumeFor(int position) {
    return volumeAtPosition(position);
}

void TForm5::soundssubmenuClick() {
    voicecheckbox->setChecked(shell_.speech.voiceallowed());
    zemlonsoundschk->setChecked(shell_.runtime.zemlonsounds());
    sndvoltrackbar->setValue(positionFor(shell_.runtime.sndvolume()));
    sndvoltrackbar->setEnabled(shell_.runtime.zemlonsounds());
    const int32_t remembered = shell_.runtime.sndvolume();
    voicecheckbox->setFocus();
    if (exec() != QDialog::Accepted) {
        shell_.runtime.setsndvolume(remembered);
        return;
    }
    if (voicecheckbox->isChecked() && !shell_.speech.voiceallowed()) {
        if (shell_.voices.available()) {
            shell_.reported([this] {
                shell_.voices.listvoices();
                shell_.voices.selectvoice();
                savevoicesettings(shell_.settings, shell_.voices);
            });
        } else {
            voicecheckbox->setChecked(false);
            shell_.showMessage(shell_.loadtext(txt::novoices));
        }
    }
    shell_.speech.setVoiceallowed(voicecheckbox->isChecked());
    if (voiceItem_) voiceItem_->setEnabled(shell_.speech.voiceallowed());
    shell_.runtime.setzemlonsounds(zemlonsoundschk->isChecked());
    shell_.reported([this] { savesettings(shell_.settings, shell_.generalSettings()); });
}
