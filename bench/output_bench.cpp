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

#include "qt/gameclock.h"
#include "game/zemprog.h"
#include "runtime/cp1250.h"
#include "runtime/openal.h"
#include "qt/eventloop.h"
#include "runtime/soundbank.h"
#include "runtime/zemcommands.h"
#include "speech/espeakengine.h"
#include "speech/speaking.h"
#include "speech/voices.h"

#include "bench/speakingrig.h"
#include "bench/threadtimes.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int recordRate = 44100;
constexpr int audible = 100; // of 32768: the first sample above this is "heard"
constexpr auto silenceNeeded = std::chrono::milliseconds(100);

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// A run that found nothing counts as the whole time it waited, so that a failure now and then moves the
// figures instead of dropping out of them.
struct Figures {
    explicit Figures(double missCountsAs = NAN) : missCountsAs(missCountsAs) {}
    double missCountsAs;
    std::vector<double> values;
    int missed = 0;
    void add(std::optional<double> value) {
        if (!value) ++missed;
        if (value || !std::isnan(missCountsAs)) values.push_back(value.value_or(missCountsAs));
    }
    double median() const {
        auto sorted = values;
        std::sort(sorted.begin(), sorted.end());
        return sorted.empty() ? NAN : sorted[sorted.size() / 2];
    }
    std::string line() const {
        if (values.empty()) return "no measurement";
        char text[160];
        std::snprintf(text, sizeof text, "min %.1f, median %.1f, max %.1f ms (%zu runs%s)",
                      *std::min_element(values.begin(), values.end()), median(),
                      *std::max_element(values.begin(), values.end()), values.size(),
                      missed ? (", " + std::to_string(missed) + " found nothing in time").c_str() : "");
        return text;
    }
};

void pumpFor(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// The sink's monitor, recorded in 1 ms fragments. The server hands audio to the monitor as it mixes it for
// the output, so the moment a sample leaves the server is taken as the arrival of the fragment holding it;
// a late wake-up of this thread can only make a figure worse, never better. Lengths are counted in
// samples, which no clock disturbs.
class MonitorRecorder {
public:
    MonitorRecorder() {
        const pa_sample_spec format{PA_SAMPLE_S16LE, recordRate, 2};
        pa_buffer_attr attr{};
        attr.maxlength = static_cast<uint32_t>(-1);
        attr.fragsize = recordRate / 1000 * 4;
        int error = 0;
        stream_ = pa_simple_new(nullptr, "kalvo output bench", PA_STREAM_RECORD, "@DEFAULT_MONITOR@",
                                "what the player hears", &format, nullptr, &attr, &error);
        if (!stream_)
            throw std::runtime_error(std::string("cannot record the sink's monitor: ") + pa_strerror(error));
        thread_ = std::thread([this] { run(); });
        // The first arrivals carry what the server had buffered before.
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
    }
    ~MonitorRecorder() {
        quit_ = true;
        thread_.join();
        pa_simple_free(stream_);
    }

    // When the first audible sample that arrived in [from, until) left the server, if any.
    std::optional<Clock::time_point> firstSound(Clock::time_point from, Clock::time_point until) {
        std::lock_guard lock(mutex_);
        const int64_t end = indexAt(until);
        for (int64_t i = indexAt(from); i < end; ++i)
            if (peaks_[static_cast<size_t>(i)] > audible) return arrivalOf(i);
        return std::nullopt;
    }
    // When the first stretch of at least silenceNeeded without an audible sample began to leave the
    // server, counting from what arrived at or after `from`.
    std::optional<Clock::time_point> silenceFrom(Clock::time_point from) {
        std::lock_guard lock(mutex_);
        const int64_t needed = recordRate * silenceNeeded.count() / 1000;
        const int64_t end = timedEnd();
        int64_t start = indexAt(from), quiet = 0;
        for (int64_t i = start; i < end; ++i) {
            if (peaks_[static_cast<size_t>(i)] > audible) {
                quiet = 0;
                start = i + 1;
            } else if (++quiet >= needed) {
                return arrivalOf(start);
            }
        }
        return std::nullopt;
    }
    // The audible stretches that arrived in [from, until), joined across gaps shorter than `gap`, as
    // [first, last] milliseconds from the first one's start, counted by samples.
    std::vector<std::pair<double, double>> soundSpans(Clock::time_point from, Clock::time_point until,
                                                      std::chrono::milliseconds gap) {
        std::lock_guard lock(mutex_);
        std::vector<std::pair<int64_t, int64_t>> spans;
        const int64_t gapFrames = recordRate * gap.count() / 1000;
        const int64_t end = indexAt(until);
        for (int64_t i = indexAt(from); i < end; ++i) {
            if (peaks_[static_cast<size_t>(i)] <= audible) continue;
            if (!spans.empty() && i - spans.back().second <= gapFrames)
                spans.back().second = i;
            else
                spans.push_back({i, i});
        }
        std::vector<std::pair<double, double>> result;
        for (const auto& [a, b] : spans)
            result.push_back({1000.0 * static_cast<double>(a - spans.front().first) / recordRate,
                              1000.0 * static_cast<double>(b + 1 - spans.front().first) / recordRate});
        return result;
    }
    // The lengths of those stretches, in milliseconds.
    std::vector<double> soundLengths(Clock::time_point from, Clock::time_point until,
                                     std::chrono::milliseconds gap) {
        std::vector<double> lengths;
        for (const auto& [a, b] : soundSpans(from, until, gap))
            lengths.push_back(b - a);
        return lengths;
    }
    // Debugging aid (BENCH_DEBUG=file): the recording's magnitudes as raw 16-bit mono.
    void dump(const char* path) {
        std::lock_guard lock(mutex_);
        if (FILE* f = std::fopen(path, "wb")) {
            std::fwrite(peaks_.data(), sizeof(int16_t), peaks_.size(), f);
            std::fclose(f);
        }
    }

private:
    void run() {
        std::vector<int16_t> buffer(recordRate / 1000 * 2);
        while (!quit_) {
            int error = 0;
            if (pa_simple_read(stream_, buffer.data(), buffer.size() * sizeof(int16_t), &error) < 0) break;
            const auto arrived = Clock::now();
            std::lock_guard lock(mutex_);
            for (size_t i = 0; i + 1 < buffer.size(); i += 2)
                peaks_.push_back(static_cast<int16_t>(
                    std::min(32767, std::max(std::abs(int{buffer[i]}), std::abs(int{buffer[i + 1]})))));
            reads_.push_back({static_cast<int64_t>(peaks_.size()), arrived});
        }
    }
    int64_t timedEnd() const { return reads_.empty() ? 0 : reads_.back().frameEnd; }
    // The first sample of the first fragment that arrived at or after t.
    int64_t indexAt(Clock::time_point t) const {
        auto read = std::lower_bound(reads_.begin(), reads_.end(), t,
                                     [](const Read& r, Clock::time_point when) { return r.arrived < when; });
        if (read == reads_.end()) return timedEnd();
        return read == reads_.begin() ? 0 : (read - 1)->frameEnd;
    }
    Clock::time_point arrivalOf(int64_t index) const {
        auto read = std::upper_bound(reads_.begin(), reads_.end(), index,
                                     [](int64_t i, const Read& r) { return i < r.frameEnd; });
        return read == reads_.end() ? reads_.back().arrived : read->arrived;
    }

    struct Read {
        int64_t frameEnd; // frames recorded up to the end of this fragment
        Clock::time_point arrived;
    };
    pa_simple* stream_ = nullptr;
    std::mutex mutex_;
    std::vector<int16_t> peaks_; // the louder channel of each frame, as a magnitude
    std::vector<Read> reads_;
    std::atomic<bool> quit_{false};
    std::thread thread_;
};

// eSpeak NG speaking by itself through its own audio output, in a process of its own: the reference.
class ReferenceVoice {
public:
    explicit ReferenceVoice(const char* self) {
        int toChild[2], fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0) throw std::runtime_error("no pipes");
        pid_ = fork();
        if (pid_ == 0) {
            dup2(toChild[0], 0);
            dup2(fromChild[1], 1);
            close(toChild[1]);
            close(fromChild[0]);
            execl(self, self, "--reference", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(toChild[0]);
        close(fromChild[1]);
        in_ = fdopen(toChild[1], "w");
        out_ = fdopen(fromChild[0], "r");
        if (!ask("ready")) throw std::runtime_error("the reference voice did not start");
    }
    ~ReferenceVoice() {
        ask("quit");
        fclose(in_);
        fclose(out_);
        waitpid(pid_, nullptr, 0);
    }
    // Sends one command; the time the child took just before acting on it ("talk": when it was done), or
    // nothing when it could not do it.
    std::optional<Clock::time_point> ask(const std::string& command) {
        std::fprintf(in_, "%s\n", command.c_str());
        std::fflush(in_);
        long long nanoseconds = 0;
        if (std::fscanf(out_, "%lld", &nanoseconds) != 1) return std::nullopt;
        return Clock::time_point(std::chrono::nanoseconds(nanoseconds));
    }

    // The child's side: speaks what it is told, and answers each command with the time it started on it
    // ("talk": the time it was done; a word that is no number when it failed).
    static int serve() {
        if (espeak_Initialize(AUDIO_OUTPUT_PLAYBACK, 0, nullptr, 0) <= 0) return 1;
        espeak_SetVoiceByName("cs");
        std::string line;
        char buffer[4096];
        auto answer = [] {
            std::printf("%lld\n", static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                             Clock::now().time_since_epoch())
                                                             .count()));
            std::fflush(stdout);
        };
        while (std::fgets(buffer, sizeof buffer, stdin)) {
            line = buffer;
            if (!line.empty() && line.back() == '\n') line.pop_back();
            if (line == "ready") {
                answer();
            } else if (line == "quit") {
                answer();
                break;
            } else if (line == "stop") {
                answer();
                espeak_Cancel();
            } else if (line.rfind("talk ", 0) == 0) {
                // The text again and again for 10 s and the sentence under way, answered when done. A
                // failed sentence would leave a loop that costs the processor instead of speaking.
                const std::string text = line.substr(5);
                const auto end = Clock::now() + std::chrono::seconds(10);
                bool spoken = true;
                while (spoken && Clock::now() < end) {
                    spoken = espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0,
                                          espeakCHARS_UTF8, nullptr, nullptr) == EE_OK &&
                             espeak_Synchronize() == EE_OK;
                }
                if (spoken) {
                    answer();
                } else {
                    std::printf("failed\n");
                    std::fflush(stdout);
                }
            } else if (line.rfind("say ", 0) == 0) {
                const std::string text = line.substr(4);
                answer();
                espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr,
                             nullptr);
            }
        }
        espeak_Terminate();
        return 0;
    }

    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    FILE* in_ = nullptr;
    FILE* out_ = nullptr;
};

const char* const sentences[] = {"Karetní hra", "deset", "Začínáš", "kluk", "Jsi na kraji", "šedesát"};
const char* const longSentence = "Rozdávám karty a hraješ ty a potom zase já a tak dále až do konce hry";

// The output pauses as the program's does.
constexpr std::chrono::milliseconds benchIdlePause = OpenAlDevice::defaultIdlePause;

void speechLatency(SpeakingRig& rig, OpenAlDevice& device, MonitorRecorder& recorder,
                   ReferenceVoice& reference, int runs) {
    Figures ours{600}, theirs{600}, oursAfterIdle{600}, oursStop{400}, theirsStop{400};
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
        const std::string text = sentences[i % 6] + std::string(", a ještě něco dalšího k poslechu.");
        // A key in the player's turn: whatever is said stops, and the answer is spoken.
        pumpFor(300);
        auto key = Clock::now();
        rig.speech.stopspeech();
        rig.speech.speaknowait(cp1250::fromUtf8(text));
        pumpFor(700);
        rig.speech.stopspeech();
        pumpFor(300);
        ours.add(heardAfter(key));

        if (const auto sent = reference.ask("say " + text)) {
            pumpFor(700);
            reference.ask("stop");
            pumpFor(300);
            theirs.add(heardAfter(*sent));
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
        rig.speech.speaknowait(cp1250::fromUtf8(sentences[i % 6]));
        pumpFor(700);
        oursAfterIdle.add(heardAfter(key));
    }
    std::printf("key to first audible speech, the program:          %s\n", ours.line().c_str());
    std::printf("                         eSpeak NG by itself:       %s\n", theirs.line().c_str());
    std::printf("                         difference of medians:     %+.1f ms (goal: at most +10)\n",
                ours.median() - theirs.median());
    std::printf("                         after the output paused:   %s%s\n", oursAfterIdle.line().c_str(),
                notPaused ? (" -- the output had NOT paused in " + std::to_string(notPaused)).c_str() : "");
    std::printf("key to 100 ms of silence, the program:             %s (goal: at most 10)\n",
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

// The fields of /proc/<pid>/stat after the command's name, from the state on; empty when gone.
std::string statFields(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t end = line.rfind(") ");
    return end == std::string::npos ? std::string() : line.substr(end + 2);
}

// The running sound server (its daemonising parent may linger as a zombie).
pid_t soundServer() {
    DIR* dir = opendir("/proc");
    pid_t found = -1;
    while (dir && found < 0) {
        dirent* e = readdir(dir);
        if (!e) break;
        std::ifstream comm(std::string("/proc/") + e->d_name + "/comm");
        std::string name;
        if (std::getline(comm, name) && name == "pulseaudio") {
            const pid_t pid = std::atoi(e->d_name);
            const std::string fields = statFields(pid);
            if (!fields.empty() && fields[0] != 'Z') found = pid;
        }
    }
    if (dir) closedir(dir);
    return found;
}

double processCpu(pid_t pid) {
    std::istringstream fields(statFields(pid));
    std::string field;
    long ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i == 14 || i == 15) ticks += std::atol(field.c_str());
    return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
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

    const pid_t server = soundServer();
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
