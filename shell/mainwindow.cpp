#include "shell/mainwindow.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTimer>

#include "input/reviewwindow.h"
#include "runtime/keycodes.h"
#include "runtime/textids.h"
#include "shell/aboutbox.h"
#include "shell/keyshelp.h"
#include "shell/languagedialog.h"
#include "shell/screenbox.h"
#include "shell/shell.h"
#include "shell/sounddialog.h"
#include "shell/voicedialog.h"

namespace {

// How often the sound output is asked whether it is still there (a cheap question) and, while it is not,
// opened again.
constexpr int soundWatchInterval = 500;

// A switch's new state: by the time its handler runs, the action has turned its check mark over.
bool switchedOn(const QAction* item) {
    return item->isChecked();
}

} // namespace

TForm1::TForm1(Shell& shell, SoundOpening soundOpening)
    : shell_(shell), keys_(shell.runtime, keyState_, shell, &shell.braille) {
    setObjectName("TForm1");
    resize(500, 350);
    screenbox = new ScreenBox(this);
    printmemo = screenbox->grid();
    setCentralWidget(screenbox);
    screenbox->setFocus();
    Timer = new QTimer(this);
    Timer->setObjectName("Timer");
    Timer->setTimerType(Qt::PreciseTimer);
    Timer->setSingleShot(false);
    connect(Timer, &QTimer::timeout, this, [this] { shell_.runtime.noteTimerTick(); });
    screenbox->installEventFilter(this);
    buildMenu();
    shell_.speech.setScreenReader(screenbox);
    // The display is the program's while one of its windows has the focus.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        shell_.brailledisplay.setFocused(state == Qt::ApplicationActive);
    });
    shell_.brailledisplay.setFocused(QGuiApplication::applicationState() == Qt::ApplicationActive);
    shell_.runtime.setScreenObserver(this);
    shell_.runtime.setNoteTimer(this);
    // A sound server that went away is noticed, and the output opened again once it is back, within this
    // time even while no key comes.
    auto* soundWatch = new QTimer(this);
    soundWatch->setObjectName("soundWatch");
    connect(soundWatch, &QTimer::timeout, this, [this] { shell_.checkSound(); });
    soundWatch->start(soundWatchInterval);
    startupSequence(soundOpening);
}

TForm1::~TForm1() {
    shell_.speech.setScreenReader(nullptr);
    shell_.runtime.setScreenObserver(nullptr);
    shell_.runtime.setNoteTimer(nullptr);
    shell_.releaseSound();
}

void TForm1::buildMenu() {
    auto item = [this](QMenu* menu, const char* name, const QKeySequence& shortcut, auto handler) {
        QAction* action = menu->addAction(QString());
        action->setObjectName(name);
        action->setShortcut(shortcut);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    Programmenu = menuBar()->addMenu(QString());
    Programmenu->setObjectName("Programmenu");
    Startsubmenu = item(Programmenu, "Startsubmenu", QKeySequence("Ctrl+S"), &TForm1::StartsubmenuClick);
    exitsubmenu = item(Programmenu, "exitsubmenu", QKeySequence(), &TForm1::exitsubmenuClick);

    settingsmenu = menuBar()->addMenu(QString());
    settingsmenu->setObjectName("settingsmenu");
    braillekeyboarditem =
        item(settingsmenu, "braillekeyboarditem", QKeySequence("Ctrl+B"), &TForm1::braillekeyboarditemClick);
    braillekeyboarditem->setCheckable(true);
    soundssubmenu = item(settingsmenu, "soundssubmenu", QKeySequence("Ctrl+D"), [this] {
        if (soundDialog_) soundDialog_->soundssubmenuClick();
    });
    Voicesubmenu = item(settingsmenu, "Voicesubmenu", QKeySequence("Ctrl+H"), [this] {
        if (voiceDialog_) shell_.reported([this] { voiceDialog_->VoicesubmenuClick(); });
    });
    usesapi5submenu =
        item(settingsmenu, "usesapi5submenu", QKeySequence("Ctrl+P"), &TForm1::usesapi5submenuClick);
    usesapi5submenu->setCheckable(true);
    screenreaderitem =
        item(settingsmenu, "screenreaderitem", QKeySequence("Ctrl+R"), &TForm1::screenreaderitemClick);
    screenreaderitem->setCheckable(true);
    brailledisplayitem =
        item(settingsmenu, "brailledisplayitem", QKeySequence(), &TForm1::brailledisplayitemClick);
    brailledisplayitem->setCheckable(true);
    verboseitem = item(settingsmenu, "verboseitem", QKeySequence(), &TForm1::verboseitemClick);
    verboseitem->setCheckable(true);
    patiencemenu = settingsmenu->addMenu(QString());
    patiencemenu->setObjectName("patiencemenu");
    auto* patiences = new QActionGroup(this);
    const char* patienceNames[] = {"patiencestandard", "patiencetwice", "patienceunlimited"};
    for (int i = 0; i < 3; ++i) {
        const auto patience = static_cast<Patience>(i);
        patienceitems[i] = item(patiencemenu, patienceNames[i], QKeySequence(),
                                [this, patience] { patienceitemClick(patience); });
        patienceitems[i]->setCheckable(true);
        patiences->addAction(patienceitems[i]);
    }
    environmentsubmenu =
        item(settingsmenu, "environmentsubmenu", QKeySequence("Ctrl+E"), &TForm1::environmentsubmenuClick);

    helpmenu = menuBar()->addMenu(QString());
    helpmenu->setObjectName("helpmenu");
    keysitem = item(helpmenu, "keysitem", QKeySequence(Qt::Key_F1), &TForm1::keysitemClick);
    aboutsubmenu = item(helpmenu, "aboutsubmenu", QKeySequence(), [this] {
        if (aboutBox_) aboutBox_->exec();
    });

    for (QMenu* menu : {Programmenu, settingsmenu, patiencemenu, helpmenu})
        connect(menu, &QMenu::aboutToHide, this, &TForm1::returnKeysFromMenuBar);
    menuBar()->installEventFilter(this);
}

void TForm1::returnKeysFromMenuBar() {
    QTimer::singleShot(0, this, [this] {
        if (!QApplication::activePopupWidget() && menuBar()->hasFocus())
            screenbox->setFocus(Qt::OtherFocusReason);
    });
}

void TForm1::startupSequence(SoundOpening soundOpening) {
    shell_.loadlanguage();
    setWindowTitle(qtext(shell_.mainTitle()));
    Programmenu->setTitle(qtext(shell_.loadtext(txt::programmenu)));
    Startsubmenu->setText(qtext(shell_.loadtext(txt::startitem)));
    exitsubmenu->setText(qtext(shell_.loadtext(txt::exititem)));
    settingsmenu->setTitle(qtext(shell_.loadtext(txt::settingsmenu)));
    braillekeyboarditem->setText(qtext(shell_.loadtext(txt::braillekeyboard)));
    soundssubmenu->setText(qtext(shell_.loadtext(txt::soundsitem)) + "...");
    Voicesubmenu->setText(qtext(shell_.loadtext(txt::voiceitem)) + "...");
    usesapi5submenu->setText(qtext(shell_.loadtext(txt::systemvoiceitem)));
    screenreaderitem->setText(qtext(shell_.loadtext(txt::screenreaderitem)));
    brailledisplayitem->setText(qtext(shell_.loadtext(txt::brailledisplayitem)));
    verboseitem->setText(qtext(shell_.loadtext(txt::verboseitem)));
    environmentsubmenu->setText(qtext(shell_.loadtext(txt::environmentitem)) + "...");
    patiencemenu->setTitle(qtext(shell_.loadtext(txt::patiencemenu)));
    for (int i = 0; i < 3; ++i)
        patienceitems[i]->setText(qtext(shell_.loadtext(txt::patiencestandard + i)));
    helpmenu->setTitle(qtext(shell_.loadtext(txt::helpmenu)));
    keysitem->setText(qtext(shell_.loadtext(txt::keysitem)) + "...");
    aboutsubmenu->setText(qtext(shell_.loadtext(txt::aboutitem)));

    shell_.startupSequence(soundOpening == SoundOpening::inConstructor);
    // Opening the device takes a few round trips to the sound server; the window's map request has gone
    // out with show() by the time the message loop runs this, before any key.
    if (soundOpening == SoundOpening::afterShown)
        QTimer::singleShot(0, this, [this] {
            shell_.finishStartup();
            welcome();
        });
    else
        welcome();
    screenChanged();
    usesapi5submenu->setChecked(shell_.speech.usesapi5());
    braillekeyboarditem->setChecked(shell_.braillekeys);
    screenreaderitem->setChecked(shell_.speech.screenreader());
    brailledisplayitem->setChecked(shell_.brailledisplay.enabled());
    verboseitem->setChecked(shell_.verbose);
    patienceitems[static_cast<int>(shell_.patience)]->setChecked(true);
    Voicesubmenu->setEnabled(shell_.speech.voiceallowed() && !shell_.speech.usesapi5());
    screenbox->setAccessibleName(qtext(shell_.loadtext(txt::screentitle)));
    applyScreenReaderMode();
}

void TForm1::applyScreenReaderMode() {
    const bool on = shell_.speech.screenreader();
    screenbox->setAnnouncing(on);
    // A screen reader user who meets the self-voicing program hears how to hand the speech over.
    screenbox->setAccessibleDescription(on ? QString() : qtext(shell_.loadtext(txt::selfvoicinghint)));
}

void TForm1::verboseitemClick() {
    const bool on = switchedOn(verboseitem);
    shell_.playSwitchTones(on);
    // The game reads it at its next start.
    shell_.verbose = on;
    shell_.reported([on, this] { saveverbose(shell_.settings, on); });
}

void TForm1::patienceitemClick(Patience patience) {
    shell_.setPatience(patience);
    // Said as the choice is heard in a menu, for the player of the program's own voice.
    QString caption = patienceitems[static_cast<int>(patience)]->text();
    if (shell_.speech.narratesWindows()) shell_.speech.speakinterface(fromQtext(caption.remove('&')));
}

void TForm1::keysitemClick() {
    if (!keysWindow_) return;
    shell_.stopspeech();
    shell_.runtime.endnotes();
    QString title = keysitem->text();
    title.remove('&');
    title.remove("...");
    // The game waits behind the window: its slowness is not counted meanwhile.
    if (holdClock_) holdClock_(true);
    shell_.reported([&] { keysWindow_->openlines(fromQtext(title), keysHelp(shell_.languagebase)); });
    if (holdClock_) holdClock_(false);
}

void TForm1::brailledisplayitemClick() {
    shell_.setBrailleDisplayOn(switchedOn(brailledisplayitem));
    showOnBraille();
}

void TForm1::welcome() {
    // In screen-reader mode the welcome is the screen's text when the screen reader first meets the window,
    // which it reads then: announced as well, it would be said twice.
    const bool quiet = shell_.speech.screenreader();
    if (quiet) screenbox->setAnnouncing(false);
    shell_.reported([this] { shell_.welcome(); });
    if (quiet) screenbox->setAnnouncing(true);
}

bool TForm1::event(QEvent* event) {
    const bool handled = QMainWindow::event(event);
    followBrailleFocus(*event, &shell_.brailledisplay, this, [this] { showOnBraille(); });
    return handled;
}

void TForm1::showOnBraille() {
    if (!isActiveWindow()) return;
    const auto& screen = shell_.runtime.screen();
    int row = screen.cursor().getrow();
    int caret = screen.cursor().getcolumn();
    // After a print that ended its line the printing position stands on an empty line: the display shows
    // the line printed last instead, without a cursor, rather than a blank line after every print.
    const auto blank = [&](int r) { return screen.lines()[r].find_first_not_of(' ') == std::string::npos; };
    if (caret == 0 && blank(row)) {
        while (row > 0 && blank(row))
            --row;
        if (blank(row)) {
            // Nothing printed yet: the welcome, until the game's first print.
            if (!shell_.hasProgramStarted()) {
                shell_.brailledisplay.show(shell_.loadtext(txt::welcome), -1, this);
                return;
            }
            caret = 0;
        } else {
            // The next print starts a new line, which a one-line display cannot show beside the line printed
            // last without hiding it: the line is shown from its start, to be read, and the cursor stands one
            // blank cell past its text (where a print that goes on with the line puts it only when that print
            // ends in a blank, which the game never waits after).
            caret = static_cast<int>(screen.lines()[row].find_last_not_of(' ')) + 2;
            shell_.brailledisplay.show(screen.lines()[row], caret, this, true);
            return;
        }
    }
    shell_.brailledisplay.show(screen.lines()[row], caret, this);
}

void TForm1::lineUp() {
    lineKey(gamekey::arrow | gamekey::up);
}

void TForm1::lineDown() {
    lineKey(gamekey::arrow | gamekey::down);
}

void TForm1::lineKey(int code) {
    // As the Up and Down keys: the review opens, unless the program has switched it off and takes the key.
    shell_.stopspeech();
    shell_.runtime.endnotes();
    if (shell_.hasProgramStarted() && shell_.openreview(0)) return;
    shell_.runtime.setkeybuffer(gamekey::text(code));
}

void TForm1::typeChord(const std::string& chord) {
    keys_.typeChord(chord);
}

void TForm1::screenreaderitemClick() {
    const bool on = switchedOn(screenreaderitem);
    // The screen announces before the new mode is said, so that a screen reader taking over hears it.
    screenbox->setAnnouncing(on);
    shell_.setScreenReaderMode(on);
    applyScreenReaderMode();
}

void TForm1::screenChanged() {
    QStringList lines;
    for (const auto& line : shell_.runtime.screen().lines())
        lines << qtextLine(line);
    // Keep the printing position in view, as the notetaker's display follows its cursor.
    const auto& cursor = shell_.runtime.screen().cursor();
    screenbox->showScreen(lines, cursor.getrow(), cursor.getcolumn());
    showOnBraille();
    shell_.dumpScreen();
}

void TForm1::setRunItemsEnabled(bool enabled) {
    Startsubmenu->setEnabled(enabled);
    soundssubmenu->setEnabled(enabled);
    environmentsubmenu->setEnabled(enabled);
    Voicesubmenu->setEnabled(enabled);
    usesapi5submenu->setEnabled(enabled);
    // The keys can be heard during a game; the About box waits for its end.
    aboutsubmenu->setEnabled(enabled);
}

void TForm1::StartsubmenuClick() {
    if (!Startsubmenu->isEnabled()) return;
    setRunItemsEnabled(false);
    // After a failed run the items stay disabled, as the run is over only in part.
    if (shell_.runStart()) setRunItemsEnabled(true);
}

void TForm1::usesapi5submenuClick() {
    const bool on = switchedOn(usesapi5submenu);
    Voicesubmenu->setEnabled(!on);
    if (!shell_.reported([&] { shell_.setSystemVoice(on); })) return;
    shell_.playSwitchTones(on);
}

void TForm1::start(int milliseconds) {
    Timer->start(milliseconds);
}

void TForm1::stop() {
    Timer->stop();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == menuBar() && event->type() == QEvent::FocusIn) returnKeysFromMenuBar();
    if (watched != screenbox) return QMainWindow::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const int code = virtualKeyOf(key->key());
        // A held key acts as one press: its repeats reach neither the game nor the text box.
        if (!heldKeys_.isNewPress(*key)) return true;
        screenbox->keyPressed(code == vk::left || code == vk::right || code == vk::up || code == vk::down ||
                              code == vk::home || code == vk::end);
        keyState_.press(code);
        keys_.keyDown(code, key->modifiers() & Qt::ShiftModifier, key->modifiers() & Qt::AltModifier);
        // The key's answer is heard, on an output opened again if the old one went away; checked after the
        // key has silenced the speech, so that the word of the output's return is not cut at once.
        shell_.checkSound();
        if (!key->text().isEmpty()) keys_.keyPress(fromQtext(key->text()));
    } else if (event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        // X11 sends a release before every repeated press; that is no release of the key.
        if (heldKeys_.isRelease(*key)) {
            const int code = virtualKeyOf(key->key());
            keyState_.release(code);
            keys_.keyUp(code);
        }
    } else if (event->type() == QEvent::FocusOut) {
        // Keys released elsewhere are never reported here.
        keyState_.clear();
        heldKeys_.clear();
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::exitsubmenuClick() {
    // Between runs closing the window saves, once, as Alt+F4 does.
    if (Startsubmenu->isEnabled()) {
        close();
        return;
    }
    if (!shell_.saveBeforeExit()) return;
    shell_.releaseSound();
    shell_.endProcess(0);
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (!shell_.saveBeforeExit()) {
        event->ignore();
        return;
    }
    shell_.releaseSound();
    // A run still going on cannot be unwound from here; end the process as the exit command does.
    if (!Startsubmenu->isEnabled()) shell_.endProcess(0);
    event->accept();
}

void TForm1::braillekeyboarditemClick() {
    const bool on = switchedOn(braillekeyboarditem);
    shell_.playSwitchTones(on);
    shell_.braillekeys = on;
    shell_.reported([this] { savesettings(shell_.settings, shell_.generalSettings()); });
}

void TForm1::environmentsubmenuClick() {
    if (environmentDialog_) environmentDialog_->environmentsubmenuClick();
}
