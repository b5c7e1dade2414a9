#pragma once
// Drives the card game deterministically: keys from a script at the polls of inkey, one 20 ms tick of
// the game clock for every wait, chords that end at the next wait, a fixed seed, no real sleeping.
#include <deque>
#include <memory>

#include "game/zemprog.h"
#include "runtime/cp1250.h"
#include "runtime/keycodes.h"
#include "runtime/memorymap.h"
#include "runtime/zemcommands.h"
#include "tests/support/fakes.h"
#include "tests/support/tempdir.h"

// Thrown when the game polls a key after the script has run out: the end of a test's scene.
struct ScriptExhausted {};

struct PlayedNote {
    std::string item;
    double rate;
};

// Holds every item and records what plays.
struct AnyWaves : WaveList {
    std::vector<PlayedNote> played;
    bool contains(const std::string&) const override { return true; }
    void play(const std::string& name, const PlayParams& params) override {
        played.push_back({name, params.rate});
    }
    bool isPlaying(const std::string&) const override { return false; }
    void stop(const std::string&) override {}
};

class GameDriver : public EventPump, public NoteTimer, public Sleeper, public Castimer, public SeedSource {
public:
    // A dealing tune of two chords and the closing group.
    static constexpr const char* tune = "440,450,460,470,260\r\n500,0,0,0,200\r\n-1,300,0,0,200\r\n";

    explicit GameDriver(const std::string& data = tune) {
        dir.write("data.dta", data);
        runtime = std::make_unique<Runtime>(RuntimeHooks{.speaker = &speaker,
                                                         .sleeper = this,
                                                         .pump = this,
                                                         .inputDialog = &dialog,
                                                         .waves = &waves,
                                                         .noteTimer = this,
                                                         .seeds = this,
                                                         .workdir = dir.path()});
        runtime->opendatafile();
        game = std::make_unique<zemprog>(*runtime, this);
    }

    // Keys, one per poll of inkey; an empty text is a poll that finds no key.
    void keys(std::initializer_list<std::string> texts) { script.insert(script.end(), texts); }
    void idle(int polls) { script.insert(script.end(), polls, std::string()); }

    // Runs from a state until the game ends or the script runs out; true when the game ended.
    bool runfrom(zemprog::Step step) {
        try {
            game->runfrom(step);
            return true;
        } catch (const ScriptExhausted&) {
            return false;
        }
    }
    bool run() {
        try {
            game->run();
            return true;
        } catch (const ScriptExhausted&) {
            return false;
        }
    }

    // The player's hand and the computer's sorted hand, as the game keeps them.
    void hands(std::vector<std::string> player, std::vector<std::string> computer, double pile = 0) {
        for (auto* side : {&player, &computer})
            for (auto& card : *side)
                card = cp1250::fromUtf8(card);
        game->arrange(player, computer, pile);
    }

    std::vector<std::string> spoken() const {
        std::vector<std::string> texts;
        for (const auto& text : speaker.spoken)
            texts.push_back(cp1250::toUtf8(text));
        return texts;
    }
    // The spoken texts after the first occurrence of `marker`.
    std::vector<std::string> spokenAfter(const std::string& marker) const {
        auto all = spoken();
        auto found = std::find(all.begin(), all.end(), marker);
        return found == all.end() ? std::vector<std::string>{}
                                  : std::vector<std::string>(found + 1, all.end());
    }
    int count(double rate) const {
        return static_cast<int>(std::count_if(waves.played.begin(), waves.played.end(),
                                              [rate](const PlayedNote& n) { return n.rate == rate; }));
    }
    std::string screenLine(int row) const { return cp1250::toUtf8(runtime->screen().lines()[row]); }

    // EventPump: inkey takes the next key of the script.
    void processPending() override {
        ++polls;
        if (script.empty()) throw ScriptExhausted{};
        const std::string next = script.front();
        script.pop_front();
        if (!next.empty()) runtime->setkeybuffer(next);
    }
    // Every wait lets 20 ms pass: one tick of the clock, and a chord's timer fires.
    void waitForEvents() override {
        if (clockOn) game->castimerTimer();
        if (noteDue) {
            noteDue = false;
            runtime->noteTimerTick();
        }
    }
    void start(int) override { noteDue = true; }
    void stop() override { noteDue = false; }
    void sleepMs(int milliseconds) override { slept += milliseconds; }
    void setEnabled(bool enabled) override { clockOn = enabled; }
    uint64_t seed() override { return seedValue; }

    TempDir dir;
    RecordingSpeaker speaker;
    QueuedDialog dialog;
    AnyWaves waves;
    std::unique_ptr<Runtime> runtime;
    std::unique_ptr<zemprog> game;
    std::deque<std::string> script;
    uint64_t seedValue = 1;
    bool clockOn = false;
    bool noteDue = false;
    long slept = 0;
    long polls = 0;
};
