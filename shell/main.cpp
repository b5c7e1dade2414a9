#include <QApplication>
#include <QCommandLineParser>
#include <QLocale>
#include <QLoggingCategory>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>

#include "game/zemprog.h"
#include "input/brlapidevice.h"
#include "input/inputdialog.h"
#include "input/reviewwindow.h"
#include "qt/eventloop.h"
#include "qt/gameclock.h"
#include "runtime/cp1250.h"
#include "runtime/openal.h"
#include "shell/aboutbox.h"
#include "shell/endsignals.h"
#include "shell/languagedialog.h"
#include "shell/mainwindow.h"
#include "shell/paths.h"
#include "shell/qtplatform.h"
#include "shell/screenbox.h"
#include "shell/sounddialog.h"
#include "shell/voicedialog.h"
#include "speech/dispatcherengine.h"
#include "speech/espeakengine.h"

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
    void runProgram(Runtime&, const GameOptions& options) override {
        game_->setoptions(options);
        game_->run();
    }

private:
    // The selectable voice speaks through the sound device once there is one.
    EspeakEngine* espeak_ = nullptr;
    zemprog* game_ = nullptr;
};

// The program file itself, wherever it was started from: /proc knows it even when argv[0] is a bare name.
std::filesystem::path programFile(const char* argv0) {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path(argv0) : self;
}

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

// A testing aid: KALVO_TEST_PAUSE_MS caps every pause of the game (the deal's 100 ms at each draw above
// all), so that a test whose deal's length does not matter is not kept waiting by it.
class ShortPauses : public Sleeper {
public:
    ShortPauses(Sleeper& real, int cap) : real_(real), cap_(cap) {}
    void sleepMs(int milliseconds) override { real_.sleepMs(std::min(milliseconds, cap_)); }

private:
    Sleeper& real_;
    int cap_;
};

std::unique_ptr<Sleeper> testPauses(Sleeper& real) {
    const char* text = std::getenv("KALVO_TEST_PAUSE_MS");
    if (!text || !*text) return nullptr;
    return std::make_unique<ShortPauses>(real, static_cast<int>(std::clamp(std::atol(text), 0L, 100000L)));
}

// A testing aid: KALVO_TEST_SPEECH names a file that gets every text the program says, one a line, as it
// goes to the voice or to the screen reader.
class SpeechTranscript : public ScreenReaderOutput {
public:
    SpeechTranscript(std::filesystem::path file, ScreenReaderOutput& next)
        : file_(std::move(file)), next_(next) {}
    void present(const std::string& text) override {
        std::ofstream(file_, std::ios::app) << cp1250::toUtf8(text) << '\n';
        next_.present(text);
    }

private:
    std::filesystem::path file_;
    ScreenReaderOutput& next_;
};

} // namespace

// --help and --version answer on the terminal and end, without a window (and without a display).
void answerCommandLine(int argc, char* argv[], const ProgramPlaces& places) {
    QCoreApplication probe(argc, argv);
    QCoreApplication::setApplicationName("kalvo");
    QCoreApplication::setApplicationVersion(KALVO_VERSION);
    QString files =
        "Files (" + QString(places.portable ? "portable: sounds.dat lies beside the program" : "installed") +
        "):\n  settings      " + QString::fromStdString(places.settings.string()) + "\n  memory image  " +
        QString::fromStdString((places.memoryfolder / "ram.dat").string()) +
        "\n  data files    sounds.dat, czech.zbt, czech.zky, english.zky, slovak.zky, data.dta, from";
    for (const auto& folder : places.datafolders)
        files += "\n                " + QString::fromStdString(std::filesystem::absolute(folder).string());
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "A talking card game for blind and partially sighted players. Everything it "
        "prints is spoken; it is played with the keyboard alone.\n\n" +
        files);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    // Options of the toolkit (-platform and the like) are left for the application to take.
    parser.parse(probe.arguments());
    if (parser.isSet(help)) parser.showHelp(0);
    if (parser.isSet(version)) parser.showVersion();
}

int main(int argc, char* argv[]) {
    // Before any thread exists: it sets a variable of the environment.
    prepareOpenAlOutput();
    const ProgramPlaces places =
        placesFor(std::filesystem::absolute(programFile(argv[0])), ".", placeVariablesFromEnvironment());
    answerCommandLine(argc, argv, places);
    QApplication application(argc, argv);
    requestDetectableAutoRepeat();
    installScreenBoxAccessibility();
    // The screen's grid has no text for a screen reader on purpose; the bridge warns of every caret move
    // it drops. QT_LOGGING_RULES still turns the warnings on.
    QLoggingCategory::setFilterRules("qt.accessibility.atspi.warning=false");
    createPlayerFolders(places);
    QtMessageBoxes messages;
    ExitProcess process;
    QtEventPump pump;

    ShellEnvironment environment;
    environment.executable = QCoreApplication::applicationFilePath().toStdString();
    environment.settingsfile = places.settings;
    environment.runtimeHooks.memoryfolder = places.memoryfolder;
    environment.runtimeHooks.datafolders = places.datafolders;
    environment.messages = &messages;
    environment.process = &process;
    DesktopParts parts;
    environment.parts = &parts;
    environment.runtimeHooks.pump = &pump;
    // The game's pauses (the deal's, a sound's) keep the window answering, a screen reader included.
    EventLoopSleeper sleeper(wakeForHeldInput);
    const std::unique_ptr<Sleeper> shortPauses = testPauses(sleeper);
    environment.runtimeHooks.sleeper = shortPauses ? shortPauses.get() : &sleeper;
    const std::unique_ptr<SeedSource> seed = testSeed();
    environment.runtimeHooks.seeds = seed.get();
    environment.screenReaderRunning = screenReaderRunning;
    // An installed program greets a new player in the desktop's language; the portable one in Czech.
    if (!places.portable)
        environment.firstLanguage = languageOfLocale(
            messagesLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG")));
    // A testing aid: KALVO_TEST_SCREEN names a file that always holds the screen's text.
    if (const char* dump = std::getenv("KALVO_TEST_SCREEN")) environment.screendump = dump;
    // Made before the shell, which uses it, and gone after it.
    BrlapiDevice brailleDevice(postToMainThread);
    Shell shell(std::move(environment));
    messages.speakWith(&shell);
    const QString separator = QLocale::system().decimalPoint();
    shell.runtime.setdecimalseparator(separator.size() == 1 ? separator.toLatin1()[0] : ',');

    std::optional<SpeechTranscript> transcript;
    TForm1 mainWindow(shell, TForm1::SoundOpening::afterShown);
    // A screen reader beside the program's own voice reads the windows; the voice keeps to the game.
    const ScreenReaderWatch readerWatch([&shell](bool running) {
        if (running != shell.speech.screenReaderBeside())
            std::fprintf(stderr, running ? "kalvo: the desktop says a screen reader runs\n"
                                         : "kalvo: the desktop says no screen reader runs\n");
        shell.speech.setScreenReaderBeside(running);
    });
    if (const char* file = std::getenv("KALVO_TEST_SPEECH")) {
        transcript.emplace(file, *mainWindow.screenbox);
        shell.speech.setScreenReader(&*transcript);
    }
    TForm2 inputDialog(shell.runtime, &shell.speech, &shell.braille, shell);
    shell.runtime.setInputDialog(&inputDialog);
    inputDialog.setBrailleDisplay(&shell.brailledisplay);
    shell.brailledisplay.setDevice(&brailleDevice);
    brailleDevice.setChanged([&shell] { shell.brailledisplay.refresh(); });
    TForm3 environmentDialog(shell);
    TForm4 voiceDialog(shell.runtime, shell.speech, shell.voices, shell.settings, shell);
    mainWindow.attachVoiceDialog(&voiceDialog);
    TForm5 soundDialog(shell, mainWindow.Voicesubmenu);
    mainWindow.attachSoundDialog(&soundDialog);
    TForm6 reviewWindow(shell.runtime, shell.speech, shell);
    shell.setReview(&reviewWindow);
    reviewWindow.setBrailleDisplay(&shell.brailledisplay);
    TAboutbox aboutBox(shell);
    mainWindow.attachAboutBox(&aboutBox);
    zemprog cardgame(shell.runtime);
    TForm8 clockForm([&cardgame] { cardgame.castimerTimer(); });
    TForm6 keysWindow(shell.runtime, shell.speech, shell);
    keysWindow.setObjectName("keyswindow");
    keysWindow.setBrailleDisplay(&shell.brailledisplay);
    mainWindow.attachKeysWindow(&keysWindow, [&clockForm](bool held) { clockForm.hold(held); });
    cardgame.setCastimer(&clockForm);
    parts.setGame(&cardgame);
    mainWindow.attachEnvironmentDialog(&environmentDialog);
    endOnSignals([&shell] { shell.endFromOutside(); });
    saveAtExit([&shell] { shell.runtime.saveramquietly(); });
    mainWindow.show();
    const int code = application.exec();
    saveAtExit({});
    return code;
}
