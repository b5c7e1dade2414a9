// The web edition's program: the same runtime, card game, key rules and texts as the desktop's, with the
// browser behind each of their edges. The page (web/*.js) owns the screen, the log region, the dialogs,
// the sound and the storage; this file only passes things across.
//
// The game's waits yield to the browser through ASYNCIFY: a wait suspends the module and resumes it when
// the page has an event for it. While it is suspended the page may call the plain exports below (keys,
// clock ticks), as the desktop's event loop calls the window's handlers during a wait.
#include <emscripten.h>
#include <emscripten/em_js.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "game/zemprog.h"
#include "input/braille.h"
#include "input/keys.h"
#include "input/reviewkeys.h"
#include "runtime/cp1250.h"
#include "runtime/errors.h"
#include "runtime/languages.h"
#include "runtime/memorymap.h"
#include "runtime/programcommands.h"
#include "runtime/settingsfile.h"
#include "runtime/sound.h"
#include "runtime/textids.h"
#include "runtime/zemcommands.h"
#include "shell/settings.h"
#include "shell/storedlevels.h"
#include "shell/texts.h"
#include "speech/echotable.h"
#include "speech/speaking.h"
#include "speech/voices.h"
#include "speech/voicesettings.h"

// The page's side of each edge, in web/bridge.js (Module.kalvo).
EM_JS(void, page_print, (const char* text), { Module.kalvo.print(UTF8ToString(text)); });
EM_JS(void, page_screen, (const char* text), { Module.kalvo.screen(UTF8ToString(text)); });
EM_ASYNC_JS(void, page_wait, (int milliseconds), { await Module.kalvo.nextEvent(milliseconds); });
EM_ASYNC_JS(void, page_sleep, (int milliseconds), { await Module.kalvo.sleep(milliseconds); });
EM_ASYNC_JS(char*, page_askline, (const char* title), {
    const line = await Module.kalvo.askLine(UTF8ToString(title));
    return line === null ? 0 : allocateUTF8(line);
});
// A failure in the program's own words (English, for the record) and a message in the player's language.
EM_JS(void, page_report, (const char* message), { Module.kalvo.report(UTF8ToString(message)); });
EM_JS(void, page_message, (const char* message), { Module.kalvo.message(UTF8ToString(message)); });
EM_JS(void, page_fatal, (const char* message), { Module.kalvo.fatal(UTF8ToString(message)); });
EM_JS(void, page_clock, (int on), { Module.kalvo.clock(on !== 0); });
EM_JS(void, page_notetimer, (int milliseconds), { Module.kalvo.noteTimer(milliseconds); });
EM_JS(int, page_openreview, (int openingKey, const char* text), {
    return Module.kalvo.openReview(openingKey, UTF8ToString(text)) ? 1 : 0;
});
EM_JS(double, page_seed, (), { return Module.kalvo.seed(); });
EM_JS(void, page_saved, (const char* path), { Module.kalvo.saved(UTF8ToString(path)); });
EM_JS(void, page_voice_speak, (const char* text, const char* language), {
    Module.kalvo.voice.speak(UTF8ToString(text), UTF8ToString(language));
});
EM_JS(void, page_voice_cancel, (), { Module.kalvo.voice.cancel(); });
EM_JS(void, page_voice_set, (int rate, int pitch, int volume), {
    Module.kalvo.voice.set({rate : rate, pitch : pitch, volume : volume});
});
EM_JS(int, page_sound_has, (const char* name), { return Module.kalvo.sound.has(UTF8ToString(name)) ? 1 : 0; });
EM_JS(void, page_sound_chord, (), { Module.kalvo.sound.beginChord(); });
EM_JS(void, page_sound_play, (const char* name, int looped, double rate, double gain, int lengthMs), {
    Module.kalvo.sound.play(UTF8ToString(name), looped !== 0, rate, gain, lengthMs);
});
EM_JS(int, page_sound_playing, (const char* name), {
    return Module.kalvo.sound.isPlaying(UTF8ToString(name)) ? 1 : 0;
});
EM_JS(void, page_sound_stop, (const char* name, int finish), {
    Module.kalvo.sound.stop(UTF8ToString(name), finish !== 0);
});

namespace {

const std::string homefolder = "/home/kalvo";
const std::string datafolder = "/data";

std::string utf8(const std::string& text) {
    return cp1250::toUtf8(text);
}

std::string utf8of(int codepoint) {
    const auto c = static_cast<uint32_t>(codepoint);
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// The page's handlers call the module while the game is suspended in a wait; a wait begun from inside
// such a call would be a second suspension, which the module cannot hold. It is refused and reported.
bool inHandler = false;

class HandlerScope {
public:
    HandlerScope() : outer_(inHandler) { inHandler = true; }
    ~HandlerScope() { inHandler = outer_; }
    HandlerScope(const HandlerScope&) = delete;
    HandlerScope& operator=(const HandlerScope&) = delete;

private:
    bool outer_;
};

void refuseWaitInHandler() {
    if (inHandler) throw RuntimeError("A wait was asked for inside a key's handler; the key's work was cut short.");
}

// Every text the program says reaches the page's log region, which the player's screen reader speaks (in
// the self-voicing mode the page keeps the log quiet).
class PagePresenter : public ScreenReaderOutput {
public:
    void present(const std::string& text) override { page_print(utf8(text).c_str()); }
};

// The page's own voice (eSpeak NG in a worker, web/voice.js) in the selectable-voice slot: the same
// speaking operations, waits and voice settings as the desktop's embedded voice.
class PageVoice : public SelectableVoiceEngine {
public:
    std::vector<VoiceInfo> voices() override {
        std::vector<VoiceInfo> list;
        for (const auto& voice : installed)
            list.push_back({voice.name, voice.language});
        return list;
    }
    void select(size_t position) override {
        if (position < std::size(installed)) chosen_ = installed[position].language;
    }
    VoiceAttributes attributes() override {
        VoiceAttributes a;
        a.speed = {true, rateMinimum, rateMaximum, static_cast<uint32_t>(rate_)};
        a.pitch = {true, 0, pitchMaximum, static_cast<uint32_t>(pitch_)};
        a.volume = {true, 0, 0xFFFF, static_cast<uint32_t>(volume_ * 0xFFFF / fullVolume)};
        return a;
    }
    void textData(const std::string& text) override {
        if (text.empty()) return;
        // The voice of the text's own language speaks it; the worker keeps the player's rate and pitch.
        page_voice_speak(utf8(text).c_str(), (language_.empty() ? chosen_ : language_).c_str());
    }
    void setLanguage(const std::string& language) override { language_ = language; }
    // The page ends the stopped text itself and reports its end (event below), as the desktop's does.
    void audioReset() override { page_voice_cancel(); }
    void inject(const std::string& tag) override {
        // Kept within eSpeak NG's ranges, as the desktop's engine keeps them; the volume on a 16-bit scale.
        const auto parsed = parsetag(tag);
        if (!parsed) return;
        const long value = parsed->value;
        if (parsed->attribute == TrackBar::speed)
            rate_ = static_cast<int>(std::clamp<long>(value, rateMinimum, rateMaximum));
        else if (parsed->attribute == TrackBar::pitch)
            pitch_ = static_cast<int>(std::clamp<long>(value, 0, pitchMaximum));
        else
            volume_ = static_cast<int>(std::clamp<long>(value, 0, 0xFFFF) * fullVolume / 0xFFFF);
        page_voice_set(rate_, pitch_, volume_);
    }
    // The page's voice started (true) or ended (false) the text last handed to it.
    void event(bool started) { notify(started); }

private:
    struct Installed {
        const char* name; // as eSpeak NG's voice files name them
        const char* language;
    };
    static constexpr Installed installed[] = {{"Czech", "cs"}, {"English (Great Britain)", "en"}, {"Slovak", "sk"}};
    // eSpeak NG's own scales: words a minute, pitch 0 to 100, volume 100 as the voice's full volume.
    static constexpr int rateMinimum = 80;
    static constexpr int rateMaximum = 450;
    static constexpr int pitchMaximum = 100;
    static constexpr int fullVolume = 100;
    static constexpr int defaultRate = 175;
    static constexpr int defaultPitch = 50;
    std::string chosen_ = "cs";
    std::string language_;
    int rate_ = defaultRate;
    int pitch_ = defaultPitch;
    int volume_ = fullVolume;
};

// The page speaks through the player's screen reader, which takes its own time: a pause is a pause.
class PageSleeper : public Sleeper {
public:
    void sleepMs(int milliseconds) override {
        refuseWaitInHandler();
        page_sleep(std::clamp(milliseconds, 0, cap_));
    }
    // A testing aid, as the desktop's KALVO_TEST_PAUSE_MS: caps every pause.
    void setCap(int milliseconds) { cap_ = std::max(milliseconds, 0); }

private:
    int cap_ = std::numeric_limits<int>::max();
};

class PagePump : public EventPump {
public:
    // A key's handler runs while the game is suspended in a wait: speech it starts is not waited for.
    bool canWait() const override { return !inHandler; }
    // The page's events run whenever the module waits; between waits there is nothing to handle.
    void processPending() override {}
    void waitForEvents() override {
        refuseWaitInHandler();
        page_wait(-1);
    }
    void waitForEventsFor(int milliseconds) override {
        refuseWaitInHandler();
        page_wait(milliseconds);
    }
};

class PageInputDialog : public InputDialog {
public:
    explicit PageInputDialog(Runtime& runtime) : runtime_(runtime) {}
    std::optional<std::string> askLine() override {
        refuseWaitInHandler();
        char* line = page_askline(utf8(runtime_.text(txt::inputtitle)).c_str());
        if (!line) return std::nullopt;
        std::string text = cp1250::fromUtf8(line);
        std::free(line);
        return text;
    }

private:
    Runtime& runtime_;
};

class PageSeeds : public SeedSource {
public:
    uint64_t seed() override { return static_cast<uint64_t>(page_seed()); }
};

class PageTerminator : public Terminator {
public:
    [[noreturn]] void endProcess(const std::string& message) override {
        page_fatal(utf8(message).c_str());
        emscripten_force_exit(1);
        std::abort();
    }
};

class PageSound : public WaveList {
public:
    bool contains(const std::string& name) const override { return page_sound_has(name.c_str()) != 0; }
    void play(const std::string& name, const PlayParams& params) override {
        page_sound_chord();
        start(name, params);
    }
    void playTogether(const std::vector<std::pair<std::string, PlayParams>>& items) override {
        page_sound_chord();
        for (const auto& [name, params] : items)
            start(name, params);
    }
    bool isPlaying(const std::string& name) const override { return page_sound_playing(name.c_str()) != 0; }
    void stop(const std::string& name) override { page_sound_stop(name.c_str(), 0); }
    void finish(const std::string& name) override { page_sound_stop(name.c_str(), 1); }

private:
    static void start(const std::string& name, const PlayParams& params) {
        page_sound_play(name.c_str(), params.looped ? 1 : 0, params.rate, volumeGain(params.volume),
                        params.lengthMs);
    }
};

class PageNoteTimer : public NoteTimer {
public:
    void start(int milliseconds) override { page_notetimer(milliseconds); }
    void stop() override { page_notetimer(-1); }
};

class PageClock : public Castimer {
public:
    void setEnabled(bool enabled) override { page_clock(enabled ? 1 : 0); }
};

class PageScreen : public ScreenObserver {
public:
    void attach(const Runtime& runtime) { runtime_ = &runtime; }
    void screenChanged() override {
        if (!runtime_) return;
        std::string text;
        for (const auto& line : runtime_->screen().lines())
            text += utf8(line) + "\n";
        page_screen(text.c_str());
    }

private:
    const Runtime* runtime_ = nullptr;
};

// The program as the key rules see it.
class WebProgram : public ProgramCommands {
public:
    WebProgram() {
        RuntimeHooks hooks;
        hooks.sleeper = &sleeper_;
        hooks.pump = &pump_;
        hooks.screenObserver = &screen_;
        hooks.texts = &texts_;
        hooks.terminator = &terminator_;
        hooks.waves = &sound_;
        hooks.noteTimer = &notes_;
        hooks.seeds = &seeds_;
        hooks.workdir = homefolder;
        hooks.datafolders = {homefolder, datafolder};
        hooks.memorySaved = [this] { page_saved(runtime_->rampath().c_str()); };
        runtime_ = std::make_unique<Runtime>(std::move(hooks));
        dialog_ = std::make_unique<PageInputDialog>(*runtime_);
        runtime_->setInputDialog(dialog_.get());
        screen_.attach(*runtime_);
        game_ = std::make_unique<zemprog>(*runtime_, &clock_);
        keys_ = std::make_unique<MainWindowKeys>(*runtime_, keyState_, *this, &braille_);
        speech_ = std::make_unique<SpeechOutput>(*runtime_, &voice_, nullptr);
        speech_->setScreenReader(&presenter_);
        speech_->setEchotable(&echotable_);
        speech_->setProgram(this);
        runtime_->setSpeaker(speech_.get());
        voices_ = std::make_unique<VoiceSelection>(*speech_, &voice_);
        review_ = std::make_unique<ReviewKeys>(*runtime_, *speech_);
    }

    // The settings and the memory image that the page has put in place, the braille table. firstLanguage:
    // the interface language of a first visit (the browser's), stored then.
    void startup(int firstLanguage) {
        if (const auto problem = settings_.problem())
            report(*problem + ". The settings are the defaults this time; the stored ones are kept as they are.");
        const bool firstVisit = !settings_.problem() && !settings_.exists();
        languagebase_ = firstVisit ? firstLanguage : loadlanguage(settings_);
        if (firstVisit) reported([&] { savelanguage(settings_, languagebase_); });
        GeneralSettings values;
        // A first visit leaves the speech to the player's screen reader.
        reported([&] { loadsettings(settings_, values, true, true); });
        values_ = values;
        apply();
        // The page always has its voice; whether it speaks is the screen-reader mode's choice alone.
        speech_->setVoiceallowed(true);
        speech_->setScreenReaderMode(values_.screenreader);
        reported([this] { runtime_->loadram(); });
        levelsBase_ = levelsOf(image());
        reported([this] { loadbrailletable(runtime_->datafile("czech.zbt"), brailletables_); });
        speakLanguage();
        reported([this] { prepareVoice(); });
        screen_.screenChanged();
    }

    void start() {
        if (running_) return;
        running_ = true;
        reported([this] {
            programstarted_ = true;
            speech_->setGameLanguage(languagecode(languagebase_));
            runWithReady(*runtime_, [this] {
                game_->setoptions({.languagebase = languagebase_, .verbose = values_.verbose});
                game_->run();
            });
        });
        running_ = false;
    }

    void keyDown(int virtualKey, bool shift, bool alt, const std::string& character) {
        HandlerScope handler;
        reported([&] {
            keyState_.press(virtualKey);
            keys_->keyDown(virtualKey, shift, alt);
            if (!character.empty()) keys_->keyPress(character);
        });
    }
    void keyUp(int virtualKey) {
        HandlerScope handler;
        reported([&] {
            keyState_.release(virtualKey);
            keys_->keyUp(virtualKey);
        });
    }
    // A button's key (a tap): the key rules' own road, a letter typing itself whatever the chords.
    void tap(int virtualKey, bool shift, const std::string& character) {
        HandlerScope handler;
        reported([&] {
            keyState_.press(virtualKey);
            try {
                keys_->tapDown(virtualKey, shift, character);
            } catch (...) {
                // No release ever comes for a tap: a key left down would join every later arrow.
                keyState_.release(virtualKey);
                throw;
            }
            keyState_.release(virtualKey);
            keys_->tapUp(virtualKey);
        });
    }
    void keysLost() { keyState_.clear(); }
    // A chord typed in a text field: the text its cell types (prefix cells type nothing yet).
    std::string chord(const std::string& dots) { return braille_.translatechord(dots); }
    void setPauseCap(int milliseconds) { sleeper_.setCap(milliseconds); }
    // Counts up to `count` ticks of the clock, stopping after the first one the waiting game acts on;
    // returns how many were counted.
    int ticks(int count) {
        HandlerScope handler;
        for (int counted = 1; counted <= count; ++counted) {
            game_->castimerTimer();
            if (game_->clockmatters()) return counted;
        }
        return count;
    }
    bool clockmatters() const { return game_->clockmatters(); }
    int ticksuntilmatters() const { return game_->ticksuntilmatters(); }
    void noteTimerTick() {
        HandlerScope handler;
        runtime_->noteTimerTick();
    }
    // The page has no sound bank or cannot play one: the game goes on silent, its tones skipped.
    void noSound() { runtime_->setnosounddevice(); }

    int languagebase() const { return languagebase_; }
    bool running() const { return running_; }
    const GeneralSettings& values() const { return values_; }
    std::string text(int index) const { return TResourceLocalizer::loadtext(languagebase_, index); }

    void setLanguage(int base) {
        languagebase_ = base;
        reported([&] { savelanguage(settings_, base); });
        page_saved(settings_.path().c_str());
        speakLanguage();
    }

    // The screen-reader mode: the own voice silent, every text for the player's screen reader.
    bool screenReaderMode() const { return speech_->screenreader(); }
    // store: the player's choice; a voice that cannot start hands over for this visit only.
    void setScreenReaderMode(bool on, bool store) {
        HandlerScope handler;
        if (on) speech_->stopspeech();
        speech_->setScreenReaderMode(on);
        values_.screenreader = on;
        if (store) {
            reported([&] { savescreenreader(settings_, on); });
            page_saved(settings_.path().c_str());
        }
        say(switchCaption(txt::screenreaderitem) + " " + text(on ? txt::checked : txt::notchecked));
    }
    // A screen reader runs beside the page's own voice (the player says so): it reads the dialogs, the review
    // and the typed line itself, and the voice keeps to the game's texts.
    void setReaderBeside(bool on) { speech_->setScreenReaderBeside(on); }
    bool narratesWindows() const { return speech_->narratesWindows(); }
    // The page's own words (a switch's new state, a dialog's control), in the interface language.
    void say(const std::string& words) {
        HandlerScope handler;
        speech_->speakinterface(words);
    }
    void stopSpeech() { speech_->stopspeech(); }
    // A character typed or reached in a text field, said as the desktop's input line says it.
    void echo(const std::string& character) {
        HandlerScope handler;
        reported([&] { speech_->speakchar(character.substr(0, 1)); });
    }
    void voiceEvent(bool started) { voice_.event(started); }

    // The screen review's keys while the page's voice speaks: the desktop review's words and sounds.
    bool reviewKeyDown(int virtualKey, ReviewCaret caret) {
        HandlerScope handler;
        bool closes = false;
        reported([&] { closes = review_->keyDown(virtualKey, caret); });
        return closes;
    }
    void reviewKeyUp(int virtualKey, bool ctrl, ReviewCaret caret) {
        HandlerScope handler;
        reported([&] { review_->keyUp(virtualKey, ctrl, caret); });
    }
    // A screen reader announces the return to the game by itself; the page's voice says it as the
    // desktop's review does.
    void reviewClosed() {
        HandlerScope handler;
        if (speech_->narratesWindows()) speech_->speak(text(txt::endofscreen));
    }

    // The voice dialog: the list, the track bars, keeping or restoring the stored voice.
    const VoiceSelection& voices() const { return *voices_; }
    void chooseVoice(int row) {
        HandlerScope handler;
        if (row < 0 || row >= static_cast<int>(voices_->voicelist.size())) return;
        voices_->selectRow(row);
        voices_->voicelistClick(false);
        voices_->selectvoice();
    }
    void setVoicePosition(TrackBar bar, int position) {
        HandlerScope handler;
        voices_->setPosition(bar, position);
    }
    void keepVoice() {
        HandlerScope handler;
        reported([this] { savevoicesettings(settings_, *voices_); });
        page_saved(settings_.path().c_str());
    }
    void restoreVoice() {
        HandlerScope handler;
        reported([this] { loadStoredVoice(); });
    }
    void setValues(const GeneralSettings& values) {
        values_ = values;
        apply();
        reported([&] { savesettings(settings_, values_); });
        page_saved(settings_.path().c_str());
    }
    void setVerbose(bool on) {
        values_.verbose = on;
        reported([&] { saveverbose(settings_, on); });
        page_saved(settings_.path().c_str());
    }
    // A memory image the player loaded, already checked by the page, or one another tab stored: only
    // between games.
    bool loadImage() {
        if (running_) return false;
        const bool loaded = reported([this] { runtime_->loadram(); });
        levelsBase_ = levelsOf(image());
        return loaded;
    }
    // The image to store now that the game has saved its memory: merged with what the store holds, which
    // another tab may have written meanwhile (its levels are moved by this tab's change, never overwritten).
    const std::string& mergeImage(std::string_view stored) {
        const std::string mine = image();
        merged_ = mergedImage(stored, mine, levelsBase_);
        levelsBase_ = levelsOf(mine);
        return merged_;
    }
    // Files the page put in place that cannot be used are removed before the start, so that the program
    // starts without them and saves afresh; the page keeps the stored copies aside and says so. Returns
    // them: storedSettings, storedImage.
    int checkStored() {
        int unusable = 0;
        if (settings_.problem()) {
            std::error_code ignored;
            std::filesystem::remove(settings_.path(), ignored);
            unusable |= storedSettings;
        }
        std::error_code ec;
        const auto path = runtime_->rampath();
        if (std::filesystem::exists(path, ec) && std::filesystem::file_size(path, ec) != ramsize) {
            std::filesystem::remove(path, ec);
            unusable |= storedImage;
        }
        return unusable;
    }
    // The settings another tab stored: taken between games (the language too), as this tab's own.
    void reloadSettings() {
        GeneralSettings values;
        reported([&] { loadsettings(settings_, values, true, values_.screenreader); });
        values.screenreader = values_.screenreader;
        values_ = values;
        apply();
        if (!running_) {
            languagebase_ = loadlanguage(settings_);
            speakLanguage();
        }
    }
    static constexpr int storedSettings = 1, storedImage = 2;
    void save() {
        if (!running_ || !programstarted_) return;
        reported([this] { runtime_->saveram(); });
    }

    // ProgramCommands.
    void stopspeech() override { speech_->stopspeech(); }
    bool openreview(int openingKey) override {
        // The game can switch the review off through its memory, as on the desktop.
        if (runtime_->peek(mem::reviewswitch) == 1) return false;
        // The lines as the page shows them, without the screen's padding, so that both count alike.
        std::vector<std::string> lines = runtime_->screen().lines();
        while (!lines.empty() && lines.back().find_first_not_of(' ') == std::string::npos)
            lines.pop_back();
        std::string shown;
        for (size_t i = 0; i < lines.size(); ++i) {
            lines[i].erase(lines[i].find_last_not_of(' ') + 1);
            shown += (i == 0 ? "" : "\n") + utf8(lines[i]);
        }
        review_->open(lines);
        if (page_openreview(openingKey, shown.c_str()) == 0) return false;
        // A screen reader says the review's own title; the page's voice says it as the desktop's does.
        if (speech_->narratesWindows()) speech_->speaknowait(text(txt::screentitle));
        return true;
    }
    // A page cannot end itself; what leaving would keep is kept now.
    void exitProgram() override { reported([this] { runtime_->saveram(); }); }
    bool hasProgramStarted() const override { return programstarted_; }
    bool brailleKeyboardOn() const override { return values_.braillekeys; }
    void report(const std::string& message) override { page_report(utf8(message).c_str()); }
    // A message in the player's language (a text of the table).
    void notify(const std::string& message) { page_message(utf8(message).c_str()); }
    std::string mainTitle() const override { return "kalvo - " + text(txt::programtitle); }
    void systemVoiceFailed() override {}
    void voiceNeeded() override {}

private:
    std::string image() const {
        const auto& ram = runtime_->ram();
        return {reinterpret_cast<const char*>(ram.data()), ram.size()};
    }
    template <class Work> bool reported(Work work) {
        try {
            work();
            return true;
        } catch (const std::exception& failure) {
            report(failure.what());
            return false;
        }
    }
    void apply() {
        runtime_->setzemlonsounds(values_.zemlonsounds);
        runtime_->setsndvolume(values_.sndvolume);
    }
    std::string switchCaption(int index) const {
        std::string caption = text(index);
        std::erase(caption, '&');
        return caption;
    }
    // The interface language reaches the voice, and its key map gives the words of the echo.
    void speakLanguage() {
        const std::string code = languagecode(languagebase_);
        speech_->setInterfaceLanguage(code);
        speech_->setGameLanguage(code);
        reported([&] {
            loadkeymap(runtime_->datafile(text(txt::keymapname) + ".zky"), echotable_);
            speech_->setEchoLanguage(code);
        });
    }
    // The stored voice, or the default one stored: the voice is ready before it is first needed.
    void prepareVoice() {
        if (voices_->voicelist.empty()) voices_->listvoices();
        loadStoredVoice();
        if (!speech_->engineready()) {
            voices_->selectvoice();
            savevoicesettings(settings_, *voices_);
            page_saved(settings_.path().c_str());
        }
    }
    // A stored voice the page does not have would end the desktop program with its message; here the
    // message is given and the default voice speaks instead.
    void loadStoredVoice() {
        std::string person;
        {
            SettingsFile::Operation operation(settings_);
            person = settings_.readString("Voice", "person");
        }
        const auto& list = voices_->voicelist;
        if (!person.empty() && std::none_of(list.begin(), list.end(), [&](const std::string& name) {
                return cp1250::sameIgnoringCase(name, person);
            })) {
            notify(text(txt::voicenotfound) + " " + person);
            return;
        }
        loadvoicesettings(settings_, *voices_, *runtime_);
    }

    PagePresenter presenter_;
    PageVoice voice_;
    PageSleeper sleeper_;
    PagePump pump_;
    PageScreen screen_;
    PageTerminator terminator_;
    PageSound sound_;
    PageNoteTimer notes_;
    PageSeeds seeds_;
    PageClock clock_;
    int languagebase_ = language::czechbase;
    CurrentLanguageTexts texts_{languagebase_};
    SettingsFile settings_{homefolder + "/kalvo.ini"};
    GeneralSettings values_;
    BrailleTables brailletables_;
    BrailleKeyboard braille_{brailletables_};
    KeyStateTracker keyState_;
    std::unique_ptr<Runtime> runtime_;
    std::unique_ptr<PageInputDialog> dialog_;
    std::unique_ptr<zemprog> game_;
    std::unique_ptr<MainWindowKeys> keys_;
    std::unique_ptr<SpeechOutput> speech_;
    std::unique_ptr<VoiceSelection> voices_;
    std::unique_ptr<ReviewKeys> review_;
    EchoTable echotable_;
    bool programstarted_ = false;
    bool running_ = false;
    SinkingLevels levelsBase_; // this tab's levels when it was last in step with the store
    std::string merged_;
};

WebProgram* program = nullptr;

// A text handed to the page; valid until the next call.
const char* handed(std::string text) {
    static std::string kept;
    kept = std::move(text);
    return kept.c_str();
}

} // namespace

extern "C" {

// firstLanguage: the browser's language ("cs-CZ", "sk", "en-GB" …), for a first visit.
EMSCRIPTEN_KEEPALIVE void kalvo_init(const char* firstLanguage) {
    if (!program) program = new WebProgram();
    program->startup(languageOfLocale(firstLanguage));
}
// Runs a game; the page calls it asynchronously and it returns when the game is over.
EMSCRIPTEN_KEEPALIVE void kalvo_start() {
    program->start();
}
EMSCRIPTEN_KEEPALIVE int kalvo_running() {
    return program->running() ? 1 : 0;
}
// character: the Unicode code point the key types, 0 for none.
EMSCRIPTEN_KEEPALIVE void kalvo_keydown(int virtualKey, int shift, int alt, int character) {
    program->keyDown(virtualKey, shift != 0, alt != 0, character > 0 ? cp1250::fromUtf8(utf8of(character)) : "");
}
EMSCRIPTEN_KEEPALIVE void kalvo_keyup(int virtualKey) {
    program->keyUp(virtualKey);
}
EMSCRIPTEN_KEEPALIVE void kalvo_tap(int virtualKey, int shift, int character) {
    program->tap(virtualKey, shift != 0, character > 0 ? cp1250::fromUtf8(utf8of(character)) : "");
}
EMSCRIPTEN_KEEPALIVE void kalvo_keyslost() {
    program->keysLost();
}
// A chord of the braille keyboard typed in the page's text field: dots 1 to 6 as bits 0 to 5, or 0 for the
// space bar alone; the text it types.
EMSCRIPTEN_KEEPALIVE const char* kalvo_chord(int dots) {
    std::string cell;
    for (int dot = 1; dot <= 6; ++dot)
        if (dots & (1 << (dot - 1))) cell += static_cast<char>('0' + dot);
    return handed(utf8(program->chord(cell.empty() ? " " : cell)));
}
// The game's clock, counted in bulk: the page keeps no 20 ms timer running (each wake-up of a page costs),
// but counts the ticks of the time that passed whenever the game is to look at them: at a key, and at the
// next tick that matters.
EMSCRIPTEN_KEEPALIVE int kalvo_ticks(int count) {
    return program->ticks(count);
}
EMSCRIPTEN_KEEPALIVE int kalvo_clockmatters() {
    return program->clockmatters() ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE int kalvo_ticksuntilmatters() {
    return program->ticksuntilmatters();
}
EMSCRIPTEN_KEEPALIVE void kalvo_notetimer() {
    program->noteTimerTick();
}
EMSCRIPTEN_KEEPALIVE const char* kalvo_text(int index) {
    return handed(utf8(program->text(index)));
}
// The languages as "base:name" lines.
EMSCRIPTEN_KEEPALIVE const char* kalvo_languages() {
    std::vector<LanguageItem> list;
    TResourceLocalizer::listlanguages(list);
    std::string lines;
    for (const auto& item : list)
        lines += std::to_string(item.base) + ":" + utf8(item.name) + "\n";
    return handed(lines);
}
EMSCRIPTEN_KEEPALIVE int kalvo_language() {
    return program->languagebase();
}
EMSCRIPTEN_KEEPALIVE const char* kalvo_languagecode() {
    return handed(languagecode(program->languagebase()));
}
EMSCRIPTEN_KEEPALIVE void kalvo_setlanguage(int base) {
    program->setLanguage(base);
}
EMSCRIPTEN_KEEPALIVE int kalvo_setting(int which) {
    const GeneralSettings& values = program->values();
    switch (which) {
    case 0: return values.zemlonsounds;
    case 1: return values.sndvolume;
    case 2: return values.braillekeys;
    case 3: return values.verbose;
    default: return 0;
    }
}
EMSCRIPTEN_KEEPALIVE void kalvo_setsounds(int on, int volume) {
    GeneralSettings values = program->values();
    values.zemlonsounds = on != 0;
    values.sndvolume = volume;
    program->setValues(values);
}
// The sound dialog's slider, 0 to 100, as the desktop's shows the volume.
EMSCRIPTEN_KEEPALIVE int kalvo_volumeposition(int volume) {
    return volumePosition(volume);
}
EMSCRIPTEN_KEEPALIVE int kalvo_volumeatposition(int position) {
    return volumeAtPosition(position);
}
EMSCRIPTEN_KEEPALIVE void kalvo_setbraillekeys(int on) {
    GeneralSettings values = program->values();
    values.braillekeys = on != 0;
    program->setValues(values);
}
EMSCRIPTEN_KEEPALIVE void kalvo_setverbose(int on) {
    program->setVerbose(on != 0);
}
EMSCRIPTEN_KEEPALIVE int kalvo_loadimage() {
    return program->loadImage() ? 1 : 0;
}
// The image to store after a save, merged with the stored one (size 0: none); ramsize bytes.
EMSCRIPTEN_KEEPALIVE const uint8_t* kalvo_mergeimage(const uint8_t* stored, int size) {
    const std::string& merged =
        program->mergeImage(std::string_view(reinterpret_cast<const char*>(stored), size > 0 ? size : 0));
    return reinterpret_cast<const uint8_t*>(merged.data());
}
// Before the start: the stored files that cannot be used, removed (1 the settings, 2 the memory image).
EMSCRIPTEN_KEEPALIVE int kalvo_checkstored() {
    if (!program) program = new WebProgram();
    return program->checkStored();
}
EMSCRIPTEN_KEEPALIVE void kalvo_reloadsettings() {
    program->reloadSettings();
}
EMSCRIPTEN_KEEPALIVE void kalvo_nosound() {
    program->noSound();
}
EMSCRIPTEN_KEEPALIVE void kalvo_save() {
    program->save();
}
EMSCRIPTEN_KEEPALIVE void kalvo_setpausecap(int milliseconds) {
    program->setPauseCap(milliseconds);
}
EMSCRIPTEN_KEEPALIVE int kalvo_screenreader() {
    return program->screenReaderMode() ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE void kalvo_setscreenreader(int on, int store) {
    program->setScreenReaderMode(on != 0, store != 0);
}
EMSCRIPTEN_KEEPALIVE void kalvo_setreaderbeside(int on) {
    program->setReaderBeside(on != 0);
}
// Whether the page's voice reads the dialogs, the review and the typed line.
EMSCRIPTEN_KEEPALIVE int kalvo_narrateswindows() {
    return program->narratesWindows() ? 1 : 0;
}
// Words of the page's own, said as the program's other texts are (UTF-8).
EMSCRIPTEN_KEEPALIVE void kalvo_say(const char* text) {
    program->say(cp1250::fromUtf8(text));
}
EMSCRIPTEN_KEEPALIVE void kalvo_echo(const char* character) {
    program->echo(cp1250::fromUtf8(character));
}
EMSCRIPTEN_KEEPALIVE void kalvo_stopspeech() {
    program->stopSpeech();
}
// The page's voice started (1) or ended (0) the last text it was handed.
EMSCRIPTEN_KEEPALIVE void kalvo_voiceevent(int started) {
    program->voiceEvent(started != 0);
}
// The review's keys in the self-voicing mode; the caret as the page's text field has it.
EMSCRIPTEN_KEEPALIVE int kalvo_reviewkeydown(int virtualKey, int line, int column) {
    return program->reviewKeyDown(virtualKey, {line, column}) ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE void kalvo_reviewkeyup(int virtualKey, int ctrl, int line, int column) {
    program->reviewKeyUp(virtualKey, ctrl != 0, {line, column});
}
EMSCRIPTEN_KEEPALIVE void kalvo_reviewclosed() {
    program->reviewClosed();
}
// The voices as lines of names (UTF-8), and the one selected.
EMSCRIPTEN_KEEPALIVE const char* kalvo_voices() {
    std::string lines;
    for (const auto& name : program->voices().voicelist)
        lines += utf8(name) + "\n";
    return handed(lines);
}
EMSCRIPTEN_KEEPALIVE int kalvo_voiceselected() {
    return program->voices().selected;
}
EMSCRIPTEN_KEEPALIVE void kalvo_choosevoice(int row) {
    program->chooseVoice(row);
}
// A track bar (0 speed, 1 pitch, 2 volume) as "minimum maximum position".
EMSCRIPTEN_KEEPALIVE const char* kalvo_voicebar(int which) {
    const auto& bars = program->voices().trackbars();
    const TrackBarSetup& bar = which == 0 ? bars.speed : which == 1 ? bars.pitch : bars.volume;
    return handed(std::to_string(bar.minimum) + " " + std::to_string(bar.maximum) + " " +
                  std::to_string(bar.position));
}
EMSCRIPTEN_KEEPALIVE void kalvo_setvoicebar(int which, int position) {
    program->setVoicePosition(which == 0 ? TrackBar::speed : which == 1 ? TrackBar::pitch : TrackBar::volume,
                              position);
}
EMSCRIPTEN_KEEPALIVE void kalvo_keepvoice() {
    program->keepVoice();
}
EMSCRIPTEN_KEEPALIVE void kalvo_restorevoice() {
    program->restoreVoice();
}
EMSCRIPTEN_KEEPALIVE const char* kalvo_version() {
    return KALVO_VERSION;
}
EMSCRIPTEN_KEEPALIVE int kalvo_ramsize() {
    return static_cast<int>(ramsize);
}

} // extern "C"
