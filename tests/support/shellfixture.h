#pragma once
// A shell on a temporary folder with recording message boxes and a process end that throws.
#include <memory>
#include <string>
#include <vector>

#include "shell/shell.h"
#include "tests/support/fakes.h"
#include "tests/support/tempdir.h"

struct RecordingMessages : MessageBoxes {
    std::vector<std::string> shown;
    void showMessage(const std::string& text) override { shown.push_back(text); }
};

struct ThrowingProcess : ProcessControl {
    [[noreturn]] void endProcess(int code) override { throw ProcessEnded{"exit " + std::to_string(code)}; }
};

struct ShellFixture {
    TempDir dir;
    RecordingMessages messages;
    ThrowingProcess process;
    RecordingSpeaker speaker;
    RecordingSleeper sleeper;

    std::unique_ptr<Shell> makeShell(std::function<void(Runtime&)> program = [](Runtime&) {}) {
        ShellEnvironment environment;
        environment.executable = dir / "kalvo";
        environment.workdir = dir.path();
        environment.messages = &messages;
        environment.process = &process;
        environment.program = std::move(program);
        environment.runtimeHooks.speaker = &speaker;
        environment.runtimeHooks.sleeper = &sleeper;
        return std::make_unique<Shell>(std::move(environment));
    }
};
