#include <QApplication>
#include <QLocale>

#include "game/castimerform.h"
#include "game/zemprog.h"
#include "input/inputdialog.h"
#include "input/reviewwindow.h"
#include "runtime/openal.h"
#include "runtime/qteventpump.h"
#include "shell/languagedialog.h"
#include "shell/mainwindow.h"
#include "shell/qtplatform.h"
#include "shell/sounddialog.h"
#include "speech/dispatcherengine.h"
#include "speech/espeakengine.h"
#include "speech/voicedialog.h"

namespace {

// The desktop's sound output, which the selectable voice streams through while it exists.
class SpeakingSound : public OpenAlSound {
public:
    explicit SpeakingSound(EspeakEngine* voice) : voice_(voice) {
        if (voice_) voice_->setOutput(&device());
    }
    ~SpeakingSound() override {
        if (voice_) voice_->setOutput(nullptr);
    }

private:
    EspeakEngine* voice_;
};

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QtMessageBoxes messages;
    ExitProcess process;
    QtEventPump pump;

    ShellEnvironment environment;
    environment.executable = QCoreApplication::applicationFilePath().toStdString();
    environment.messages = &messages;
    environment.process = &process;
    zemprog* game = nullptr;
    environment.program = [&game](Runtime&) { game->run(); };
    environment.runtimeHooks.pump = &pump;
    // The selectable voice speaks through the sound device once there is one.
    EspeakEngine* espeak = nullptr;
    environment.openSelectableVoice = [&espeak] {
        auto engine = std::make_unique<EspeakEngine>(postToMainThread);
        espeak = engine.get();
        return engine;
    };
    environment.openSystemVoice = [] { return std::make_unique<SpeechDispatcherEngine>(postToMainThread); };
    environment.openSound = [&espeak] { return std::make_unique<SpeakingSound>(espeak); };
    Shell shell(std::move(environment));
    const QString separator = QLocale::system().decimalPoint();
    shell.runtime.decimalseparator = separator.size() == 1 ? separator.toLatin1()[0] : ',';

    TForm1 mainWindow(shell);
    TForm2 inputDialog(shell.runtime, &shell.speech, &shell.braille,
                       {.exitProgram =
                            [&] {
                                if (shell.saveramReported()) shell.endProcess(0);
                            },
                        .openreview =
                            [&] {
                                bool opened = false;
                                shell.reported([&] { opened = shell.openreview(); });
                                return opened;
                            },
                        .braillekeys = [&] { return shell.braillekeys; },
                        .report = [&](const std::string& message) { shell.showMessage(message); }});
    shell.runtime.setInputDialog(&inputDialog);
    TForm3 environmentDialog(shell);
    TForm4 voiceDialog(shell.runtime, shell.speech, shell.voices, shell.settings,
                       {.showMessage = [&](const std::string& text) { shell.showMessage(text); },
                        .mainTitle = [&] { return fromQtext(mainWindow.windowTitle()); }});
    mainWindow.attachVoiceDialog(&voiceDialog);
    TForm5 soundDialog(shell);
    mainWindow.attachSoundDialog(&soundDialog);
    TForm6 reviewWindow(shell.runtime, shell.speech);
    shell.onOpenReview = [&] { return reviewWindow.openreview(); };
    TAboutbox aboutBox(shell);
    mainWindow.attachAboutBox(&aboutBox);
    zemprog cardgame(shell.runtime);
    TForm8 clockForm([&cardgame] { cardgame.castimerTimer(); });
    cardgame.setCastimer(&clockForm);
    game = &cardgame;
    mainWindow.attachEnvironmentDialog(&environmentDialog);
    mainWindow.show();
    return application.exec();
}
