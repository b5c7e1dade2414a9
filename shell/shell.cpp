#include "shell/shell.h"

#include <cstdio>

#include "runtime/cp1250.h"
#include "runtime/safefile.h"
#include "runtime/soundbank.h"
#include "runtime/textids.h"
#include "speech/voicesettings.h"

namespace {

RuntimeHooks completeHooks(RuntimeHooks hooks, const std::filesystem::path& workdir, Texts* texts,
                           Terminator* terminator) {
    hooks.workdir = workdir;
    hooks.texts = texts;
    hooks.terminator = terminator;
    return hooks;
}

} // namespace

Shell::Shell(ShellEnvironment environment)
    : executable(environment.executable),
      settings(environment.settingsfile.empty() ? settingsPathFor(environment.executable)
                                                : environment.settingsfile),
      texts_(languagebase), messages_(*environment.messages), process_(*environment.process),
      parts_(*environment.parts), screendump_(environment.screendump),
      firstLanguage_(environment.firstLanguage), screenReaderRunning_(environment.screenReaderRunning),
      runtime(completeHooks(environment.runtimeHooks, environment.workdir, &texts_, this)) {
    // A speaker given by a test stays; otherwise everything is spoken through the engines.
    if (!environment.runtimeHooks.speaker) runtime.setSpeaker(&speech);
    speech.setEchotable(&echotable);
    speech.setProgram(this);
    runtime.setBeforeSound([this] { checkSound(); });
}

Shell::~Shell() {
    releaseSound();
}

void Shell::initspeech() {
    speech.setEngines(nullptr, nullptr);
    voices.setEngine(nullptr);
    selectableVoice_.reset();
    try {
        selectableVoice_ = parts_.openSelectableVoice();
    } catch (const std::exception&) {
        selectableVoice_.reset();
    }
    speech.setEngines(selectableVoice_.get(), systemVoice_.get());
    voices.setEngine(selectableVoice_.get());
}

void Shell::openSystemVoice() {
    // A service that failed is connected to anew when the player chooses it again: it may be back.
    if (systemVoice_ && !systemVoice_->failed()) return;
    std::unique_ptr<SystemVoiceEngine> fresh;
    try {
        fresh = parts_.openSystemVoice();
    } catch (const std::exception&) {
        fresh.reset();
    }
    // The speaking operations let go of the old engine before it goes.
    speech.setEngines(selectableVoice_.get(), fresh.get());
    systemVoice_ = std::move(fresh);
}

void Shell::setSystemVoice(bool on) {
    if (on) openSystemVoice();
    speech.setUsesapi5(on);
    speech.setEngineready(on);
    savesystemvoice(settings, on);
}

void Shell::setPatience(Patience chosen) {
    patience = chosen;
    reported([&] { savepatience(settings, chosen); });
}

void Shell::welcome() {
    // A voice to say it with, stored only at the Start command as ever: a first start leaves the settings
    // file as it was.
    needVoice(false);
    std::string text = loadtext(txt::welcome);
    // A mode the player did not choose is said, with the key that changes it.
    if (screenReaderNoticed_) text += " " + loadtext(txt::screenreadernoticed);
    speech.speakinterface(text);
}

void Shell::loadlanguage() {
    // The settings file is read first here: one that cannot be read is said once, and then kept.
    if (const auto problem = settings.problem())
        report(*problem + ". The settings are the defaults this time; the file is kept as it is.");
    // A first start speaks the desktop's language where the host says so, and so does a start whose
    // settings cannot be read; every other the stored one.
    const bool unreadable = settings.problem().has_value();
    firstStart_ = !unreadable && !settings.exists();
    languagebase = (firstStart_ || unreadable) && firstLanguage_ ? *firstLanguage_ : ::loadlanguage(settings);
    speech.setInterfaceLanguage(languagecode(languagebase));
}

std::string Shell::mainTitle() const {
    // The program file's name up to its first ".", as the window caption has always shown it.
    const std::string programName = executable.filename().string();
    return programName.substr(0, programName.find('.')) + " - " + loadtext(txt::programtitle);
}

void Shell::startupSequence(bool withSound) {
    runtime.screen().clear();
    speech.setEngineready(false);
    speech.setUsesapi5(false);
    programstarted = false;
    speech.setVoiceallowed(false);
    braillekeys = false;
    speech.setScreenReaderMode(false);
    reported([this] {
        initspeech();
        GeneralSettings values = generalSettings();
        // The mode of a player who never chose one follows a screen reader that is running (asked only then).
        const bool chosen = settings.exists() && !settings.readString("access", "screenreader").empty();
        const bool readerRunning = !chosen && screenReaderRunning_ && screenReaderRunning_();
        ::loadsettings(settings, values, voices.available(), readerRunning);
        screenReaderNoticed_ = readerRunning && values.screenreader;
        if (firstStart_ && firstLanguage_) savelanguage(settings, languagebase);
        applySettings(values);
        if (values.sapi5) openSystemVoice();
        speech.setUsesapi5(values.sapi5);
        speech.setEngineready(values.sapi5);
    });
    reported([this] { runtime.loadram(); });
    if (withSound) finishStartup();
}

void Shell::finishStartup() {
    openSoundDevice();
    reported([this] {
        loadbrailletable(runtime.datafile("czech.zbt"), brailletables);
        braille.pendingprefix.clear();
    });
    reported([this] {
        loadkeymap(runtime.datafile(loadtext(txt::keymapname) + ".zky"), echotable);
        speech.setEchoLanguage(languagecode(languagebase));
    });
}

void Shell::openSoundDevice() {
    // A second device would take the voice's output and then, as the first goes, leave it without one.
    if (!parts_.hasSound() || sound_) return;
    std::unique_ptr<SoundBankPlayer> sound;
    try {
        sound = parts_.openSound();
    } catch (const std::exception& failure) {
        // Without a device the game goes on silent: its tones are skipped, not failures. Nothing is tried
        // again: the sound library chose its way to the sound at this first try, and a server started later
        // would not be found that way either.
        runtime.setnosounddevice();
        report(loadtext(txt::nosounddevice) + " (" + failure.what() + ")");
        return;
    }
    // At the start a missing bank ends the program; one gone later costs only the tones.
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(runtime.datafile("sounds.dat"), ec))) {
        sound_ = std::move(sound);
        runtime.setWaves(sound_.get());
        runtime.endProcess(loadtext(txt::filenotfound) + " sounds.dat");
    }
    attachSound(std::move(sound));
}

void Shell::attachSound(std::unique_ptr<SoundBankPlayer> sound) {
    sound_ = std::move(sound);
    runtime.setWaves(sound_.get());
    runtime.setsounddevicefound();
    // Without its tones the game still plays: they are skipped, as without a device.
    if (!reported([&] { sound_->load(loadSoundBank(runtime.datafile("sounds.dat"))); }))
        runtime.setnosounddevice();
}

void Shell::checkSound() {
    if (sound_ && sound_->connected()) return;
    if (!sound_ && !soundLost_) return; // none asked for yet, or given up at the end
    if (sound_) {
        std::fprintf(stderr, "kalvo: the sound output was lost\n");
        releaseSound();
        runtime.setnosounddevice();
        soundLost_ = true;
    }
    // A server that is back at once (restarted) answers now; one still away is asked again at the next call.
    std::unique_ptr<SoundBankPlayer> sound;
    try {
        sound = parts_.openSound();
    } catch (const std::exception&) {
        return;
    }
    soundLost_ = false;
    std::fprintf(stderr, "kalvo: the sound output is back\n");
    attachSound(std::move(sound));
    speech.speakinterface(loadtext(txt::soundback));
}

void Shell::prepareVoice(bool store) {
    if (speech.usesapi5()) return;
    if (store && voiceUnstored_) {
        voiceUnstored_ = false;
        speech.setEngineready(false);
    }
    // The voices are listed at the first need, here or in the voice dialog.
    if (speech.voiceallowed() && voices.voicelist.empty()) voices.listvoices();
    if (speech.voiceallowed()) loadvoicesettings(settings, voices, runtime);
    if (!speech.engineready() && speech.voiceallowed()) {
        if (voices.voicelist.empty()) voices.listvoices();
        voices.selectvoice();
        // A settings file that cannot be read is kept as it is, as the start said: the voice chosen
        // serves this session, and no box says again what that one said.
        if (settings.problem()) return;
        if (!store) {
            voiceUnstored_ = true;
            return;
        }
        savevoicesettings(settings, voices);
        loadvoicesettings(settings, voices, runtime);
    }
}

bool Shell::runStart() {
    return reported([this] {
        prepareVoice();
        programstarted = true;
        // The game speaks the interface language chosen by now, whatever the captions still show.
        speech.setGameLanguage(languagecode(languagebase));
        runWithReady(runtime, [this] {
            parts_.runProgram(runtime,
                              {.languagebase = languagebase, .verbose = verbose, .patience = patience});
        });
    });
}

bool Shell::openreview(int openingKey) {
    bool opened = false;
    if (review_) reported([&] { opened = review_->openreview(openingKey); });
    return opened;
}

void Shell::systemVoiceFailed() {
    // For this session only: the stored choice stays, for a service that answers again next time. Set
    // before the message, whose box lets speech run meanwhile.
    speech.setUsesapi5(false);
    speech.setEngineready(false);
    const bool firstTime = !systemFailureSaid_;
    systemFailureSaid_ = true;
    if (firstTime) report(loadtext(txt::systemvoicefailed));
    reported([this] { prepareVoice(); });
}

void Shell::voiceNeeded() {
    needVoice(true);
}

void Shell::needVoice(bool store) {
    if (preparingVoice_ || speech.voiceselected() || speech.usesapi5() || !speech.voiceallowed() ||
        speech.screenreader())
        return;
    preparingVoice_ = true;
    reported([&] { prepareVoice(store); });
    preparingVoice_ = false;
}

void Shell::playSwitchTones(bool on) {
    reported([&] {
        runtime.playnotes({on ? 400.0 : 600.0}, 50, 3);
        runtime.playnotes({on ? 600.0 : 400.0}, 50, 3);
    });
}

void Shell::setScreenReaderMode(bool on) {
    if (on) stopspeech();
    speech.setScreenReaderMode(on);
    playSwitchTones(on);
    voiceNeeded();
    std::string caption = loadtext(txt::screenreaderitem);
    std::erase(caption, '&');
    speech.speakinterface(caption + " " + loadtext(on ? txt::checked : txt::notchecked));
    reported([&] { savescreenreader(settings, on); });
}

void Shell::setBrailleDisplayOn(bool on) {
    brailledisplay.setEnabled(on);
    playSwitchTones(on);
    reported([&] { savebrailledisplay(settings, on); });
}

void Shell::exitProgram() {
    if (!saveBeforeExit()) return;
    releaseSound();
    endProcess(0);
}

void Shell::dumpScreen() const {
    if (screendump_.empty()) return;
    std::string text;
    for (const auto& line : runtime.screen().lines())
        text += cp1250::toUtf8(line) + "\n";
    writeFileSafely(screendump_, text);
}

void Shell::releaseSound() {
    runtime.setWaves(nullptr);
    sound_.reset();
}

bool Shell::saveBeforeExit() {
    try {
        runtime.saveram();
        return true;
    } catch (const std::exception& failure) {
        // A save that fails must not trap the player in the program: leaving stays possible.
        return messages_.askYesNo(std::string(failure.what()) + "\n" + loadtext(txt::quitwithoutsave));
    }
}

void Shell::endFromOutside() {
    try {
        runtime.saveram();
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
    }
    releaseSound();
    endProcess(0);
}

void Shell::endProcess(const std::string& message) {
    messages_.showMessage(message);
    endProcess(1);
}

GeneralSettings Shell::generalSettings() const {
    GeneralSettings values;
    values.voiceallowed = speech.voiceallowed();
    values.zemlonsounds = runtime.zemlonsounds();
    values.sndvolume = runtime.sndvolume();
    values.braillekeys = braillekeys;
    values.sapi5 = speech.usesapi5();
    values.screenreader = speech.screenreader();
    values.brailledisplay = brailledisplay.enabled();
    values.verbose = verbose;
    values.patience = patience;
    return values;
}

void Shell::applySettings(const GeneralSettings& values) {
    speech.setVoiceallowed(values.voiceallowed);
    runtime.setzemlonsounds(values.zemlonsounds);
    runtime.setsndvolume(values.sndvolume);
    braillekeys = values.braillekeys;
    speech.setScreenReaderMode(values.screenreader);
    brailledisplay.setEnabled(values.brailledisplay);
    verbose = values.verbose;
    patience = values.patience;
}
