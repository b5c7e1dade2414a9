#pragma once
// The shell's state: what the program's units keep between windows (the language, the shell's flags,
// the settings file) and the runtime the translated program runs on.
#include <QString>
#include <cstdlib>
#include <functional>
#include <string>

#include "input/braille.h"
#include "runtime/qttext.h"
#include "runtime/zemcommands.h"
#include "shell/settings.h"
#include "shell/texts.h"
#include "speech/speaking.h"
#include "speech/voices.h"

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // Shows a Windows-1250 message and returns when the user has dismissed it.
    virtual void showMessage(const std::string& text) = 0;
};

class ProcessControl {
public:
    virtual ~ProcessControl() = default;
    [[noreturn]] virtual void endProcess(int code) = 0;
};

struct ShellEnvironment {
    std::filesystem::path executable;      // the program file: the caption and the settings file follow it
    std::filesystem::path workdir = ".";   // the data files and ram.dat
    MessageBoxes* messages = nullptr;      // required
    ProcessControl* process = nullptr;     // required
    std::function<void(Runtime&)> program; // the translated program that Start runs
    RuntimeHooks runtimeHooks;             // workdir, texts and terminator are filled in by the shell
    // Opens the sound device with its wave list; fails with a RuntimeError when there is none.
    // Without it the program runs silent and needs no sound bank.
    std::function<std::unique_ptr<SoundBankPlayer>()> openSound;
    // The two speech engines; none: that slot stays empty. A failing selectable engine is ignored.
    std::function<std::unique_ptr<SelectableVoiceEngine>()> openSelectableVoice;
    std::function<std::unique_ptr<SystemVoiceEngine>()> openSystemVoice;
};

class Shell : private Terminator {
public:
    explicit Shell(ShellEnvironment environment);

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
    // Saves the memory image; a failure is shown and false returned, so that the exit does not go on.
    bool saveramReported();
    [[noreturn]] void endProcess(int code) {
        process_.endProcess(code);
        std::abort(); // an end that returned is a fault of the platform layer
    }
    void runProgram() { program_(runtime); }
    std::unique_ptr<SoundBankPlayer> openSound() { return openSound_ ? openSound_() : nullptr; }
    bool hasSound() const { return static_cast<bool>(openSound_); }

    // Prepares the speech engines; failures leave the slot empty and are not reported.
    void initspeech();
    // What the windows built later provide: storing the selected voice, and the voice menu item's state.
    std::function<void()> onSaveVoiceSettings;
    std::function<bool()> onOpenReview;
    bool openreview() { return onOpenReview ? onOpenReview() : false; }
    std::function<void(bool)> onVoiceMenuEnabled;
    void saveVoiceSettings() {
        if (onSaveVoiceSettings) onSaveVoiceSettings();
    }
    void voiceMenuEnabled(bool enabled) {
        if (onVoiceMenuEnabled) onVoiceMenuEnabled(enabled);
    }
    // The general switches as they stand, and taking them over.
    GeneralSettings generalSettings() const;
    void applySettings(const GeneralSettings& values);

    const std::filesystem::path executable;
    int languagebase = czechbase;
    bool programstarted = false;
    bool braillekeys = false;
    SettingsFile settings;

private:
    [[noreturn]] void endProcess(const std::string& message) override;

    CurrentLanguageTexts texts_;
    MessageBoxes& messages_;
    ProcessControl& process_;
    std::function<void(Runtime&)> program_;
    std::function<std::unique_ptr<SoundBankPlayer>()> openSound_;
    std::function<std::unique_ptr<SelectableVoiceEngine>()> openSelectableVoice_;
    std::function<std::unique_ptr<SystemVoiceEngine>()> openSystemVoice_;
    std::unique_ptr<SelectableVoiceEngine> selectableVoice_;
    std::unique_ptr<SystemVoiceEngine> systemVoice_;

public:
    Runtime runtime;
    SpeechOutput speech{runtime, nullptr, nullptr};
    VoiceSelection voices{speech, nullptr};
    BrailleTables brailletables;
    BrailleKeyboard braille{brailletables};
    EchoTable echotable;
    bool& engineready = speech.engineready;
    bool& usesapi5 = speech.usesapi5;
    bool& voiceallowed = speech.voiceallowed;
};
