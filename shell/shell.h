#pragma once
// The shell's state: what the program's units keep between windows (the language, the shell's flags,
// the settings file) and the runtime the translated program runs on.
#include <QString>
#include <cstdlib>
#include <string>

#include "input/braille.h"
#include "input/brailledisplay.h"
#include "input/reviewwindow.h"
#include "qt/text.h"
#include "runtime/programcommands.h"
#include "runtime/zemcommands.h"
#include "shell/settings.h"
#include "shell/shellports.h"
#include "shell/texts.h"
#include "speech/speaking.h"
#include "speech/voices.h"

// The program as the windows see it: its state, the start-up sequence, the Start command's run, and the
// commands that the keys and dialogs ask for.
class Shell : public ProgramCommands, private Terminator {
public:
    explicit Shell(ShellEnvironment environment);
    ~Shell() override;

    // ProgramCommands.
    void stopspeech() override { runtime.speaker().stopspeech(); }
    bool openreview(int openingKey) override;
    void exitProgram() override;
    bool hasProgramStarted() const override { return programstarted; }
    bool brailleKeyboardOn() const override { return braillekeys; }
    void report(const std::string& message) override { messages_.showMessage(message); }
    std::string mainTitle() const override;
    void systemVoiceFailed() override;
    void voiceNeeded() override;

    // The screen review window, created after the shell.
    void setReview(ScreenReview* review) { review_ = review; }

    // The start-up sequence after the captions: flags, speech, settings, memory image, sound device and
    // bank, braille table and key map. A failure of one step is shown and the next steps go on, so that
    // one bad file does not cost the others; a missing sound bank ends the program. Without `withSound`
    // the sequence stops before the sound device, and finishStartup() does the rest later.
    void startupSequence(bool withSound = true);
    // The sound device and bank, the braille table and the key map: the start-up's steps from the sound
    // device on, so that a failure of the later ones is heard.
    void finishStartup();
    // The Start command's work between disabling and enabling the menu items: prepares the voice, runs
    // the program and prints "ready". False when the run failed (its message shown), so the items stay
    // disabled.
    bool runStart();
    // Makes the stored voice current, or chooses and stores one, unless the system voice is in use. Without
    // store the voice chosen serves until the next call with it, which chooses and stores as ever.
    void prepareVoice(bool store = true);
    // The screen changed: a testing aid writes its text to the dump file, when there is one.
    void dumpScreen() const;
    // Opens the sound device and loads the bank; without a device the program goes on silent.
    void openSoundDevice();
    // Gives up the sound device; from then on every sound is missing.
    void releaseSound();
    // Notices a sound output that has gone away (its sound server stopped or restarted) and opens one
    // again as soon as there is one, each time it is called while there is none: before every tone, at
    // every key of the main window and now and then. Once the output is back, says so once.
    void checkSound();

    std::string loadtext(int index) const { return TResourceLocalizer::loadtext(languagebase, index); }
    void showMessage(const std::string& text) { messages_.showMessage(text); }
    // Runs a window event's work; a failure is shown in a message box and ends only that work.
    template <class Work> bool reported(Work work) {
        try {
            work();
            return true;
        } catch (const std::exception& failure) {
            messages_.showMessage(failure.what());
            return false;
        }
    }
    // Saves the memory image before the program ends. When that fails, the player is asked whether to quit
    // without saving: true when the program may end, false when the player stays.
    // Ended from outside (a logout, a closed terminal): nobody is there to answer a question, so the memory
    // is saved if it can be and the process ends either way.
    void endFromOutside();
    bool saveBeforeExit();
    void loadlanguage();
    [[noreturn]] void endProcess(int code) {
        process_.endProcess(code);
        std::abort(); // an end that returned is a fault of the platform layer
    }

    // The tones of every switch in the Settings menu: rising when switched on, falling when off. A failure
    // (a tone the sound bank lacks) is reported.
    void playSwitchTones(bool on);
    // Turns the screen-reader mode on or off, says so through whoever speaks from then on (with the rising
    // or falling tones of the other switches) and stores it.
    void setScreenReaderMode(bool on);
    // Turns the use of a braille display on or off, with the tones of the other switches, and stores it.
    void setBrailleDisplayOn(bool on);
    // Prepares the selectable voice; a failure leaves the slot empty and is not reported.
    void initspeech();
    // Uses the system voice or not, and stores the choice. The speech service is connected to at the first
    // use: a player of the built-in voice has nothing started on their behalf.
    void setSystemVoice(bool on);
    // Patience of the game, from its next start on, stored.
    void setPatience(Patience patience);
    // Says the welcome: how to start, to hear the keys and to leave.
    void welcome();
    // The general switches as they stand, and taking them over.
    GeneralSettings generalSettings() const;
    void applySettings(const GeneralSettings& values);

    const std::filesystem::path executable;
    int languagebase = czechbase;
    bool programstarted = false;
    bool braillekeys = false;
    // The game's numbers say what they are.
    bool verbose = false;
    Patience patience = Patience::standard;
    SettingsFile settings;

private:
    [[noreturn]] void endProcess(const std::string& message) override;
    // Makes the opened device the runtime's, with the sound bank loaded; a bank that cannot be loaded is
    // shown, and the tones are skipped.
    void attachSound(std::unique_ptr<SoundBankPlayer> sound);
    // Connects to the speech service unless done before; a failure leaves the slot empty.
    void openSystemVoice();

    CurrentLanguageTexts texts_;
    MessageBoxes& messages_;
    ProcessControl& process_;
    ProgramParts& parts_;
    std::unique_ptr<SelectableVoiceEngine> selectableVoice_;
    std::unique_ptr<SystemVoiceEngine> systemVoice_;
    std::unique_ptr<SoundBankPlayer> sound_;
    ScreenReview* review_ = nullptr;
    std::filesystem::path screendump_;
    std::optional<int> firstLanguage_;
    std::function<bool()> screenReaderRunning_;
    bool screenReaderNoticed_ = false; // the mode was taken from a running screen reader
    bool firstStart_ = false;
    bool systemFailureSaid_ = false;
    bool soundLost_ = false;      // the output went away
    bool preparingVoice_ = false; // a failure's message box asks for the voice too
    bool voiceUnstored_ = false;  // chosen for the welcome, not stored
    // Prepares the voice when one is needed and none is ready.
    void needVoice(bool store);

public:
    Runtime runtime;
    SpeechOutput speech{runtime, nullptr, nullptr};
    VoiceSelection voices{speech, nullptr};
    BrailleTables brailletables;
    BrailleKeyboard braille{brailletables};
    BrailleDisplay brailledisplay;
    EchoTable echotable;
};
