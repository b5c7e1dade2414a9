#pragma once
// The two speech engine slots, as the speaking operations see them.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct VoiceAttribute {
    bool supported = false;
    uint32_t minimum = 0;
    uint32_t maximum = 0;
    uint32_t current = 0;
};

// Speed and pitch in the engine's own units; volume as a 16-bit value, 0xFFFF being full volume.
struct VoiceAttributes {
    VoiceAttribute speed;
    VoiceAttribute pitch;
    VoiceAttribute volume;
};

struct VoiceInfo {
    std::string name;     // Windows-1250, as the voice list shows it
    std::string language; // such as "cs"
};

// Where an engine's start and stop notifications go. The engines post them to the main thread from their
// own threads; a posted one that runs after its engine is gone does nothing.
class EngineNotifications {
public:
    void setTarget(std::function<void(bool)> target) { *target_ = std::move(target); }
    void operator()(bool started) const {
        if (*target_) (*target_)(started);
    }
    // The notification as a call to run later.
    std::function<void()> later(bool started) const {
        return [weak = std::weak_ptr(target_), started] {
            if (const auto target = weak.lock(); target && *target) (*target)(started);
        };
    }

private:
    std::shared_ptr<std::function<void(bool)>> target_ = std::make_shared<std::function<void(bool)>>();
};

// The selectable-voice slot: installed voices, one made current, control tags, audio start and stop.
class SelectableVoiceEngine {
public:
    virtual ~SelectableVoiceEngine() = default;
    // The installed voices, in the engine's stable order.
    virtual std::vector<VoiceInfo> voices() = 0;
    // Makes the voice at this position the one that speaks.
    virtual void select(size_t position) = 0;
    virtual VoiceAttributes attributes() = 0;
    // Queues a Windows-1250 text and returns at once.
    virtual void textData(const std::string& text) = 0;
    // The language of the texts that follow ("cs", "en", "sk"): the chosen voice speaks its own language,
    // a voice of the engine's for that language speaks another.
    virtual void setLanguage(const std::string&) {}
    // Stops the audio and discards queued text; an audio stop follows.
    virtual void audioReset() = 0;
    // Applies a control tag ("\Spd=200\", "\Pit=50\", "\Vol=65280\") to what follows.
    virtual void inject(const std::string& tag) = 0;
    // Audio start (true) and stop (false), delivered on the main thread.
    void setSink(std::function<void(bool)> sink) { notify.setTarget(std::move(sink)); }

protected:
    EngineNotifications notify;
};

// The system voice slot: the desktop's own voice, queued messages, markup, purge, stream start and end.
class SystemVoiceEngine {
public:
    virtual ~SystemVoiceEngine() = default;
    // Queues a Windows-1250 text; with markup it may carry speech markup.
    virtual void speak(const std::string& text, bool markup) = 0;
    // Stops the current and all queued speech; the stream's end follows.
    virtual void purge() = 0;
    // The language of the texts that follow ("cs"); the service's default until set.
    virtual void setLanguage(const std::string&) {}
    // Whether the service has failed: it could not be reached, or did not answer in time.
    virtual bool failed() const { return false; }
    // Stream start (true) and end (false), delivered on the main thread.
    void setEvents(std::function<void(bool)> events) { notify.setTarget(std::move(events)); }
    // The service has answered a message, in the order sent: it took it into its queue (where it may wait
    // behind other programs' speech) or it could not be reached. Delivered on the main thread.
    void setAnswered(std::function<void()> answered) {
        answers.setTarget([answered = std::move(answered)](bool) {
            if (answered) answered();
        });
    }

protected:
    EngineNotifications notify;
    EngineNotifications answers; // its value carries nothing
};
