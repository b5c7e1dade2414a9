#pragma once
// A shell on a temporary folder with recording message boxes and a process end that throws.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <algorithm>

#include "qt/eventloop.h"
#include "runtime/soundbank.h"
#include "shell/shell.h"
#include "tests/support/fakes.h"
#include "tests/support/tempdir.h"

struct RecordingMessages : MessageBoxes {
    std::vector<std::string> shown;
    bool answer = false;           // what every question is answered
    std::function<void()> onShown; // called as each message shows
    void showMessage(const std::string& text) override {
        shown.push_back(text);
        if (onShown) onShown();
    }
    bool askYesNo(const std::string& text) override {
        shown.push_back(text);
        return answer;
    }
};

struct ThrowingProcess : ProcessControl {
    [[noreturn]] void endProcess(int code) override { throw ProcessEnded{"exit " + std::to_string(code)}; }
};

// A wave list that holds any bank it is given and records what plays.
struct FakeSoundBank : SoundBankPlayer {
    std::vector<std::string> names;
    std::vector<std::string> played;
    std::vector<std::string> stopped;
    void load(const std::map<std::string, Wave>& bank) override {
        names.clear();
        for (const auto& entry : bank)
            names.push_back(entry.first);
    }
    bool contains(const std::string& name) const override {
        return std::find(names.begin(), names.end(), name) != names.end();
    }
    void play(const std::string& name, const PlayParams&) override { played.push_back(name); }
    bool isPlaying(const std::string&) const override { return false; }
    void stop(const std::string& name) override { stopped.push_back(name); }
    bool lost = false; // its sound server went away
    bool connected() const override { return !lost; }
};

// The delivered braille table and key maps, which every start reads.
inline void copyDeliveredData(const TempDir& dir) {
    for (const char* name : {"czech.zbt", "czech.zky", "english.zky", "slovak.zky"})
        std::filesystem::copy_file(std::filesystem::path(KALVO_DATA_DIR) / name, dir / name);
}

// The shell's outside parts as a test sets them: a program to run, and a sound device or none.
struct FakeParts : ProgramParts {
    std::function<void(Runtime&)> program = [](Runtime&) {};
    // When set, there is a sound device: this makes it, or fails as a missing device does.
    std::function<std::unique_ptr<SoundBankPlayer>()> sound;
    bool hasSound() const override { return static_cast<bool>(sound); }
    std::unique_ptr<SoundBankPlayer> openSound() override { return sound(); }
    std::unique_ptr<SelectableVoiceEngine> openSelectableVoice() override { return nullptr; }
    // A speech service that takes every text and never speaks.
    struct QuietService : SystemVoiceEngine {
        void speak(const std::string&, bool) override {}
        void purge() override {}
    };
    std::unique_ptr<SystemVoiceEngine> openSystemVoice() override {
        ++systemVoicesOpened;
        return std::make_unique<QuietService>();
    }
    int systemVoicesOpened = 0; // connections to the speech service asked for
    void runProgram(Runtime& runtime, const GameOptions& options) override {
        lastOptions = options;
        program(runtime);
    }
    GameOptions lastOptions;
};

struct ShellFixture {
    ShellFixture() { copyDeliveredData(dir); }
    TempDir dir;
    RecordingMessages messages;
    ThrowingProcess process;
    RecordingSpeaker speaker;
    RecordingSleeper sleeper;
    QtEventPump pump;
    FakeSoundBank* sound = nullptr; // the bank the shell opened, if any
    // When set, the shell has a sound device: this makes it, or fails as a missing device does.
    std::function<std::unique_ptr<SoundBankPlayer>()> openSound;

    FakeParts parts;
    std::optional<int> firstLanguage; // the host's language of a first start
    bool screenReaderRunning = false;

    std::unique_ptr<Shell> makeShell(std::function<void(Runtime&)> program = [](Runtime&) {}) {
        ShellEnvironment environment;
        environment.executable = dir / "kalvo";
        environment.workdir = dir.path();
        environment.messages = &messages;
        environment.process = &process;
        parts.program = std::move(program);
        parts.sound = openSound;
        environment.parts = &parts;
        environment.runtimeHooks.speaker = &speaker;
        environment.runtimeHooks.sleeper = &sleeper;
        environment.runtimeHooks.pump = &pump;
        environment.firstLanguage = firstLanguage;
        environment.screenReaderRunning = [this] { return screenReaderRunning; };
        return std::make_unique<Shell>(std::move(environment));
    }
};

// The shell opens a recording sound bank, remembered in fixture.sound.
inline void useFakeSound(ShellFixture& fixture) {
    fixture.openSound = [&fixture] {
        auto bank = std::make_unique<FakeSoundBank>();
        fixture.sound = bank.get();
        return bank;
    };
}
