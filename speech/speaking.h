#pragma once
// The speaking operations: every print, announcement and echo goes through here to the active engine.
#include <chrono>
#include <deque>
#include <functional>
#include <string>

#include "runtime/hooks.h"
#include "runtime/programcommands.h"
#include "speech/echotable.h"
#include "speech/engines.h"

class Runtime;

// Where everything the program would say goes as text, for the player's own screen reader to present.
class ScreenReaderOutput {
public:
    virtual ~ScreenReaderOutput() = default;
    // A Windows-1250 text that the program says now.
    virtual void present(const std::string& text) = 0;
};

// The language the game has always spoken; the shell sets the game's language before every run.
inline const std::string gamelanguage = "cs";

// Carriage return, space and comma: where a word ends when text is read word by word.
bool iswordseparator(char c);

// Windows-1250 row of the accented letter pairs, lower case first: a character at an even position is a
// capital.
extern const std::string capitalpairs;
bool iscapital(uint8_t code, uint8_t row = 2);

class SpeechOutput : public Speaker {
public:
    // Either engine may be absent.
    SpeechOutput(Runtime& runtime, SelectableVoiceEngine* selectable, SystemVoiceEngine* system);
    ~SpeechOutput() override;
    void setEngines(SelectableVoiceEngine* selectable, SystemVoiceEngine* system);
    // The clock the system voice's time limits are counted on; a test's own, or none: the steady clock.
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    void setClock(Clock clock) { clock_ = std::move(clock); }
    // Who hears that the system voice has failed; none: nobody, and the system voice stays silent.
    void setProgram(ProgramCommands* program) { program_ = program; }

    // Who is handed every text as it is said (or, in screen-reader mode, instead of saying it); none: nobody.
    void setScreenReader(ScreenReaderOutput* output) { screenReader_ = output; }

    // The game's texts, in the game's language.
    void speak(const std::string& text) override;
    void speaknowait(const std::string& text);
    void speakchar(const std::string& text);
    // The shell's own texts (dialogs, messages), in the interface language; they never wait.
    void speakinterface(const std::string& text);
    void stopspeech() override;

    // The system voice is the active engine.
    bool usesapi5() const { return usesapi5_; }
    void setUsesapi5(bool on) { usesapi5_ = on; }
    // The selectable voice may speak the texts (the echo follows engineready instead).
    bool voiceallowed() const { return voiceallowed_; }
    void setVoiceallowed(bool on) { voiceallowed_ = on; }
    // The active engine is prepared: the system voice is in use, or a selectable voice was made current.
    bool engineready() const { return engineready_; }
    void setEngineready(bool on) { engineready_ = on; }
    // A voice of the selectable engine has been made current.
    bool voiceselected() const { return voiceselected_; }
    void setVoiceselected(bool on) { voiceselected_ = on; }
    // The selectable voice is producing audio: from its audio start to its audio stop.
    bool sapi4speaking() const { return sapi4speaking_; }
    // A text handed to the system voice has not ended yet.
    bool sapi5speaking() const { return sapi5speaking_; }

    // The own voice is silent: every text goes to the screen reader only. Tones and clicks stay.
    bool screenreader() const { return screenreader_; }
    void setScreenReaderMode(bool on) { screenreader_ = on; }
    // A screen reader runs beside the program's own voice (the desktop says so): it reads the windows
    // itself as their focus moves.
    void setScreenReaderBeside(bool on) { readerBeside_ = on; }
    bool screenReaderBeside() const { return readerBeside_; }
    // The program's voice tells what its windows show (dialogs, message boxes, the review, a typed line):
    // not where a screen reader does, in its mode or beside the own voice. The game's texts stay its own.
    bool narratesWindows() const { return !screenreader_ && !readerBeside_; }
    // The language of the shell's texts, as the system voice is told it ("cs", "en", "sk").
    const std::string& interfaceLanguage() const { return interfaceLanguage_; }
    void setInterfaceLanguage(const std::string& language) { interfaceLanguage_ = language; }
    // The language of the game's texts, as the engines are told it ("cs", "en", "sk").
    const std::string& gameLanguage() const { return gameLanguage_; }
    void setGameLanguage(const std::string& language) { gameLanguage_ = language; }
    // The language of the echo table's words: that of the key map loaded at the start.
    const std::string& echoLanguage() const { return echoLanguage_; }
    void setEchoLanguage(const std::string& language) { echoLanguage_ = language; }
    // The words said for each typed character; none: the echo says nothing.
    void setEchotable(const EchoTable* table) { echotable_ = table; }

    SelectableVoiceEngine* selectable() { return selectable_; }
    SystemVoiceEngine* system() { return system_; }

private:
    enum class Wait {
        none,
        // The echo: typing is never held up behind the system voice's queue, but the selectable voice,
        // which speaks at once, is waited for.
        forSelectableVoice,
        untilSaid,
    };
    // How a speaking operation hands its text to the active engine.
    struct Delivery {
        const std::string& language; // as the system voice is told it
        bool markup = false;         // the system voice reads the text as speech markup
        Wait wait = Wait::none;
        // The system voice is handed even an empty text, as speaknowait always did.
        bool emptyToSystem = false;
        // The selectable voice speaks once it is ready (the echo), rather than when it is allowed.
        bool selectableWhenReady = false;
    };
    // The one place that chooses the engine: the system voice when it is in use, else the selectable voice.
    void say(const std::string& text, const Delivery& delivery);
    bool selectableCanSpeak(const std::string& text, bool whenReady) const;
    void waitWhile(const bool& flag);
    // Waits for the system voice's end. The service is judged dead only when it does not answer a text
    // within the time the text can take to say, or speaks one of ours longer than that: a text queued
    // behind other programs' speech waits its turn (the game goes on after half a minute of it).
    void waitForSystemVoice(size_t length);
    // True when the system voice can take a text; otherwise its failure is handed on (once).
    bool systemVoiceUsable();
    void systemVoiceFailed();
    void sendToSystem(const std::string& text, bool markup, const std::string& language);
    // Hands the text to the screen reader; true when the own voice is to stay silent.
    bool presented(const std::string& text);
    void systemEvent(bool started);
    // The messages sent are no longer waited for: a key stopped them (their ends are to come) or the
    // service failed (they never come).
    enum class Ends { toCome, neverComing };
    void forgetSystemMessages(Ends ends);

    Runtime& runtime_;
    SelectableVoiceEngine* selectable_ = nullptr;
    SystemVoiceEngine* system_ = nullptr;
    ProgramCommands* program_ = nullptr;
    ScreenReaderOutput* screenReader_ = nullptr;
    const EchoTable* echotable_ = nullptr;

    bool usesapi5_ = false;
    bool voiceallowed_ = false;
    bool engineready_ = false;
    bool voiceselected_ = false;
    bool sapi4speaking_ = false;
    bool sapi5speaking_ = false;
    bool screenreader_ = false;
    bool readerBeside_ = false;
    std::string gameLanguage_ = gamelanguage;
    std::string interfaceLanguage_ = gamelanguage;
    std::string echoLanguage_ = gamelanguage;

    std::string systemLanguage_; // the language the system voice was last told; empty: none yet
    int systemPending_ = 0;      // messages sent whose end has not come
    int systemSilenced_ = 0;     // ends still to come of messages that were stopped
    int systemSent_ = 0;         // messages sent, and the service's answers to them
    int systemAnswered_ = 0;
    std::deque<size_t> systemLengths_; // the lengths of the pending messages, oldest first
    bool systemSpeaking_ = false;      // one of ours has started and not ended
    size_t systemSpeakingLength_ = 0;
    std::chrono::steady_clock::time_point systemSentAt_, systemBegunAt_, systemAnsweredAt_;
    Clock clock_;
    std::chrono::steady_clock::time_point now() const {
        return clock_ ? clock_() : std::chrono::steady_clock::now();
    }
};
