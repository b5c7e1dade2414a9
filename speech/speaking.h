#pragma once
// The speaking operations: every print, announcement and echo goes through here to the active engine.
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

// The language of the game's own texts, whatever the interface language.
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
    // Who hears that the system voice has failed; none: nobody, and the system voice stays silent.
    void setProgram(ProgramCommands* program) { program_ = program; }

    // Who is handed every text as it is said (or, in screen-reader mode, instead of saying it); none: nobody.
    void setScreenReader(ScreenReaderOutput* output) { screenReader_ = output; }

    // The game's texts, in Czech.
    void speak(const std::string& text) override;
    void speaknowait(const std::string& text);
    void speakchar(const std::string& text);
    // The shell's own texts (dialogs, messages), in the interface language; they never wait.
    void speakinterface(const std::string& text);
    void stopspeech() override;

    // The own voice is silent: every text goes to the screen reader only. Tones and clicks stay.
    bool screenreader = false;
    // The language of the shell's texts, as the system voice is told it ("cs", "en", "sk").
    std::string interfaceLanguage = gamelanguage;
    // The language of the echo table's words: that of the key map loaded at the start.
    std::string echoLanguage = gamelanguage;

    bool usesapi5 = false;
    bool voiceallowed = false;
    bool engineready = false;
    // A voice of the selectable engine has been made current.
    bool voiceselected = false;
    bool sapi4speaking = false;
    bool sapi5speaking = false;
    const EchoTable* echotable = nullptr;

    SelectableVoiceEngine* selectable() { return selectable_; }
    SystemVoiceEngine* system() { return system_; }

private:
    bool selectableCanSpeak(const std::string& text) const;
    void waitWhile(const bool& flag);
    // Waits for the system voice's end, at most as long as the text can take to say.
    void waitForSystemVoice(size_t length);
    // True when the system voice can take a text; otherwise its failure is handed on (once).
    bool systemVoiceUsable();
    void systemVoiceFailed();
    void sendToSystem(const std::string& text, bool markup, const std::string& language);
    // Hands the text to the screen reader; true when the own voice is to stay silent.
    bool presented(const std::string& text);
    void systemEvent(bool started);

    Runtime& runtime_;
    SelectableVoiceEngine* selectable_ = nullptr;
    SystemVoiceEngine* system_ = nullptr;
    ProgramCommands* program_ = nullptr;
    ScreenReaderOutput* screenReader_ = nullptr;
    std::string systemLanguage_; // the language the system voice was last told; empty: none yet
    int systemPending_ = 0;      // messages sent whose end has not come
    int systemSilenced_ = 0;     // ends still to come of messages that were stopped
};
