#pragma once
// The selectable-voice slot on eSpeak NG, its audio streamed through the program's sound device.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "runtime/hooks.h"
#include "runtime/openaldevice.h"
#include "runtime/openalstream.h"
#include "speech/engines.h"

int espeakSynthCallback(short* samples, int count, void* events);

class EspeakEngine : public SelectableVoiceEngine {
public:
    // post runs a notification on the main thread. Fails with a RuntimeError when eSpeak NG cannot start.
    // Only one instance may exist at a time: the engine keeps global state.
    explicit EspeakEngine(Poster post, OpenAlDevice* output = nullptr);
    // The sound device the speech is heard through; none: speech ends at once, unheard.
    void setOutput(OpenAlDevice* device);
    ~EspeakEngine() override;

    std::vector<VoiceInfo> voices() override;
    void select(size_t position) override;
    VoiceAttributes attributes() override;
    void textData(const std::string& text) override;
    void setLanguage(const std::string& language) override;
    void audioReset() override;
    void inject(const std::string& tag) override;

private:
    friend int espeakSynthCallback(short* samples, int count, void* events);
    void monitor();

    struct Voice {
        VoiceInfo info;
        std::string identifier;
    };
    const std::vector<Voice>& voiceList();
    std::vector<Voice> voices_;
    bool listed_ = false;
    Poster post_;
    const int sampleRate_; // of eSpeak NG's audio, fixed when it starts
    std::unique_ptr<OpenAlStream> stream_;
    std::atomic<uint64_t> generation_{1};
    int rate_ = 175, pitch_ = 50, volume_ = 100;
    size_t selected_ = SIZE_MAX; // the chosen voice; none yet: eSpeak NG's default
    std::string language_;       // of the texts that follow; empty: the chosen voice's own
    void applyParameters();
    bool speaksOtherLanguage() const;

    std::mutex mutex_;
    std::condition_variable wake_;
    int pendingTexts_ = 0; // texts handed over whose synthesis has not ended
    bool busy_ = false;    // since the last audio stop, text was handed over
    bool started_ = false; // the audio start of this busy period was sent
    bool quit_ = false;
    std::thread monitor_;
};
