#pragma once
// The named wave list on the sound device: items loaded from the sound bank, played with or without looping,
// at a frequency and a volume, several at once.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/openaldevice.h"
#include "runtime/sound.h"
#include "runtime/soundbank.h"

class OpenAlWaveList : public SoundBankPlayer {
public:
    explicit OpenAlWaveList(OpenAlDevice& device);
    ~OpenAlWaveList() override;

    // Replaces whatever the list held.
    void load(const SoundBank& bank) override;

    bool contains(const std::string& name) const override;
    void play(const std::string& name, const PlayParams& params) override;
    void playTogether(const std::vector<std::pair<std::string, PlayParams>>& items) override;
    std::optional<std::chrono::microseconds> followIn() const override { return followIn_; }
    bool isPlaying(const std::string& name) const override;
    void stop(const std::string& name) override;
    void finish(const std::string& name) override;

private:
    struct Item;
    struct Voice {
        unsigned source;
        std::string item;
        unsigned measured = 0; // the buffer of a tone measured out to its length, made on its first use
        bool timed = false;    // now playing that buffer, which ends by itself
    };
    void clear();
    struct StartedTone {
        unsigned source, buffer;
        int64_t frames;
        double framesPerSecond;
    };
    // Sets one instance playing; a tone measured out to its length starts after `join` seconds of silence
    // when given (the rest of the tone it follows), else as the output allows. Returns such a tone.
    std::optional<StartedTone> startVoice(const std::string& name, const PlayParams& params,
                                          const OpenAlDevice::Start& start, std::optional<double> join);
    // Fills the voice's own buffer with `lead` frames of silence and the item repeated over `frames`;
    // false if it cannot.
    bool measureOut(Voice& voice, const Item& item, int64_t lead, int64_t frames);

    OpenAlDevice& device_;
    std::vector<std::unique_ptr<Item>> items_;
    std::vector<Voice> voices_;
    std::optional<std::chrono::microseconds> followIn_;
};

// The desktop's sound output with its wave list, released together.
class OpenAlSound : public SoundBankPlayer {
public:
    // Fails with a RuntimeError when there is no sound output.
    explicit OpenAlSound(std::chrono::milliseconds idlePause = OpenAlDevice::defaultIdlePause)
        : device_(OpenAlDevice::openDefault(idlePause)), waves_(*device_) {}
    OpenAlDevice& device() { return *device_; }
    void load(const SoundBank& bank) override { waves_.load(bank); }
    bool contains(const std::string& name) const override { return waves_.contains(name); }
    void play(const std::string& name, const PlayParams& params) override { waves_.play(name, params); }
    void playTogether(const std::vector<std::pair<std::string, PlayParams>>& items) override {
        waves_.playTogether(items);
    }
    std::optional<std::chrono::microseconds> followIn() const override { return waves_.followIn(); }
    bool isPlaying(const std::string& name) const override { return waves_.isPlaying(name); }
    void stop(const std::string& name) override { waves_.stop(name); }
    void finish(const std::string& name) override { waves_.finish(name); }
    bool connected() const override { return device_->connected(); }

private:
    std::unique_ptr<OpenAlDevice> device_;
    OpenAlWaveList waves_;
};
