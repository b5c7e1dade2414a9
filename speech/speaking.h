#pragma once
// The speaking operations: every print, announcement and echo goes through here to the active engine.
#include <string>

#include "runtime/hooks.h"
#include "runtime/programcommands.h"
#include "speech/echotable.h"
#include "speech/engines.h"

class Runtime;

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

    void speak(const std::string& text) override;
    void speaknowait(const std::string& text);
    void speakchar(const std::string& text);
    void stopspeech() override;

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
    void sendToSystem(const std::string& text, bool markup);
    void systemEvent(bool started);

    Runtime& runtime_;
    SelectableVoiceEngine* selectable_ = nullptr;
    SystemVoiceEngine* system_ = nullptr;
    ProgramCommands* program_ = nullptr;
    int systemPending_ = 0;  // messages sent whose end has not come
    int systemSilenced_ = 0; // ends still to come of messages that were stopped
};
