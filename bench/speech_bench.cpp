// The mixer's own figures for speech, on a loopback device with no sound server behind it: how soon speech
// leaves the mixer, how soon a key silences it there, and what waiting costs the speech classes. What a
// player hears is measured by output_bench; run this one with BENCH_MIXER=1 make bench.
#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "game/zemprog.h"
#include "qt/eventloop.h"
#include "qt/gameclock.h"
#include "runtime/cp1250.h"
#include "runtime/openal.h"
#include "runtime/zemcommands.h"
#include "speech/espeakengine.h"
#include "speech/speaking.h"
#include "speech/voices.h"

#include "bench/speakingrig.h"
#include "bench/threadtimes.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int rate = 44100;

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Renders the loopback device in real time, one millisecond at a time, as a sound card would take it,
// and notes when the output first turns audible and when it falls silent.
class RealTimeRenderer {
public:
    explicit RealTimeRenderer(OpenAlDevice& device) : device_(device), thread_([this] { run(); }) {}
    ~RealTimeRenderer() {
        quit_ = true;
        thread_.join();
    }
    // Waits for the first audible millisecond after `from`; its time.
    Clock::time_point firstSound(Clock::time_point from) {
        for (;;) {
            const auto t = lastSound_.load();
            if (t >= from) return t;
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    }
    // Waits for a silent millisecond after `from`; its time.
    Clock::time_point firstSilence(Clock::time_point from) {
        for (;;) {
            const auto t = lastSilence_.load();
            if (t >= from) return t;
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    }

private:
    void run() {
        auto next = Clock::now();
        while (!quit_) {
            const auto block = device_.render(rate / 1000);
            double peak = 0;
            for (float s : block)
                peak = std::max(peak, static_cast<double>(std::fabs(s)));
            (peak > 1e-4 ? lastSound_ : lastSilence_) = Clock::now();
            next += std::chrono::milliseconds(1);
            std::this_thread::sleep_until(next);
        }
    }
    OpenAlDevice& device_;
    std::atomic<bool> quit_{false};
    std::atomic<Clock::time_point> lastSound_{Clock::time_point()};
    std::atomic<Clock::time_point> lastSilence_{Clock::time_point()};
    std::thread thread_;
};

void latencies() {
    auto device = OpenAlDevice::openLoopback(rate);
    SpeakingRig rig(*device);
    SpeechOutput& speech = rig.speech;
    RealTimeRenderer renderer(*device);

    std::vector<double> starts, stops;
    const std::string words[] = {"Karetní hra", "deset", "Začínáš", "kluk", "Jsi na kraji", "šedesát"};
    for (int i = 0; i < 30; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const auto before = Clock::now();
        speech.speaknowait(
            cp1250::fromUtf8(words[i % 6] + std::string(", a ještě něco dalšího k poslechu.")));
        const auto heard = renderer.firstSound(before);
        starts.push_back(ms(heard - before));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        QCoreApplication::processEvents();
        const auto stop = Clock::now();
        speech.stopspeech();
        stops.push_back(ms(renderer.firstSilence(stop) - stop));
        QCoreApplication::processEvents();
    }
    std::printf("speak to first sound out of the mixer (selectable voice): median %.1f ms, worst %.1f ms\n",
                median(starts), *std::max_element(starts.begin(), starts.end()));
    // The first audible sample comes later where a word opens with silence, as a "k" does before its burst.
    std::printf("    by first word:");
    for (int w = 0; w < 6; ++w) {
        std::vector<double> ofWord;
        for (size_t i = static_cast<size_t>(w); i < starts.size(); i += 6)
            ofWord.push_back(starts[i]);
        std::printf("%s \"%s\" %.1f ms", w ? "," : "", words[w].c_str(), median(ofWord));
    }
    std::printf("\n");
    // The mixer's figure only: it takes the first silent millisecond, and a word's own gaps pass for it.
    std::printf("stopspeech to the first silent 1 ms out of the mixer: median %.1f ms, worst %.1f ms\n",
                median(stops), *std::max_element(stops.begin(), stops.end()));
}

void waitingCost() {
    // The real output, as the program uses it: the sound server's null sink takes the audio in real time.
    std::unique_ptr<OpenAlSound> sound;
    try {
        sound = std::make_unique<OpenAlSound>();
    } catch (const std::exception& failure) {
        std::printf("no sound output (%s): waiting costs not measured\n", failure.what());
        return;
    }
    SpeakingRig rig(sound->device());
    SpeechOutput& speech = rig.speech;
    Runtime& runtime = rig.runtime;

    auto cpuShare = [](auto work) {
        const double cpu0 = cpuSeconds();
        const auto wall0 = Clock::now();
        work();
        const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
        return std::pair{100.0 * (cpuSeconds() - cpu0) / wall, wall};
    };
    const auto [idleShare, idleSeconds] =
        cpuShare([] { std::this_thread::sleep_for(std::chrono::seconds(5)); });
    std::printf("the sound output open and idle for %.1f s: %.2f%% of one core\n", idleSeconds, idleShare);

    // A three-second text, spoken several times: one run can be disturbed by the rest of the machine.
    std::vector<double> shares;
    double seconds = 0;
    const auto threadsBefore = threadTimes();
    for (int i = 0; i < 7; ++i) {
        const auto [share, wall] = cpuShare(
            [&] { speech.speak(cp1250::fromUtf8("Karetní hra Kalvo. Rozdávám karty, hraješ ty.")); });
        shares.push_back(share);
        seconds = wall;
    }
    std::printf("while speak waits for a %.1f s text: median %.2f%%, worst %.2f%% of one core\n", seconds,
                median(shares), *std::max_element(shares.begin(), shares.end()));
    printThreadTimes(threadsBefore);

    // The game's key loop waiting ten seconds for a key, its 20 ms clock running.
    zemprog game(runtime);
    TForm8 clock([&game] { game.castimerTimer(); });
    game.setCastimer(&clock);
    game.arrange({"8"}, {}, 0);
    speech.setVoiceallowed(false); // the turn's words are not what is measured
    runtime.setzemlonsounds(false);
    double loopShare = 0;
    QTimer::singleShot(100, [&] {
        const double cpu0 = cpuSeconds();
        const auto wall0 = Clock::now();
        QTimer::singleShot(10000, [&, cpu0, wall0] {
            const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
            loopShare = 100.0 * (cpuSeconds() - cpu0) / wall;
            runtime.setkeybuffer("x");
            std::printf("while the key loop waits %.1f s for a key: %.2f%% of one core\n", wall, loopShare);
            std::fflush(stdout);
            std::_Exit(0);
        });
    });
    game.runfrom(zemprog::Step::keyloop);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    // "--waiting" measures only what waiting costs, without the latency runs before it.
    if (argc < 2 || std::string(argv[1]) != "--waiting") latencies();
    waitingCost();
    return 0;
}
