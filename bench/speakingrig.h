#pragma once
// The program's speaking classes on the real eSpeak NG, heard through the given device, with the default
// voice selected: what the benchmarks make speak.
#include "qt/eventloop.h"
#include "runtime/openal.h"
#include "runtime/zemcommands.h"
#include "speech/espeakengine.h"
#include "speech/speaking.h"
#include "speech/voices.h"

struct SpeakingRig {
    explicit SpeakingRig(OpenAlDevice& device) : engine(postToMainThread, &device) {
        speech.setVoiceallowed(true);
        voices.listvoices();
        voices.selectvoice();
    }
    EspeakEngine engine;
    QtEventPump pump;
    Runtime runtime{{.pump = &pump}};
    SpeechOutput speech{runtime, &engine, nullptr};
    VoiceSelection voices{speech, &engine};
};
