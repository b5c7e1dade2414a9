#pragma once
// The system-voice slot on speech-dispatcher: the desktop's own voice with the user's rate and volume.
#include <functional>
#include <mutex>
#include <thread>

#include "speech/engines.h"

class SpeechDispatcherEngine : public SystemVoiceEngine {
public:
    using Poster = std::function<void(std::function<void()>)>;

    // Connects in the background, so that a server that has to be started first does not hold up the
    // window. Texts handed over before the connection is ready are not spoken; their end follows at once.
    explicit SpeechDispatcherEngine(Poster post);
    ~SpeechDispatcherEngine() override;

    void speak(const std::string& text, bool markup) override;
    void purge() override;
    // Waits until the connection attempt has finished; true when connected.
    bool waitConnected();

    // From the library's thread: only posts to the main thread.
    void event(bool started);

private:
    Poster post_;
    std::mutex mutex_;
    void* connection_ = nullptr; // the library's SPDConnection
    std::thread connector_;
    bool attempted_ = false;
};
