// What a player hears, measured where they hear it: at the sound server's output. The monitor of the
// default PulseAudio sink is recorded a millisecond at a time on the same clock that times each "key",
// and every figure is taken from that recording:
//   - key to the first audible sample of speech, the program's speech classes on the real device, side by
//     side with eSpeak NG speaking the same sentence by itself (a reference process);
//   - key to silence: to the start of the first 100 ms without an audible sample, so a stop that does
//     nothing shows as the time to the next pause of the sentence;
//   - tone lengths asked of playnotes against the lengths heard;
//   - processor: the program's process and the sound server, with the output idle, speaking, and waiting
//     in the game's key loop, against the sound server with the program's output closed; and, for
//     comparison, eSpeak NG's process and the server while it speaks the same text by itself.
// The recording itself asks the server for 1 ms fragments, which keeps the sink running at a short
// latency and never suspended: the absolute figures are those of such a sink, and the difference to the
// reference speaking the same way is the figure that counts. A sound card woken from suspension (after
// the program's output has paused, 5 s after its last sound) is not measured here. Run through `make bench`.
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <espeak-ng/speak_lib.h>
#include <fstream>
#include <mutex>
#include <optional>
#include <pulse/error.h>
#include <pulse/simple.h>
#include <signal.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "game/zemprog.h"
#include "qt/eventloop.h"
#include "qt/gameclock.h"
#include "runtime/cp1250.h"
#include "runtime/openal.h"
#include "runtime/soundbank.h"
#include "runtime/zemcommands.h"
#include "speech/espeakengine.h"
#include "speech/speaking.h"
#include "speech/voices.h"

#include "bench/monitor.h"
#include "bench/speakingrig.h"
#include "bench/threadtimes.h"

namespace {

void pumpFor(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

const char* const sentences[] = {"Karetní hra", "deset", "Začínáš", "kluk", "Jsi na kraji", "šedesát"};
const char* const longSentence = "Rozdávám karty a hraješ ty a potom zase já a tak dále až do konce hry";

// The output pauses as the program's does.
constexpr std::chrono::milliseconds benchIdlePause = OpenAlDevice::defaultIdlePause;

void speechLatency(SpeakingRig& rig, OpenAlDevice& device, MonitorRecorder& recorder,
                   ReferenceVoice& reference, int runs) {
    // Sentences differ in their own lead-in (their first sounds): each is compared with itself.
    constexpr size_t sentenceCount = std::size(sentences);
    std::vector<Figures> ours(sentenceCount, Figures{600}), theirs(sentenceCount, Figures{600});
    Figures oursAfterIdle{600}, oursStop{400}, theirsStop{400};
    int notPaused = 0;
    auto heardAfter = [&](Clock::time_point key) -> std::optional<double> {
        const auto heard = recorder.firstSound(key, key + std::chrono::milliseconds(600));
        return heard ? std::optional(ms(*heard - key)) : std::nullopt;
    };
    auto silentAfter = [&](Clock::time_point key) -> std::optional<double> {
        const auto quiet = recorder.silenceFrom(key);
        return quiet ? std::optional(ms(*quiet - key)) : std::nullopt;
    };
    for (int i = 0; i < runs; ++i) {
        const size_t which = static_cast<size_t>(i) % sentenceCount;
        const std::string text = sentences[which] + std::string(", a ještě něco dalšího k poslechu.");
        // A key in the player's turn: whatever is said stops, and the answer is spoken.
        pumpFor(300);
        auto key = Clock::now();
        rig.speech.stopspeech();
        rig.speech.speaknowait(cp1250::fromUtf8(text));
        pumpFor(700);
        rig.speech.stopspeech();
        pumpFor(300);
        ours[which].add(heardAfter(key));

        if (const auto sent = reference.ask("say " + text)) {
            pumpFor(700);
            reference.ask("stop");
            pumpFor(300);
            theirs[which].add(heardAfter(*sent));
        }

        // A key while the long sentence is being said.
        rig.speech.speaknowait(cp1250::fromUtf8(longSentence));
        pumpFor(700);
        key = Clock::now();
        rig.speech.stopspeech();
        pumpFor(400);
        oursStop.add(silentAfter(key));

        reference.ask("say " + std::string(longSentence));
        pumpFor(700);
        if (const auto stopped = reference.ask("stop")) {
            pumpFor(400);
            theirsStop.add(silentAfter(*stopped));
        }
    }
    // The first key after a while of nothing: the output has paused to save the processor.
    for (int i = 0; i < std::max(3, runs / 4); ++i) {
        pumpFor(static_cast<int>(benchIdlePause.count()) + 1000);
        if (!device.paused()) ++notPaused;
        const auto key = Clock::now();
        rig.speech.stopspeech();
        rig.speech.speaknowait(cp1250::fromUtf8(sentences[static_cast<size_t>(i) % sentenceCount]));
        pumpFor(700);
        oursAfterIdle.add(heardAfter(key));
    }
    std::printf(
        "key to first audible speech, each sentence's median, the program against eSpeak NG by itself\n"
        "(goal: at most +5 ms for every sentence):\n");
    double worst = -INFINITY;
    for (size_t k = 0; k < sentenceCount; ++k) {
        const double difference = ours[k].median() - theirs[k].median();
        worst = std::max(worst, difference);
        std::printf("    %-14s the program %6.1f ms, eSpeak NG %6.1f ms: %+5.1f ms%s\n",
                    (std::string("\"") + sentences[k] + "\"").c_str(), ours[k].median(), theirs[k].median(),
                    difference,
                    ours[k].missed || theirs[k].missed ? " (some runs found nothing in time)" : "");
    }
    std::printf("    the largest difference: %+.1f ms\n", worst);
    std::printf("                         after the output paused:   %s%s\n", oursAfterIdle.line().c_str(),
                notPaused ? (" -- the output had NOT paused in " + std::to_string(notPaused)).c_str() : "");
    std::printf("key to 100 ms of silence, the program:             %s (goal: at most 5)\n",
                oursStop.line().c_str());
    std::printf("                         eSpeak NG by itself:       %s\n", theirsStop.line().c_str());
}

class PreciseNoteTimer : public NoteTimer {
public:
    explicit PreciseNoteTimer(Runtime& runtime) {
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [&runtime] { runtime.noteTimerTick(); });
    }
    void start(int milliseconds) override { timer_.start(milliseconds); }
    void stop() override { timer_.stop(); }

private:
    QTimer timer_;
};

void toneLengths(OpenAlSound& sound, MonitorRecorder& recorder, int runs) {
    QtEventPump pump;
    Runtime runtime{{.pump = &pump}};
    runtime.setWaves(&sound);
    PreciseNoteTimer timer(runtime);
    runtime.setNoteTimer(&timer);
    std::printf("tones of playnotes, asked and heard (goal: within 5 ms, none dropped):\n");
    for (int asked : {10, 20, 50, 100, 250, 500}) {
        Figures heard;
        int dropped = 0, split = 0;
        for (int i = 0; i < runs; ++i) {
            pumpFor(150);
            const auto before = Clock::now();
            runtime.playnotes({440}, asked, 3);
            pumpFor(150);
            const auto lengths = recorder.soundLengths(before, Clock::now(), std::chrono::milliseconds(3));
            if (lengths.empty()) {
                ++dropped;
                continue;
            }
            if (lengths.size() > 1) ++split;
            double total = 0;
            for (double length : lengths)
                total += length;
            heard.add(total);
        }
        std::printf("    %3d ms asked: %s, heard minus asked median %+.1f ms%s%s\n", asked,
                    heard.line().c_str(), heard.median() - asked,
                    dropped ? (", " + std::to_string(dropped) + " DROPPED").c_str() : "",
                    split ? (", " + std::to_string(split) + " broken up").c_str() : "");
    }
    // The game's card-laying sweep: 21 tones of 10 ms, 600 to 1600, one after the other. It should sound
    // as one stretch of 210 ms; a dropped tone would leave a silence of some 10 ms in it.
    Figures span, longestGap;
    int broken = 0;
    for (int i = 0; i < runs; ++i) {
        pumpFor(150);
        const auto before = Clock::now();
        for (int value = 600; value <= 1600; value += 50)
            runtime.playnotes({static_cast<double>(value)}, 10, 1);
        pumpFor(150);
        const auto spans = recorder.soundSpans(before, Clock::now(), std::chrono::milliseconds(1));
        if (spans.empty()) {
            span.add(std::nullopt);
            continue;
        }
        span.add(spans.back().second);
        double gap = 0;
        for (size_t k = 1; k < spans.size(); ++k)
            gap = std::max(gap, spans[k].first - spans[k - 1].second);
        longestGap.add(gap);
        if (spans.size() > 1) ++broken;
    }
    std::printf("    the card-laying sweep, 21 tones of 10 ms (210 ms asked): %s\n", span.line().c_str());
    std::printf("        its longest silence (1 ms and more) between tones: %s, in %d of %d runs\n",
                longestGap.line().c_str(), broken, runs);
}

// Processor time in seconds: of this process, and of another (the sound server, the reference) from /proc.
double ownCpu() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

struct Load {
    double own, server;
};

// The load of this process (or of `whose`) and of the server while `work` runs.
template <typename Work> Load measureLoad(pid_t server, Work work, pid_t whose = 0) {
    auto own = [whose] { return whose > 0 ? processCpu(whose) : ownCpu(); };
    const double own0 = own(), server0 = server > 0 ? processCpu(server) : 0;
    const auto wall0 = Clock::now();
    work();
    const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
    return {100 * (own() - own0) / wall, server > 0 ? 100 * (processCpu(server) - server0) / wall : NAN};
}

void printLoad(const char* what, Load load, double serverAlone, const char* whose = "this process") {
    std::printf("    %-44s %s %.2f%%, sound server %.2f%% (%+.2f%% over its own) of one core\n", what, whose,
                load.own, load.server, load.server - serverAlone);
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--reference") return ReferenceVoice::serve();
    const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 12;
    QCoreApplication application(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    const pid_t server = soundServerPid();
    std::printf(
        "The figures below are read off the default PulseAudio sink's monitor, as a player would hear\n"
        "it, on the clock of each simulated key; medians of %d runs.\n",
        runs);
    // The sound server's own load comes first, with nothing of ours open.
    const Load alone = measureLoad(server, [] { std::this_thread::sleep_for(std::chrono::seconds(10)); });

    std::unique_ptr<OpenAlSound> sound;
    try {
        sound = std::make_unique<OpenAlSound>(benchIdlePause);
        sound->load(loadSoundBank(KALVO_SOUNDBANK));
    } catch (const std::exception& failure) {
        std::printf("no sound output (%s): nothing measured\n", failure.what());
        return 1;
    }
    SpeakingRig rig(sound->device());
    {
        std::unique_ptr<MonitorRecorder> recorder;
        try {
            recorder = std::make_unique<MonitorRecorder>();
        } catch (const std::exception& failure) {
            std::printf("%s: nothing measured\n", failure.what());
            return 1;
        }
        ReferenceVoice reference("/proc/self/exe");
        speechLatency(rig, sound->device(), *recorder, reference, runs);
        toneLengths(*sound, *recorder, runs);
        if (const char* path = std::getenv("BENCH_DEBUG")) recorder->dump(path);
    }

    // Without the recorder, which loads the server itself.
    std::printf("processor, over some 10 s each (goal: this process at most 2%%, the server at most 1%% over "
                "its own):\n");
    std::printf("    the sound server with the program's output closed: %.2f%%\n", alone.server);
    std::optional<double> pausedAfter;
    const Load idle = measureLoad(server, [&] {
        const auto start = Clock::now();
        while (Clock::now() - start < std::chrono::seconds(10)) {
            pumpFor(50);
            if (!pausedAfter && sound->device().paused())
                pausedAfter = std::chrono::duration<double>(Clock::now() - start).count();
        }
    });
    printLoad("the first 10 s after a sound, nothing playing:", idle, alone.server);
    if (pausedAfter)
        std::printf("        (the output paused %.1f s into the 10 s)\n", *pausedAfter);
    else
        std::printf("        (the output never paused)\n");
    const Load settled = measureLoad(server, [&] { pumpFor(10000); });
    printLoad("idle at the menu, the next 10 s:", settled, alone.server);
    const auto threadsBefore = threadTimes();
    const auto speakingFrom = Clock::now();
    const Load speaking = measureLoad(server, [&] {
        const auto end = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < end)
            rig.speech.speak(cp1250::fromUtf8(longSentence));
    });
    printLoad("speaking (eSpeak NG's synthesis included):", speaking, alone.server);
    printThreadTimes(threadsBefore, std::chrono::duration<double>(Clock::now() - speakingFrom).count());
    {
        // The same speech from eSpeak NG's own output, for comparison, once ours has paused.
        for (int i = 0; i < 40 && !sound->device().paused(); ++i)
            pumpFor(50);
        ReferenceVoice reference("/proc/self/exe");
        bool spoke = false;
        const Load load = measureLoad(
            server, [&] { spoke = reference.ask(std::string("talk ") + longSentence).has_value(); },
            reference.pid());
        if (spoke) {
            printLoad("eSpeak NG speaking by itself (reference):", load, alone.server, "its process");
            // Each side's own process, and with what each adds to the sound server's load.
            std::printf(
                "    speaking, the program over eSpeak NG by itself: %+.2f points of a core, %+.2f with the "
                "server (goal: at most +1.5)\n",
                speaking.own - load.own, (speaking.own + speaking.server) - (load.own + load.server));
        } else {
            std::printf(
                "    eSpeak NG speaking by itself (reference): it could not speak, nothing measured\n");
        }
    }

    // The server keeps a sink running for 5 s after the last stream on it was paused or closed before it
    // suspends it (its default), whoever played: that tail is in "the first 10 s after a sound" above, and
    // is let pass here, the reference's output having closed just now.
    pumpFor(6000);
    // The game's key loop waiting for a key, its 20 ms clock running; the loop is left by ending the process.
    zemprog game(rig.runtime);
    TForm8 clock([&game] { game.castimerTimer(); });
    game.setCastimer(&clock);
    game.arrange({"8"}, {}, 0);
    rig.speech.setVoiceallowed(false);
    rig.runtime.setzemlonsounds(false);
    QTimer::singleShot(100, [&] {
        const double own0 = ownCpu(), server0 = server > 0 ? processCpu(server) : 0;
        const auto wall0 = Clock::now();
        QTimer::singleShot(10000, [&, own0, server0, wall0] {
            const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
            printLoad("waiting for a key in a game:",
                      {100 * (ownCpu() - own0) / wall,
                       server > 0 ? 100 * (processCpu(server) - server0) / wall : NAN},
                      alone.server);
            std::fflush(stdout);
            std::_Exit(0);
        });
    });
    game.runfrom(zemprog::Step::keyloop);
    return 0;
}
