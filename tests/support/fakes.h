#pragma once
// Recording fakes for the edges of the runtime: what the player would hear, how long the program slept.
#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/hooks.h"

struct RecordingSpeaker : Speaker {
    std::vector<std::string> spoken;
    std::vector<int>* sleepsAtSpeech = nullptr; // to tell which pauses came before which speech
    int stops = 0;
    void speak(const std::string& text) override { spoken.push_back(text); }
    void stopspeech() override { ++stops; }
};

struct RecordingSleeper : Sleeper {
    std::vector<int> sleeps;
    void sleepMs(int milliseconds) override { sleeps.push_back(milliseconds); }
};

// Runs a scripted action at each turn of the message loop: the n-th turn runs actions[n], if any. An
// action may turn the loop itself (a nested wait): its turns are the following ones.
struct ScriptedPump : EventPump {
    std::vector<std::function<void()>> actions;
    size_t turns = 0;
    void processPending() override {
        const size_t turn = turns++;
        if (turn < actions.size() && actions[turn]) actions[turn]();
    }
    void waitForEvents() override { processPending(); }
    bool canWait() const override { return waitsAllowed; }
    bool waitsAllowed = true;
};

struct FixedTexts : Texts {
    std::function<std::string(int)> lookup = [](int index) { return "text" + std::to_string(index); };
    std::string text(int index) const override { return lookup(index); }
};

// Answers each showing of the input dialog with the next queued line; nothing means closed without OK.
struct QueuedDialog : InputDialog {
    std::deque<std::optional<std::string>> answers;
    int shown = 0;
    std::optional<std::string> askLine() override {
        ++shown;
        if (answers.empty()) return std::nullopt;
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

// Not a std::exception, so that no handler of the program mistakes the end of the process for a failure.
struct ProcessEnded {
    std::string message;
};

struct ThrowingTerminator : Terminator {
    [[noreturn]] void endProcess(const std::string& message) override { throw ProcessEnded{message}; }
};
