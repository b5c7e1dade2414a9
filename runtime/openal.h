#pragma once
// The sound device and its wave list on OpenAL Soft.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "runtime/sound.h"
#include "runtime/soundbank.h"

struct ALCdevice_struct;
struct ALCcontext_struct;

// What the program asks of OpenAL Soft's output: short mixing periods, so that a new sound and a stop
// are heard within milliseconds instead of behind some 60 ms of mixed audio, and the sound server tried
// first. `playerFiles` is the content of the player's own OpenAL Soft files (~/.alsoftrc,
// ~/.config/alsoft.conf, the file named in ALSOFT_CONF), which stay in force after ours; `driversChosen`
// says that the player chose the outputs in ALSOFT_DRIVERS.
std::string openAlOutputSettings(std::string_view playerFiles, bool driversChosen);
inline constexpr int outputPeriodFrames = 128;
inline constexpr int outputPeriods = 4;

// Hands the settings above to OpenAL Soft, which reads its configuration once, at its first use. Call it
// at the start of main(), before any other thread runs: it sets ALSOFT_CONF in the environment.
// Opening a device calls it too, for programs (tests) that did not.
void prepareOpenAlOutput();

class OpenAlDevice {
public:
    // How long nothing must play before the output is paused and started afresh. A running output keeps
    // its buffer at the sound server full, some 15 ms of mixed audio ahead of every new sound, and wakes
    // the mixer and the server's client thread at every period; a sound after the pause starts on an
    // empty stream (measured: within a few ms of eSpeak NG speaking by itself). A quarter second: the
    // game's pauses between chords and a player's quick keys keep it running. A paused output lets the
    // sound server suspend the card some seconds later, as for any program that stops playing, and waking
    // a card can delay or clip the next sound on some outputs.
    static constexpr std::chrono::milliseconds defaultIdlePause{250};

    // The desktop's default output; fails with a RuntimeError when there is none. Must come before any
    // other use of OpenAL in the process: OpenAL Soft reads its settings once, at its first use.
    static std::unique_ptr<OpenAlDevice> openDefault(std::chrono::milliseconds idlePause = defaultIdlePause);
    // A device that renders only when asked, mono float samples at the given rate: for measuring sound.
    static std::unique_ptr<OpenAlDevice> openLoopback(int rate);
    ~OpenAlDevice();

    int rate() const { return rate_; }
    // Loopback devices only: mixes the next frames of what is playing.
    std::vector<float> render(int frames);
    void makeCurrent();

    // Keeps the output from pausing while the caller starts a sound; `paused` says that the output is
    // paused and will start afresh when the start is over. The sound is set playing first and the output
    // resumed after, so that the output's first mix holds it from its first sample.
    class Start {
    public:
        explicit Start(OpenAlDevice& device);
        ~Start();
        Start(const Start&) = delete;
        Start& operator=(const Start&) = delete;
        const bool paused;
        // A new source made during the start, which keeps the output awake while it plays.
        void addSource(unsigned source) const { device_.sources_.push_back(source); }

    private:
        OpenAlDevice& device_;
        std::unique_lock<std::mutex> lock_;
    };
    // The sources whose playing keeps the output awake.
    void addSource(unsigned source);
    void removeSource(unsigned source);
    bool paused() const;
    // The audio a fresh output mixes ahead in one go when it starts: its whole buffer at the server, as the
    // program sets it (a player's own OpenAL Soft settings may change it).
    std::chrono::microseconds startAhead() const;

private:
    OpenAlDevice() = default;
    void watchIdle(std::chrono::milliseconds idlePause);

    ALCdevice_struct* device_ = nullptr;
    ALCcontext_struct* context_ = nullptr;
    int rate_ = 0;
    bool loopback_ = false;

    mutable std::mutex mutex_;
    std::condition_variable wakeWatcher_;
    bool quit_ = false;
    bool paused_ = false;
    bool canReset_ = false; // the output can be started afresh (ALC_SOFT_HRTF's reset)
    std::chrono::steady_clock::time_point lastUse_;
    std::vector<unsigned> sources_;
    std::thread watcher_;
};

class OpenAlWaveList : public SoundBankPlayer {
public:
    explicit OpenAlWaveList(OpenAlDevice& device);
    ~OpenAlWaveList() override;

    // Replaces whatever the list held.
    void load(const SoundBank& bank) override;

    bool contains(const std::string& name) const override;
    void play(const std::string& name, const PlayParams& params) override;
    void playTogether(const std::vector<std::pair<std::string, PlayParams>>& items) override;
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
    // Sets one instance playing; `fresh`: the output is paused and will start afresh after the start.
    void startVoice(const std::string& name, const PlayParams& params, const OpenAlDevice::Start& start);
    // Fills the voice's own buffer with `lead` frames of silence and the item repeated over `frames`;
    // false if it cannot.
    bool measureOut(Voice& voice, const Item& item, int64_t lead, int64_t frames);

    OpenAlDevice& device_;
    std::vector<std::unique_ptr<Item>> items_;
    std::vector<Voice> voices_;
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
    bool isPlaying(const std::string& name) const override { return waves_.isPlaying(name); }
    void stop(const std::string& name) override { waves_.stop(name); }
    void finish(const std::string& name) override { waves_.finish(name); }

private:
    std::unique_ptr<OpenAlDevice> device_;
    OpenAlWaveList waves_;
};

// A stream of 16-bit mono samples played as they arrive, for speech. Safe to feed from another thread.
class OpenAlStream {
public:
    OpenAlStream(OpenAlDevice& device, int rate);
    ~OpenAlStream();
    OpenAlStream(const OpenAlStream&) = delete;
    OpenAlStream& operator=(const OpenAlStream&) = delete;

    // Queues the samples and starts playing at once if the stream was idle.
    void queue(const int16_t* samples, int count);
    // Silences the stream at once and drops everything queued.
    void stop();
    // Recycles the buffers already played; a stream that ran dry with more queued plays on. Returns how
    // long the queued audio still plays; zero once the stream has fallen silent.
    std::chrono::microseconds service();

private:
    OpenAlDevice& device_;
    int rate_;
    unsigned source_ = 0;
    std::vector<unsigned> free_;
    std::deque<int> queued_; // the sample counts of the buffers in the queue, oldest first
    int64_t queuedSamples_ = 0;
    std::mutex mutex_;
};
