#include "shell/mainwindow.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTimer>

#include "runtime/soundbank.h"
#include "shell/languagedialog.h"
#include "shell/shell.h"
#include "shell/sounddialog.h"
#include "speech/voicedialog.h"

TForm1::TForm1(Shell& shell)
    : shell_(shell), keys_(shell.runtime, keyState_,
                           {.stopspeech = [this] { shell_.runtime.speaker().stopspeech(); },
                            .openreview =
                                [this] {
                                    bool opened = false;
                                    shell_.reported([&] { opened = shell_.openreview(); });
                                    return opened;
                                },
                            .exitProgram =
                                [this] {
                                    if (!shell_.saveramReported()) return;
                                    releaseSound();
                                    shell_.endProcess(0);
                                },
                            .programstarted = [this] { return shell_.programstarted; },
                            .braille = &shell.braille,
                            .braillekeys = [this] { return shell_.braillekeys; }}) {
    setObjectName("TForm1");
    resize(500, 350);
    printmemo = new QPlainTextEdit(this);
    printmemo->setObjectName("printmemo");
    printmemo->setReadOnly(true);
    // Keyboard selection too, so that the screen's text can be copied out.
    printmemo->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    printmemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    printmemo->setFont(QFont("Monospace"));
    setCentralWidget(printmemo);
    printmemo->setFocus();
    Timer = new QTimer(this);
    Timer->setObjectName("Timer");
    Timer->setTimerType(Qt::PreciseTimer);
    Timer->setSingleShot(false);
    connect(Timer, &QTimer::timeout, this, [this] { shell_.runtime.noteTimerTick(); });
    printmemo->installEventFilter(this);
    buildMenu();
    shell_.runtime.setScreenObserver(this);
    shell_.runtime.setNoteTimer(this);
    shell_.onVoiceMenuEnabled = [this](bool enabled) { Voicesubmenu->setEnabled(enabled); };
    startupSequence();
}

TForm1::~TForm1() {
    shell_.runtime.setScreenObserver(nullptr);
    shell_.runtime.setNoteTimer(nullptr);
    releaseSound();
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
    environmentsubmenu =
        item(settingsmenu, "environmentsubmenu", QKeySequence("Ctrl+E"), &TForm1::environmentsubmenuClick);

    helpmenu = menuBar()->addMenu(QString());
    helpmenu->setObjectName("helpmenu");
    aboutsubmenu = item(helpmenu, "aboutsubmenu", QKeySequence(), [this] {
        if (aboutBox_) aboutBox_->exec();
    });
}

void TForm1::startupSequence() {
    shell_.languagebase = loadlanguage(shell_.settings);

    const std::string programName = shell_.executable.filename().string();
    setWindowTitle(QString::fromStdString(programName.substr(0, programName.find('.'))) + " - " +
                   qtext(shell_.loadtext(1)));

    Programmenu->setTitle(qtext(shell_.loadtext(2)));
    Startsubmenu->setText(qtext(shell_.loadtext(3)));
    exitsubmenu->setText(qtext(shell_.loadtext(33)));
    settingsmenu->setTitle(qtext(shell_.loadtext(4)));
    braillekeyboarditem->setText(qtext(shell_.loadtext(46)));
    soundssubmenu->setText(qtext(shell_.loadtext(20)) + "...");
    Voicesubmenu->setText(qtext(shell_.loadtext(38)) + "...");
    usesapi5submenu->setText(qtext(shell_.loadtext(27)));
    environmentsubmenu->setText(qtext(shell_.loadtext(5)) + "...");
    helpmenu->setTitle(qtext(shell_.loadtext(34)));
    aboutsubmenu->setText(qtext(shell_.loadtext(35)));

    shell_.runtime.screen().clear();
    screenChanged();

    shell_.engineready = false;
    shell_.usesapi5 = false;
    shell_.programstarted = false;
    shell_.voiceallowed = false;
    shell_.braillekeys = false;

    try {
        shell_.initspeech();
        loadsettings();
        Voicesubmenu->setEnabled(shell_.voiceallowed && !shell_.usesapi5);
        shell_.runtime.ram.fill(0);
        shell_.runtime.loadram();
        if (shell_.hasSound()) {
            sound_ = shell_.openSound();
            shell_.runtime.setWaves(sound_.get());
            const auto bank = shell_.runtime.workdir() / "sounds.dat";
            std::error_code ec;
            if (!std::filesystem::exists(bank, ec))
                shell_.runtime.endProcess(shell_.loadtext(42) + " sounds.dat");
            sound_->load(loadSoundBank(bank));
        }
        loadbrailletable(shell_.runtime.workdir() / "czech.zbt", shell_.brailletables);
        shell_.braille.pendingprefix.clear();
        loadkeymap(shell_.runtime.workdir() / (shell_.loadtext(24) + ".zky"), shell_.echotable);
    } catch (const std::exception& failure) {
        // The rest of the sequence is skipped; the window opens with what was loaded.
        shell_.showMessage(failure.what());
    }
}

void TForm1::screenChanged() {
    QStringList lines;
    for (const auto& line : shell_.runtime.screen().lines())
        lines << qtext(line);
    printmemo->setPlainText(lines.join('\n'));
    // Keep the printing position in view, as the notetaker's display follows its cursor.
    const auto& cursor = shell_.runtime.screen().cursor();
    QTextCursor caret(printmemo->document()->findBlockByNumber(cursor.getrow()));
    caret.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor,
                       std::min<int>(cursor.getcolumn(), caret.block().length() - 1));
    printmemo->setTextCursor(caret);
    printmemo->ensureCursorVisible();
}

void TForm1::setRunItemsEnabled(bool enabled) {
    Startsubmenu->setEnabled(enabled);
    soundssubmenu->setEnabled(enabled);
    environmentsubmenu->setEnabled(enabled);
    Voicesubmenu->setEnabled(enabled);
    usesapi5submenu->setEnabled(enabled);
    helpmenu->menuAction()->setEnabled(enabled);
}

void TForm1::StartsubmenuClick() {
    if (!Startsubmenu->isEnabled()) return;
    setRunItemsEnabled(false);
    try {
        prepareVoice();
        shell_.runtime.opendatafile();
        shell_.programstarted = true;
        shell_.runtime.resetruntime();
        shell_.runProgram();
        shell_.runtime.printstr(shell_.loadtext(25), sepnewline);
        shell_.runtime.closedatafile();
    } catch (const std::exception& failure) {
        // The run is over; the items stay disabled, as after any failed run.
        shell_.showMessage(failure.what());
        return;
    }
    setRunItemsEnabled(true);
}

void TForm1::loadsettings() {
    GeneralSettings values = shell_.generalSettings();
    ::loadsettings(shell_.settings, values, shell_.voices.available());
    shell_.applySettings(values);
    usesapi5submenu->setChecked(values.sapi5);
    braillekeyboarditem->setChecked(shell_.braillekeys);
    shell_.usesapi5 = shell_.engineready = usesapi5submenu->isChecked();
}

void TForm1::attachVoiceDialog(TForm4* dialog) {
    voiceDialog_ = dialog;
    shell_.onSaveVoiceSettings = [this] {
        if (voiceDialog_) voiceDialog_->savevoicesettings();
    };
}

void TForm1::prepareVoice() {
    if (shell_.usesapi5) return;
    if (shell_.voiceallowed && voiceDialog_) voiceDialog_->loadvoicesettings();
    if (!shell_.engineready && shell_.voiceallowed) {
        if (shell_.voices.voicelist.empty()) shell_.voices.listvoices();
        shell_.voices.selectvoice();
        if (voiceDialog_) {
            voiceDialog_->savevoicesettings();
            voiceDialog_->loadvoicesettings();
        }
    }
}

void TForm1::usesapi5submenuClick() {
    const bool on = usesapi5submenu->isChecked(); // the action has already turned its check mark over
    shell_.usesapi5 = shell_.engineready = on;
    Voicesubmenu->setEnabled(!on);
    if (!shell_.reported([&] { shell_.settings.writeBool("Voice", "SAPI5", on); })) return;
    shell_.reported([&] {
        shell_.runtime.playnotes({on ? 400.0 : 600.0}, 50, 3);
        shell_.runtime.playnotes({on ? 600.0 : 400.0}, 50, 3);
    });
}

void TForm1::releaseSound() {
    shell_.runtime.setWaves(nullptr);
    sound_.reset();
}

void TForm1::start(int milliseconds) {
    Timer->start(milliseconds);
}

void TForm1::stop() {
    Timer->stop();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched != printmemo) return QMainWindow::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const int code = virtualKeyOf(key->key());
        keyState_.press(code);
        keys_.keyDown(code, key->modifiers() & Qt::ShiftModifier, key->modifiers() & Qt::AltModifier);
        if (!key->text().isEmpty()) keys_.keyPress(fromQtext(key->text()));
    } else if (event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        // X11 sends a release before every repeated press; that is no release of the key.
        if (!key->isAutoRepeat()) {
            const int code = virtualKeyOf(key->key());
            keyState_.release(code);
            keys_.keyUp(code);
        }
    } else if (event->type() == QEvent::FocusOut) {
        // Keys released elsewhere are never reported here.
        keyState_.clear();
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::exitsubmenuClick() {
    if (!shell_.saveramReported()) return;
    if (Startsubmenu->isEnabled()) {
        close();
        return;
    }
    releaseSound();
    shell_.endProcess(0);
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (!shell_.saveramReported()) {
        event->ignore();
        return;
    }
    releaseSound();
    // A run still going on cannot be unwound from here; end the process as the exit command does.
    if (!Startsubmenu->isEnabled()) shell_.endProcess(0);
    event->accept();
}

void TForm1::braillekeyboarditemClick() {
    const bool on = braillekeyboarditem->isChecked(); // the action has already turned its check mark over
    // Rising when switched on, falling when switched off.
    shell_.reported([&] {
        shell_.runtime.playnotes({on ? 400.0 : 600.0}, 50, 3);
        shell_.runtime.playnotes({on ? 600.0 : 400.0}, 50, 3);
    });
    shell_.braillekeys = on;
    shell_.reported([this] { savesettings(shell_.settings, shell_.generalSettings()); });
}

void TForm1::environmentsubmenuClick() {
    if (environmentDialog_) environmentDialog_->environmentsubmenuClick();
}
