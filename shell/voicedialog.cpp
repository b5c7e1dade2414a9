#include "shell/voicedialog.h"

#include <QAccessible>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include "qt/text.h"
#include "runtime/settingsfile.h"
#include "runtime/textids.h"
#include "runtime/zemcommands.h"
#include "speech/speaking.h"
#include "speech/voices.h"
#include "speech/voicesettings.h"

TForm4::TForm4(Runtime& runtime, SpeechOutput& speech, VoiceSelection& voices, SettingsFile& settings,
               ProgramCommands& program)
    : QDialog(nullptr), runtime_(runtime), speech_(speech), voices_(voices), settings_(settings),
      program_(program) {
    setObjectName("TForm4");
    setModal(true);
    auto label = [this](const char* name, int text) {
        auto* l = new QLabel(qtext(runtime_.text(text)), this);
        l->setObjectName(name);
        return l;
    };
    auto slider = [this](const char* name, TrackBar attribute) {
        auto* s = new QSlider(Qt::Horizontal, this);
        s->setObjectName(name);
        s->setRange(0, 10);
        s->setEnabled(false);
        s->installEventFilter(this);
        connect(s, &QSlider::valueChanged, this,
                [this, attribute](int position) { voices_.setPosition(attribute, position); });
        return s;
    };
    voicelist = new QListWidget(this);
    voicelist->setObjectName("voicelist");
    voicelist->installEventFilter(this);
    voicestatic = label("voicestatic", txt::voiceslabel);
    voicestatic->setBuddy(voicelist);
    pitchtb = slider("pitchtb", TrackBar::pitch);
    pitchstatic = label("pitchstatic", txt::pitchlabel);
    speedtb = slider("speedtb", TrackBar::speed);
    speedstatic = label("speedstatic", txt::speedlabel);
    volumetb = slider("volumetb", TrackBar::volume);
    volumestatic = label("volumestatic", txt::volumelabel);
    for (QLabel* l : {pitchstatic, speedstatic, volumestatic})
        l->setEnabled(false);
    pitchstatic->setBuddy(pitchtb);
    speedstatic->setBuddy(speedtb);
    volumestatic->setBuddy(volumetb);
    vyberhlasbitbtn = new QPushButton(qtext(runtime_.text(txt::choosevoice)), this);
    vyberhlasbitbtn->setObjectName("vyberhlasbitbtn");
    vyberhlasbitbtn->setDefault(true);
    closebitbtn = new QPushButton(qtext(runtime_.text(txt::close)), this);
    closebitbtn->setObjectName("closebitbtn");
    for (QPushButton* b : {vyberhlasbitbtn, closebitbtn})
        b->installEventFilter(this);
    connect(vyberhlasbitbtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(closebitbtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(voicelist, &QListWidget::currentRowChanged, this, [this](int row) {
        voices_.selected = row;
        voices_.voicelistClick(isActiveWindow());
    });

    auto* grid = new QGridLayout;
    grid->addWidget(voicestatic, 0, 0);
    grid->addWidget(voicelist, 0, 1);
    grid->addWidget(pitchstatic, 1, 0);
    grid->addWidget(pitchtb, 1, 1);
    grid->addWidget(speedstatic, 2, 0);
    grid->addWidget(speedtb, 2, 1);
    grid->addWidget(volumestatic, 3, 0);
    grid->addWidget(volumetb, 3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(vyberhlasbitbtn);
    buttons->addWidget(closebitbtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    setTabOrder(voicelist, pitchtb);
    setTabOrder(pitchtb, speedtb);
    setTabOrder(speedtb, volumetb);
    setTabOrder(volumetb, vyberhlasbitbtn);
    setTabOrder(vyberhlasbitbtn, closebitbtn);
    setWindowTitle(qtext(runtime_.text(txt::voicetitle)));
    // The labels name the controls for a screen reader too.
    voicelist->setAccessibleName(voicestatic->text().remove('&'));
    pitchtb->setAccessibleName(pitchstatic->text().remove('&'));
    speedtb->setAccessibleName(speedstatic->text().remove('&'));
    volumetb->setAccessibleName(volumestatic->text().remove('&'));

    voices_.setView(this);
    speech_.setVoiceallowed(settings_.readBool("voice", "voiceallowed", true));
    // The voices are listed when first needed (the dialog opened, a game started): listing reads every
    // voice file of the engine, which would hold up the main window at start-up.
    voicesChanged();
}

TForm4::~TForm4() {
    if (voices_.view() == this) voices_.setView(nullptr);
}

void TForm4::voicesChanged() {
    // A list view announces a new current row as its focus even while hidden, which sends a screen
    // reader's focus into a window nobody sees: a hidden dialog's list is filled when it is shown.
    if (!isVisible()) {
        listStale_ = true;
        return;
    }
    listStale_ = false;
    const QSignalBlocker blocker(voicelist);
    voicelist->clear();
    for (const auto& name : voices_.voicelist)
        voicelist->addItem(qtext(name));
    voicelist->setCurrentRow(voices_.selected);
}

QSlider* TForm4::slider(TrackBar attribute) const {
    return attribute == TrackBar::speed ? speedtb : attribute == TrackBar::pitch ? pitchtb : volumetb;
}

void TForm4::trackbarsChanged(const VoiceTrackBars& bars) {
    for (auto [attribute, setup] :
         {std::pair{TrackBar::speed, bars.speed}, std::pair{TrackBar::pitch, bars.pitch},
          std::pair{TrackBar::volume, bars.volume}}) {
        QSlider* s = slider(attribute);
        const QSignalBlocker blocker(s);
        s->setRange(setup.minimum, setup.maximum);
        s->setValue(setup.position);
        if (setup.tickFrequency) s->setTickInterval(*setup.tickFrequency);
        s->setEnabled(true);
    }
    for (QLabel* l : {pitchstatic, speedstatic, volumestatic})
        l->setEnabled(true);
}

void TForm4::positionChanged(TrackBar attribute, int position) {
    QSlider* s = slider(attribute);
    {
        const QSignalBlocker blocker(s);
        s->setValue(position);
    }
    // A screen reader says a slider's new value as its own.
    if (isActiveWindow() && speech_.narratesWindows()) speech_.speak(std::to_string(position));
}

std::string TForm4::caption(QLabel* label) const {
    return fromQtext(label->text());
}

void TForm4::stop() {
    if (speech_.selectable() && speech_.voiceselected()) speech_.selectable()->audioReset();
}

bool TForm4::event(QEvent* event) {
    if (event->type() == QEvent::Show && listStale_) voicesChanged();
    if (event->type() == QEvent::WindowActivate && isVisible()) {
        if (speech_.narratesWindows()) {
            speech_.speak(runtime_.text(txt::voicetitle));
            speech_.speak(caption(voicestatic) + " " + voices_.selectedName());
        }
        voicedialogannounced = true;
    } else if (event->type() == QEvent::Close || event->type() == QEvent::Hide) {
        voicedialogannounced = false;
    }
    return QDialog::event(event);
}

void TForm4::announceCurrentVoice() {
    if (!QAccessible::isActive() || !voicelist->hasFocus() || !isActiveWindow()) return;
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(voicelist);
    QAccessibleTableInterface* table = list ? list->tableInterface() : nullptr;
    QAccessibleInterface* current = table ? table->cellAt(voicelist->currentRow(), 0) : nullptr;
    if (!current) return;
    QAccessibleEvent focus(current, QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
}

bool TForm4::eventFilter(QObject* watched, QEvent* event) {
    // A screen reader given the list's focus names the list and its length only: the current voice is
    // handed to it as the focus once the list has it.
    if (watched == voicelist && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, this, [this] { announceCurrentVoice(); });
    // Focus that comes with the window's activation is covered by the dialog's own announcement.
    if (event->type() == QEvent::FocusIn && speech_.narratesWindows() &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason) {
        if (watched == voicelist) {
            if (voicedialogannounced) {
                if (isActiveWindow()) stop();
                speech_.speak(caption(voicestatic) + " " + voices_.selectedName());
            }
        } else if (auto* slider = qobject_cast<QSlider*>(watched)) {
            if (isActiveWindow()) stop();
            QLabel* label = slider == pitchtb ? pitchstatic : slider == speedtb ? speedstatic : volumestatic;
            speech_.speak(caption(label) + " " + std::to_string(slider->value()));
        } else if (auto* button = qobject_cast<QPushButton*>(watched)) {
            if (isActiveWindow()) stop();
            speech_.speak(fromQtext(button->text()));
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TForm4::VoicesubmenuClick() {
    if (!speech_.voiceallowed()) {
        program_.report(runtime_.text(txt::voicenotallowed));
        return;
    }
    if (voices_.voicelist.empty()) voices_.listvoices();
    // Before the first game no voice is current yet: the stored one is taken, as the Start command does,
    // and only when none is stored is the default chosen and stored.
    if (!speech_.engineready()) loadvoicesettings(settings_, voices_, runtime_);
    if (!speech_.engineready()) {
        voices_.selectvoice();
        savevoicesettings(settings_, voices_);
    }
    loadvoicesettings(settings_, voices_, runtime_);
    voicelist->setFocus();
    if (exec() == QDialog::Accepted) {
        savevoicesettings(settings_, voices_);
        loadvoicesettings(settings_, voices_, runtime_);
        speech_.speak(runtime_.text(txt::voiceselected));
    } else if (speech_.narratesWindows()) {
        // A screen reader names the main window by itself when it is back.
        speech_.speak(program_.mainTitle());
    }
}
