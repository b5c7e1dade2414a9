#pragma once
// What the shell is given from outside: message boxes, the end of the process, the program's parts, and
// where its files lie.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "game/zemprog.h"
#include "runtime/sound.h"
#include "runtime/zemcommands.h"
#include "speech/engines.h"

// The platform's message boxes.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // Shows a Windows-1250 message and returns when the user has dismissed it.
    virtual void showMessage(const std::string& text) = 0;
    // Asks a yes-or-no question; true for yes, which is also Enter's answer.
    virtual bool askYesNo(const std::string& text) = 0;
};

class ProcessControl {
public:
    virtual ~ProcessControl() = default;
    // Ends the process at once with this exit code; whatever is to be saved has been saved.
    [[noreturn]] virtual void endProcess(int code) = 0;
};

// What the shell opens and runs that lies outside it: the sound device, the two speech engines and the
// translated program. The program entry gives the real ones; tests give fakes.
class ProgramParts {
public:
    virtual ~ProgramParts() = default;
    // Whether there is a sound device to open; without one the program runs silent and needs no bank.
    virtual bool hasSound() const = 0;
    // Opens the sound device with its wave list; fails with a RuntimeError when it cannot.
    virtual std::unique_ptr<SoundBankPlayer> openSound() = 0;
    // The two speech engines; none: that slot stays empty. A failing engine is ignored.
    virtual std::unique_ptr<SelectableVoiceEngine> openSelectableVoice() = 0;
    virtual std::unique_ptr<SystemVoiceEngine> openSystemVoice() = 0;
    // Runs the translated program until it returns.
    virtual void runProgram(Runtime& runtime, const GameOptions& options) = 0;
};

// Everything a shell is made from.
struct ShellEnvironment {
    std::filesystem::path executable;    // the program file: the caption and the settings file follow it
    std::filesystem::path workdir = "."; // the data files and ram.dat, unless the runtime hooks say otherwise
    std::filesystem::path settingsfile;  // empty: beside the program, with the extension ".ini"
    MessageBoxes* messages = nullptr;    // required
    ProcessControl* process = nullptr;   // required
    ProgramParts* parts = nullptr;       // required
    RuntimeHooks runtimeHooks;           // workdir, texts and terminator are filled in by the shell
    std::filesystem::path screendump;    // a testing aid: a file kept holding the screen's text; empty: none
    // The interface language of a first start (no settings file), stored then; none: Czech, not stored.
    std::optional<int> firstLanguage;
    // Whether a screen reader is running, asked at the start of a player who never chose a mode, who then
    // gets the screen-reader mode; none: never.
    std::function<bool()> screenReaderRunning;
};
