/*
 * Runs the modal voice dialog: a list of the selectable engine's voices and three track bars for
 * pitch, speed and volume, which stay disabled until the voice selection publishes their ranges.
 * Picking a row hands it to the voice selection. Moving a bar cuts the current speech and injects
 * a tag for the new value into the selectable engine. Focus changes and the window's activation
 * are spoken, gated by voicedialogannounced, and the chosen voice and bar positions are read from
 * and written to the Voice section of the settings around each run.
 */
#include "speech/voicedialog.h"

#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>

#include "runtime/qttext.h"
#include "runtime/settingsfile.h"
#include "runtime/zemcommands.h"
#include "speech/speaking.h"
#include "speech/voices.h"

TForm4::TForm4(Runtime& runtime, SpeechOutput& speech, VoiceSelection& voices, SettingsFile& settings,
               Shell shell)
    : QDialog(nullptr), runtime_(runtime), speech_(speech), voices_(voices), settings_(settings),
      shell_(std::move(shell)) {
    setObjectName("TForm4");
    setModal(true);
    auto label = [this](const char* name, int text) {
        auto* l = new QLabel(qtext(runtime_.text(text)), this);
        l->setObjectName(name);
        return l;
    };
    auto slider = [this](const char* name) {
        auto* s = new QSlider(Qt::Horizontal, this);
        s->setObjectName(name);
        s->setRange(0, 10);
        s->setEnabled(false);
        // The filter lets eventFilter speak the bar's caption and value when the bar gains focus.
        s->installEventFilter(this);
        // Fires on every value change, including setValue calls from publish and
        // loadvoicesettings, not only the player's moves.
        connect(s, &QSlider::valueChanged, this, [this, s](int position) { trackbarChanged(s, position); });
        return s;
    };
    voicelist = new QListWidget(this);
    voicelist->setObjectName("voicelist");
    voicelist->installEventFilter(this);
    voicestatic = label("voicestatic", 12);
    voicestatic->setBuddy(voicelist);
    pitchtb = slider("pitchtb");
    pitchstatic = label("pitchstatic", 13);
    speedtb = slider("speedtb");
    speedstatic = label("speedstatic", 14);
    volumetb = slider("volumetb");
    volumestatic = label("volumestatic", 15);
    for (QLabel* l : {pitchstatic, speedstatic, volumestatic})
        l->setEnabled(false);
    pitchstatic->setBuddy(pitchtb);
    speedstatic->setBuddy(speedtb);
    volumestatic->setBuddy(volumetb);
    vyberhlasbitbtn = new QPushButton(qtext(runtime_.text(16)), this);
    vyberhlasbitbtn->setObjectName("vyberhlasbitbtn");
    vyberhlasbitbtn->setDefault(true);
    closebitbtn = new QPushButton(qtext(runtime_.text(17)), this);
    closebitbtn->setObjectName("closebitbtn");
    for (QPushButton* b : {vyberhlasbitbtn, closebitbtn})
        b->installEventFilter(this);
    connect(vyberhlasbitbtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(closebitbtn, &QPushButton::clicked, this, &QDialog::reject);
    // Not reached while fillList rebuilds the list, since it blocks this signal; voicelistClick is
    // told whether the dialog is the active window.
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
    setWindowTitle(qtext(runtime_.text(11)));

    // The range is set before the value because QSlider clamps a value to the range it has at that
    // moment. The value's change then reaches the engine through trackbarChanged.
    voices_.publish = [this](const VoiceTrackBars& bars) {
        auto setup = [](QSlider* s, const TrackBarSetup& t) {
            s->setRange(t.minimum, t.maximum);
            s->setValue(t.position);
            if (t.tickFrequency) s->setTickInterval(*t.tickFrequency);
            s->setEnabled(true);
        };
        setup(speedtb, bars.speed);
        setup(pitchtb, bars.pitch);
        setup(volumetb, bars.volume);
        for (QLabel* l : {pitchstatic, speedstatic, volumestatic})
            l->setEnabled(true);
    };

    speech_.voiceallowed = settings_.readBool("voice", "voiceallowed", true);
    if (speech_.voiceallowed) voices_.listvoices();
    fillList();
}

void TForm4::fillList() {
    // Without the blocker, clearing and refilling would report row changes to the voice selection.
    // A selected of -1 leaves no row current.
    const QSignalBlocker blocker(voicelist);
    voicelist->clear();
    for (const auto& name : voices_.voicelist)
        voicelist->addItem(qtext(name));
    voicelist->setCurrentRow(voices_.selected);
}

std::string TForm4::caption(QLabel* label) const {
    return fromQtext(label->text());
}

std::string TForm4::selectedName() const {
    const int row = voices_.selected;
    // A selected of -1, or one at or past the list's end, gives an empty name, which
    // savevoicesettings takes as nothing to store.
    return row >= 0 && row < static_cast<int>(voices_.voicelist.size()) ? voices_.voicelist[row]
                                                                        : std::string();
}

void TForm4::stop() {
    // Only an engine with a voice selected has speech to cut; otherwise the reset is skipped.
    if (speech_.selectable() && speech_.voiceselected) speech_.selectable()->audioReset();
}

void TForm4::trackbarChanged(QSlider* slider, int position) {
    // Speech still playing is cut first so the new value is heard at once. The position is spoken
    // only while the dialog is active, so bars set while it is hidden stay silent. For example,
    // the speed bar moved to 5 injects speedtag(5) and says "5".
    stop();
    const std::string tag = slider == speedtb   ? speedtag(position)
                            : slider == pitchtb ? pitchtag(position)
                                                : volumetag(position);
    if (speech_.selectable() && speech_.voiceselected) speech_.selectable()->inject(tag);
    if (isActiveWindow()) speech_.speak(std::to_string(position));
}

bool TForm4::event(QEvent* event) {
    // Each activation of the visible dialog says its title and the current voice. The flag then
    // lets focus on the list be spoken; closing or hiding clears it, so the next showing announces
    // afresh.
    if (event->type() == QEvent::WindowActivate && isVisible()) {
        speech_.speak(runtime_.text(11));
        speech_.speak(caption(voicestatic) + " " + selectedName());
        voicedialogannounced = true;
    } else if (event->type() == QEvent::Close || event->type() == QEvent::Hide) {
        voicedialogannounced = false;
    }
    return QDialog::event(event);
}

bool TForm4::eventFilter(QObject* watched, QEvent* event) {
    // Focus that comes with the window's activation is covered by the dialog's own announcement.
    if (event->type() == QEvent::FocusIn &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason) {
        if (watched == voicelist) {
            // Focus reaching the list before the dialog has announced itself stays silent.
            if (voicedialogannounced) {
                if (isActiveWindow()) stop();
                speech_.speak(caption(voicestatic) + " " + selectedName());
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

void TForm4::loadvoicesettings() {
    if (!speech_.voiceallowed) return;
    const std::string person = settings_.readString("Voice", "person");
    if (person.empty()) return;
    const QString wanted = qtext(person);
    int found = -1;
    // Names are compared without regard to case, and the first match wins.
    for (size_t i = 0; i < voices_.voicelist.size() && found < 0; ++i)
        if (qtext(voices_.voicelist[i]).compare(wanted, Qt::CaseInsensitive) == 0)
            found = static_cast<int>(i);
    // A stored name that matches no listed voice is handed, after text 43, to runtime_.endProcess.
    if (found < 0) runtime_.endProcess(runtime_.text(43) + " " + person);
    voices_.selected = found;
    fillList();
    // fillList blocks the row signal, so the click is made here by hand before the voice is
    // selected.
    voices_.voicelistClick(isActiveWindow());
    voices_.selectvoice();
    // Values outside a track bar's range move to its nearer end; every change reaches the engine.
    pitchtb->setValue(static_cast<int>(settings_.readInteger("Voice", "pitch", 0)));
    speedtb->setValue(static_cast<int>(settings_.readInteger("Voice", "speed", 0)));
    volumetb->setValue(static_cast<int>(settings_.readInteger("Voice", "volume", 255)));
}

void TForm4::savevoicesettings() {
    // With no voice selected there is no name to store; nothing is written, as nothing could be read back.
    const std::string name = selectedName();
    if (name.empty()) return;
    settings_.writeString("Voice", "person", name);
    settings_.writeInteger("Voice", "pitch", pitchtb->value());
    settings_.writeInteger("Voice", "speed", speedtb->value());
    settings_.writeInteger("Voice", "volume", volumetb->value());
}

void TForm4::VoicesubmenuClick() {
    if (!speech_.voiceallowed) {
        shell_.showMessage(runtime_.text(18));
        return;
    }
    // An empty list is fetched here, as when the constructor skipped listing.
    if (voices_.voicelist.empty()) {
        voices_.listvoices();
        fillList();
    }
    // With the engine not yet ready, the current voice is selected and stored first, so the
    // loadvoicesettings below has a person to read back.
    if (!speech_.engineready) {
        voices_.selectvoice();
        savevoicesettings();
    }
    loadvoicesettings();
    voicelist->setFocus();
    // Accepting stores the voice and bars, then reads them back through the same path as at
    // start-up. Cancelling writes nothing and says the main window's title, or nothing when the
    // shell has none.
    if (exec() == QDialog::Accepted) {
        savevoicesettings();
        loadvoicesettings();
        speech_.speak(runtime_.text(19));
    } else {
        speech_.speak(shell_.mainTitle ? shell_.mainTitle() : std::string());
    }
}
