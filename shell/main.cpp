#include <QApplication>
#include <QLocale>
#include <cstdlib>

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

// The real devices and engines, and the card game.
class DesktopParts : public ProgramParts {
public:
    void setGame(zemprog* game) { game_ = game; }
    bool hasSound() const override { return true; }
    std::unique_ptr<SoundBankPlayer> openSound() override { return std::make_unique<SpeakingSound>(espeak_); }
    std::unique_ptr<SelectableVoiceEngine> openSelectableVoice() override {
        auto engine = std::make_unique<EspeakEngine>(postToMainThread);
        espeak_ = engine.get();
        return engine;
    }
    std::unique_ptr<SystemVoiceEngine> openSystemVoice() override {
        return std::make_unique<SpeechDispatcherEngine>(postToMainThread);
    }
    void runProgram(Runtime&) override { game_->run(); }

private:
    // The selectable voice speaks through the sound device once there is one.
    EspeakEngine* espeak_ = nullptr;
    zemprog* game_ = nullptr;
};

// A testing aid: KALVO_TEST_SEED fixes the generator's seed, so that a test knows the deal.
class FixedSeed : public SeedSource {
public:
    explicit FixedSeed(uint64_t seed) : seed_(seed) {}
    uint64_t seed() override { return seed_; }

private:
    uint64_t seed_;
};

std::unique_ptr<SeedSource> testSeed() {
    const char* text = std::getenv("KALVO_TEST_SEED");
    if (!text || !*text) return nullptr;
    return std::make_unique<FixedSeed>(std::strtoull(text, nullptr, 10));
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    requestDetectableAutoRepeat();
    QtMessageBoxes messages;
    ExitProcess process;
    QtEventPump pump;

    ShellEnvironment environment;
    environment.executable = QCoreApplication::applicationFilePath().toStdString();
    environment.messages = &messages;
    environment.process = &process;
    DesktopParts parts;
    environment.parts = &parts;
    environment.runtimeHooks.pump = &pump;
    const std::unique_ptr<SeedSource> seed = testSeed();
    environment.runtimeHooks.seeds = seed.get();
    // A testing aid: KALVO_TEST_SCREEN names a file that always holds the screen's text.
    if (const char* dump = std::getenv("KALVO_TEST_SCREEN")) environment.screendump = dump;
    Shell shell(std::move(environment));
    const QString separator = QLocale::system().decimalPoint();
    shell.runtime.decimalseparator = separator.size() == 1 ? separator.toLatin1()[0] : ',';

    TForm1 mainWindow(shell);
    TForm2 inputDialog(shell.runtime, &shell.speech, &shell.braille, shell);
    shell.runtime.setInputDialog(&inputDialog);
    TForm3 environmentDialog(shell);
    TForm4 voiceDialog(shell.runtime, shell.speech, shell.voices, shell.settings, shell);
    mainWindow.attachVoiceDialog(&voiceDialog);
    TForm5 soundDialog(shell, mainWindow.Voicesubmenu);
    mainWindow.attachSoundDialog(&soundDialog);
    TForm6 reviewWindow(shell.runtime, shell.speech, shell);
    shell.setReview(&reviewWindow);
    TAboutbox aboutBox(shell);
    mainWindow.attachAboutBox(&aboutBox);
    zemprog cardgame(shell.runtime);
    TForm8 clockForm([&cardgame] { cardgame.castimerTimer(); });
    cardgame.setCastimer(&clockForm);
    parts.setGame(&cardgame);
    mainWindow.attachEnvironmentDialog(&environmentDialog);
    mainWindow.show();
    return application.exec();
}
