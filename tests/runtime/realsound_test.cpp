// The sound commands on the real OpenAL Soft mixer, rendered through its loopback device and measured.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <numeric>
#include <thread>
#include <utility>

#include "runtime/openal.h"
#include "runtime/soundbank.h"
#include "runtime/zemcommands.h"
#include "tests/support/fakes.h"

namespace {

constexpr int rate = 44100;

// Time passes only as the test renders it: each turn of the message loop renders a mixer's period (one
// millisecond unless set), and the chord's timer fires once its interval has been rendered.
class LoopbackClock : public EventPump, public NoteTimer, public Sleeper {
public:
    explicit LoopbackClock(OpenAlDevice& device) : device_(device) {}
    Runtime* runtime = nullptr;
    std::vector<float> rendered;
    int keyAfterMs = -1;         // a key in the main window after this many milliseconds
    std::function<void()> atKey; // what the key's handler does after cutting the chord
    int turnMs = 1;

    void renderMs(int ms) {
        auto block = device_.render(rate * ms / 1000);
        rendered.insert(rendered.end(), block.begin(), block.end());
        now_ += ms;
    }
    void processPending() override {}
    void waitForEvents() override {
        renderMs(turnMs);
        if (deadline_ >= 0 && now_ >= deadline_) {
            deadline_ = -1;
            runtime->noteTimerTick();
        }
        if (keyAfterMs >= 0 && now_ >= keyAfterMs) {
            runtime->endnotes();
            if (atKey) std::exchange(atKey, nullptr)();
        }
    }
    void start(int ms) override { deadline_ = now_ + ms; }
    void stop() override { deadline_ = -1; }
    void sleepMs(int ms) override { renderMs(ms); }

private:
    OpenAlDevice& device_;
    int now_ = 0;
    int deadline_ = -1;
};

double rms(const std::vector<float>& samples, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; ++i)
        sum += samples[i] * samples[i];
    return std::sqrt(sum / std::max<size_t>(1, to - from));
}

// The strength of one frequency in a stretch of samples (Goertzel over a Hann window, so that
// neighbouring tones do not leak into the measurement).
double strength(const std::vector<float>& samples, size_t from, size_t to, double frequency) {
    const double w = 2 * M_PI * frequency / rate;
    double s1 = 0, s2 = 0;
    for (size_t i = from; i < to; ++i) {
        const double window = 0.5 - 0.5 * std::cos(2 * M_PI * (i - from) / (to - from));
        const double s0 = samples[i] * window + 2 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return std::sqrt(s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2) / (to - from);
}

class RealSoundTest : public testing::Test {
protected:
    std::unique_ptr<OpenAlDevice> device = OpenAlDevice::openLoopback(rate);
    OpenAlWaveList waves{*device};
    LoopbackClock clock{*device};
    Runtime runtime{{.sleeper = &clock, .pump = &clock, .waves = &waves, .noteTimer = &clock}};

    void SetUp() override {
        clock.runtime = &runtime;
        waves.load(loadSoundBank(KALVO_SOUNDBANK));
    }
};

TEST_F(RealSoundTest, A440SoundsAt440HzForItsDuration) {
    runtime.playnotes({440}, 300, 3);
    // The wait ends a little before the tone does (the next tone would join it there); the tone plays on.
    EXPECT_NEAR(static_cast<double>(clock.rendered.size()) / rate, 0.3, 0.02);
    clock.renderMs(100); // after the chord: silence
    const auto& s = clock.rendered;
    ASSERT_GE(s.size(), size_t(rate * 0.38));
    const size_t a = rate * 0.05, b = rate * 0.25;
    EXPECT_GT(strength(s, a, b, 440), 20 * strength(s, a, b, 470));
    EXPECT_GT(strength(s, a, b, 440), 20 * strength(s, a, b, 400));
    EXPECT_GT(rms(s, a, b), 0.05);
    const auto loud = [](float x) { return std::fabs(x) > 1e-3; };
    const auto first = std::find_if(s.begin(), s.end(), loud);
    const auto last = std::find_if(s.rbegin(), s.rend(), loud).base();
    EXPECT_NEAR(1000.0 * static_cast<double>(last - first) / rate, 300, 1);
    EXPECT_LT(rms(s, rate * 0.32, s.size()), 1e-4);
}

// The timer is seen only at the end of a period, as on a real output; the tone still ends at its own
// length, not at the period after it.
TEST_F(RealSoundTest, ATimedToneSoundsItsLengthWhereverThePeriodsFall) {
    clock.turnMs = 7;
    for (int asked : {10, 20, 50, 100, 500}) {
        clock.rendered.clear();
        runtime.playnotes({600}, asked, 1);
        clock.renderMs(20);
        const auto& s = clock.rendered;
        const auto loud = [](float x) { return std::fabs(x) > 1e-3; };
        const auto first = std::find_if(s.begin(), s.end(), loud);
        const auto last = std::find_if(s.rbegin(), s.rend(), loud);
        ASSERT_NE(first, s.end()) << asked;
        const double heard = 1000.0 * static_cast<double>(s.rend() - last - (first - s.begin())) / rate;
        EXPECT_NEAR(heard, asked, 0.5) << asked;
    }
}

TEST_F(RealSoundTest, FourValuesSoundTogether) {
    runtime.playnotes({262, 330, 392, 523}, 200, 5);
    const auto& s = clock.rendered;
    const size_t a = rate * 0.02, b = rate * 0.18;
    const double quiet = strength(s, a, b, 290);
    for (double f : {262.0, 330.0, 392.0, 523.0})
        EXPECT_GT(strength(s, a, b, f), 10 * quiet) << f;
}

TEST_F(RealSoundTest, MinusTwoThousandIsTwentyDecibelsDown) {
    runtime.playnotes({440}, 200, 1);
    const double full = rms(clock.rendered, rate * 0.02, rate * 0.18);
    clock.rendered.clear();
    runtime.setsndvolume(-2000);
    runtime.playnotes({440}, 200, 1);
    const double quiet = rms(clock.rendered, rate * 0.02, rate * 0.18);
    EXPECT_NEAR(20 * std::log10(quiet / full), -20.0, 0.5);
}

TEST_F(RealSoundTest, AKeyEndsTheChordAtOnce) {
    clock.keyAfterMs = 50;
    runtime.playnotes({440}, 5000, 3);
    EXPECT_NEAR(static_cast<double>(clock.rendered.size()) / rate, 0.05, 0.005);
    clock.renderMs(50);
    EXPECT_LT(rms(clock.rendered, rate * 0.06, clock.rendered.size()), 1e-4);
}

// The card-laying sweep: 21 tones of 10 ms, each started as the one before ends, with the mixer working in
// periods of 3 ms and the timer seen only at their ends (up to a period late). Each tone joins the last
// sample of the one before: one stretch of 210 ms with neither a gap nor two tones at once.
TEST_F(RealSoundTest, TheTonesOfASweepJoinWhereverThePeriodsFall) {
    clock.turnMs = 3;
    for (int value = 600; value <= 1600; value += 50)
        runtime.playnotes({static_cast<double>(value)}, 10, 1);
    clock.renderMs(30);
    const auto& s = clock.rendered;
    const auto loud = [](float x) { return std::fabs(x) > 1e-3; };
    const auto first = std::find_if(s.begin(), s.end(), loud);
    const auto last = std::find_if(s.rbegin(), s.rend(), loud).base();
    ASSERT_NE(first, s.end());
    EXPECT_NEAR(1000.0 * static_cast<double>(last - first) / rate, 210, 0.5);
    // A gap is a millisecond without a loud sample; two tones at once are louder than one.
    size_t quiet = 0, longestQuiet = 0;
    float peak = 0;
    for (auto i = first; i != last; ++i) {
        quiet = loud(*i) ? 0 : quiet + 1;
        longestQuiet = std::max(longestQuiet, quiet);
        peak = std::max(peak, std::fabs(*i));
    }
    EXPECT_LT(longestQuiet, size_t(rate / 1000));
    const auto one = std::max_element(first, first + rate / 100,
                                      [](float a, float b) { return std::fabs(a) < std::fabs(b); });
    EXPECT_LT(peak, 1.2f * std::fabs(*one));
}

// Speech that comes while a tone still sounds starts at its last sample, not over it.
TEST_F(RealSoundTest, SpeechAfterAToneStartsAtItsEnd) {
    OpenAlStream speech(*device, rate);
    runtime.playnotes({600}, 50, 1);
    // The game's wait has ended a little before the tone's end, and the next text comes.
    std::vector<int16_t> burst(rate / 20);
    for (size_t i = 0; i < burst.size(); ++i)
        burst[i] = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 2000 * static_cast<double>(i) / rate));
    const size_t asked = clock.rendered.size();
    speech.queue(burst.data(), static_cast<int>(burst.size()));
    clock.renderMs(150);
    const auto& s = clock.rendered;
    const auto loud = [](float x) { return std::fabs(x) > 1e-3; };
    const size_t toneStart = std::find_if(s.begin(), s.end(), loud) - s.begin();
    const size_t toneEnd = toneStart + rate / 20; // 50 ms
    ASSERT_LT(asked, toneEnd);
    // Before the tone's end, the tone alone (two sounds at once are louder than one); after it, the burst.
    const auto peak = [&](size_t from, size_t to) {
        float most = 0;
        for (size_t i = from; i < to; ++i)
            most = std::max(most, std::fabs(s[i]));
        return most;
    };
    EXPECT_LT(peak(toneStart, toneEnd), 1.2f * peak(toneStart, toneStart + rate / 50));
    EXPECT_GT(strength(s, toneEnd, toneEnd + rate / 25, 2000), 0.05);
    EXPECT_LT(strength(s, toneEnd, toneEnd + rate / 25, 600),
              0.01 * strength(s, toneEnd, toneEnd + rate / 25, 2000));
}

// A tone a key has cut is no tone to follow: what the key's handler says (the review opening, say) starts
// at once, not at the cut tone's end, though the tone is stopped only as the chord's wait ends.
TEST_F(RealSoundTest, SpeechWhenAKeyCutsAToneStartsAtOnce) {
    OpenAlStream speech(*device, rate);
    std::vector<int16_t> burst(rate / 20);
    for (size_t i = 0; i < burst.size(); ++i)
        burst[i] = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 2000 * static_cast<double>(i) / rate));
    size_t asked = 0;
    clock.keyAfterMs = 20;
    clock.atKey = [&] {
        asked = clock.rendered.size();
        speech.queue(burst.data(), static_cast<int>(burst.size()));
    };
    runtime.playnotes({600}, 500, 1);
    clock.renderMs(100);
    ASSERT_GT(asked, 0u);
    EXPECT_GT(strength(clock.rendered, asked, asked + rate / 200, 2000), 0.05);
}

TEST_F(RealSoundTest, ClickAndBeepPlayToTheirEnd) {
    runtime.playclick(16.9);
    const size_t clickLength = clock.rendered.size();
    EXPECT_GT(rms(clock.rendered, 0, clickLength), 0.01);
    EXPECT_LE(clickLength, size_t(rate * 0.04));
    clock.rendered.clear();
    runtime.playbeep();
    EXPECT_GT(clock.rendered.size(), size_t(rate * 0.08));
    EXPECT_GT(strength(clock.rendered, 0, clock.rendered.size(), 880), 0.05);
}

// The desktop's output as the program opens it, on the test machine's sound server, with a 440 Hz wave of
// the given length; the tests of the real output skip where there is none.
class RealOutput : public testing::Test {
protected:
    std::unique_ptr<OpenAlDevice> device;
    std::unique_ptr<OpenAlWaveList> waves;

    void open(std::chrono::milliseconds idlePause, const std::vector<std::string>& names, double seconds) {
        try {
            device = OpenAlDevice::openDefault(idlePause);
        } catch (const RuntimeError&) {
            GTEST_SKIP() << "no sound output (run through tools/test.sh)";
        }
        Wave tone;
        tone.rate = 22050;
        tone.channels = 1;
        for (int i = 0; i < static_cast<int>(22050 * seconds); ++i)
            tone.samples.push_back(static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440 * i / 22050.0)));
        SoundBank bank;
        for (const auto& name : names)
            bank[name] = tone;
        waves = std::make_unique<OpenAlWaveList>(*device);
        waves->load(bank);
    }
    static bool waitFor(const std::function<bool()>& condition) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (!condition() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return condition();
    }
};

// It pauses once nothing has played for a while, and a sound started then wakes it and plays to its end.
TEST_F(RealOutput, AnIdleOutputPausesAndASoundStartedThenPlaysWhole) {
    using namespace std::chrono_literals;
    open(100ms, {"beep"}, 0.2);
    if (IsSkipped()) return;
    ASSERT_TRUE(waitFor([&] { return device->paused(); }));
    waves->play("beep", {});
    EXPECT_FALSE(device->paused());
    EXPECT_TRUE(waves->isPlaying("beep"));
    // A paused output would never reach its end.
    EXPECT_TRUE(waitFor([&] { return !waves->isPlaying("beep"); }));
}

// A key's stop drops what the output had mixed ahead: with nothing else playing it pauses at once, long
// before its idle pause, and starts afresh for the next sound; a sound still playing keeps it running.
TEST_F(RealOutput, AStopWithNothingElsePlayingPausesTheOutputAtOnce) {
    using namespace std::chrono_literals;
    open(1h, {"long", "other"}, 2);
    if (IsSkipped()) return;
    waves->play("long", {});
    waves->play("other", {});
    waves->stop("long");
    // Nothing to wait for: the watcher, woken by the stop, would have paused by now had it ignored "other".
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(device->paused());
    waves->stop("other");
    EXPECT_TRUE(waitFor([&] { return device->paused(); }));
    waves->play("long", {});
    EXPECT_FALSE(device->paused());
    EXPECT_TRUE(waves->isPlaying("long"));
    waves->stop("long");
}

} // namespace
