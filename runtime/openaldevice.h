#pragma once
// The sound device on OpenAL Soft: the desktop's output, or a loopback device for measuring, and the pause
// of an output that has nothing to play.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

struct ALCdevice_struct;
struct ALCcontext_struct;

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
        // How much of the last tone measured out to its length the mixer has still to play, in seconds, once
        // the program has finished waiting for it; nothing when it has ended, was cut, or is still waited
        // for (a chord played meanwhile does not follow it). A sound started now to follow the tone leads
        // with that much silence and starts at its last sample, wherever the mixer's periods fall.
        std::optional<double> toneLeft() const;
        // A tone measured out to its length was set playing from `buffer`: `frames` in it, lead included.
        // Of a chord's tones, the one that ends last is kept.
        void toneStarted(unsigned source, unsigned buffer, int64_t frames, double framesPerSecond) const;

    private:
        OpenAlDevice& device_;
        std::unique_lock<std::mutex> lock_;
        const uint64_t serial_;
    };
    // The sources whose playing keeps the output awake.
    void addSource(unsigned source);
    void removeSource(unsigned source);
    // Something that played was stopped (a key): when nothing else plays, the output pauses at once and
    // starts afresh, so that the audio it had mixed ahead is never heard and the next sound starts on an
    // empty stream, as after an idle pause.
    void silenced();
    // The program has finished waiting for the tone of this source: what it plays next follows the tone.
    void toneFinished(unsigned source);
    bool paused() const;
    // False once the output has gone away (ALC_EXT_disconnect): its sound server stopped or the card went.
    bool connected() const;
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
    bool pauseNow_ = false; // asked by silenced(), for the watcher
    uint64_t starts_ = 0;
    bool canReset_ = false; // the output can be started afresh (ALC_SOFT_HRTF's reset)
    std::chrono::steady_clock::time_point lastUse_;
    std::vector<unsigned> sources_;
    struct LastTone {
        unsigned source = 0, buffer = 0;
        int64_t frames = 0;
        double framesPerSecond = 0; // as the mixer steps through them
        bool finished = false;
        uint64_t startedBy = 0; // the start that set it playing, until the program has finished with it
    } lastTone_;
    std::thread watcher_;
};

// Makes a source of the current context use the best resampler the mixer offers.
void useBestResampler(unsigned source);
