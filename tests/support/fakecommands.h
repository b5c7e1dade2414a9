/*
 * Stands in for the program's commands by counting each call and keeping each reported message in
 * order, while a few fields choose what the queries answer, so a test can both script the answers
 * and check what was asked.
 */
#pragma once
// A recording stand-in for the program's commands: what the keys and dialogs asked of the program.
#include <string>
#include <vector>

#include "runtime/programcommands.h"

struct RecordingCommands : ProgramCommands {
    int stops = 0;
    int reviews = 0;
    int exits = 0;
    int systemVoiceFailures = 0;
    int voicesNeeded = 0;
    bool started = false;
    bool reviewOn = true; // what openreview answers
    bool braille = false;
    std::string title = "kalvo";
    // Each message passed to report, in the order the calls came.
    std::vector<std::string> reports;

    void stopspeech() override { ++stops; }
    bool openreview(int) override {
        ++reviews;
        return reviewOn;
    }
    void exitProgram() override { ++exits; }
    // The queries only return the fields a test sets; by default the program has not started, the
    // braille keyboard is off and the title is "kalvo".
    bool hasProgramStarted() const override { return started; }
    bool brailleKeyboardOn() const override { return braille; }
    void report(const std::string& message) override { reports.push_back(message); }
    std::string mainTitle() const override { return title; }
    void systemVoiceFailed() override { ++systemVoiceFailures; }
    void voiceNeeded() override { ++voicesNeeded; }
};
