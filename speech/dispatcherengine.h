#pragma once
// The system-voice slot on speech-dispatcher: the desktop's own voice with the user's rate and volume.
#include <chrono>
#include <functional>
#include <memory>

#include "runtime/hooks.h"
#include "speech/engines.h"

class SpeechDispatcherEngine : public SystemVoiceEngine {
public:
    // Connects in the background and talks to the service from a thread of its own, so that a service
    // that is slow to start or never answers holds up neither the window, nor a wait, nor the exit.
    // Texts handed over before the connection is ready are spoken once it is; when it fails, their end
    // follows at once.
    explicit SpeechDispatcherEngine(Poster post,
                                    std::chrono::milliseconds connectTimeout = std::chrono::seconds(3));
    // Never waits for the service: a thread still caught in it is left to end with the process.
    ~SpeechDispatcherEngine() override;

    void speak(const std::string& text, bool markup) override;
    void purge() override;
    void setLanguage(const std::string& language) override;
    bool failed() const override;
    // Waits until the connection attempt has finished or its time is up; true when connected.
    bool waitConnected();

    // From the library's thread: only posts to the main thread.
    void event(bool started);

    struct Worker;

private:
    Poster post_;
    std::shared_ptr<Worker> worker_;
};
