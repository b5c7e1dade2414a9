#pragma once
// The edit line's surroundings for tests: a runtime whose chords end at the next turn of the loop, an
// instant voice whose echo of a character is the character itself, the Czech braille table, and a log of
// what the player hears in order.
#include <filesystem>

#include "input/braille.h"
#include "runtime/textids.h"
#include "runtime/zemcommands.h"
#include "speech/speaking.h"
#include "tests/support/fakecommands.h"
#include "tests/support/fakes.h"
#include "tests/support/fakespeech.h"
#include "tests/support/gamedriver.h"

// What the player hears, in order: spoken texts, and "<beep>" or "<click>" for the sounds.
struct Heard {
    std::vector<std::string> log;
};
struct HeardVoice : InstantVoice {
    Heard* heard;
    explicit HeardVoice(Heard* h) : heard(h) {}
    void textData(const std::string& text) override {
        InstantVoice::textData(text);
        heard->log.push_back(texts.back());
    }
};
struct HeardWaves : AnyWaves {
    Heard* heard;
    explicit HeardWaves(Heard* h) : heard(h) {}
    void play(const std::string& name, const PlayParams& params) override {
        AnyWaves::play(name, params);
        if (name == "beep" || name.rfind("click", 0) == 0)
            heard->log.push_back(name == "beep" ? "<beep>" : "<click>");
    }
};

struct LineRig {
    Heard heard;
    FixedTexts texts;
    ScriptedPump pump;
    HeardWaves waves{&heard};
    Runtime runtime{{.pump = &pump, .texts = &texts, .waves = &waves}};
    HeardVoice voice{&heard};
    SpeechOutput speech{runtime, &voice, nullptr};
    EchoTable echoes;
    BrailleTables tables;
    BrailleKeyboard braille{tables};
    RecordingCommands program;

    LineRig() {
        texts.lookup = [](int index) { return index == txt::emptyline ? "empty line" : ""; };
        // A chord (the capital cue) ends at the next turn of the loop.
        pump.actions.assign(100000, [this] {
            if (runtime.noteplaying()) runtime.noteTimerTick();
        });
        speech.setVoiceallowed(true);
        speech.setEngineready(true);
        speech.setVoiceselected(true);
        speech.setEchotable(&echoes);
        for (int c = 1; c < 256; ++c)
            echoes[c] = {static_cast<uint8_t>(c), std::string(1, static_cast<char>(c))};
        echoes[32] = {32, "space"};
        loadbrailletable(std::filesystem::path(KALVO_DATA_DIR) / "czech.zbt", tables);
    }
    void forget() {
        heard.log.clear();
        voice.texts.clear();
    }
};
