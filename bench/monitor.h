#pragma once
// What the benchmarks hear: the default sink's monitor recorded as it plays, figures gathered over runs,
// and eSpeak NG speaking by itself in a process of its own (the reference a player's ear compares with).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <espeak-ng/speak_lib.h>
#include <fstream>
#include <mutex>
#include <optional>
#include <pulse/error.h>
#include <pulse/simple.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using Clock = std::chrono::steady_clock;
inline constexpr int recordRate = 44100;
inline constexpr int audible = 100; // of 32768: the first sample above this is "heard"
inline constexpr auto silenceNeeded = std::chrono::milliseconds(100);

inline double ms(Clock::duration d) {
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
        if (sorted.empty()) return NAN;
        const size_t half = sorted.size() / 2;
        return sorted.size() % 2 ? sorted[half] : (sorted[half - 1] + sorted[half]) / 2;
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
    // When the first audible sample after the first silence of `gap` that arrived in [from, until) left the
    // server: a sound that stops, and the next one that starts.
    std::optional<Clock::time_point>
    soundAfterSilence(Clock::time_point from, Clock::time_point until,
                      std::chrono::milliseconds gap = std::chrono::milliseconds(2)) {
        std::lock_guard lock(mutex_);
        const int64_t needed = recordRate * gap.count() / 1000, end = indexAt(until);
        int64_t quiet = 0;
        for (int64_t i = indexAt(from); i < end; ++i) {
            if (peaks_[static_cast<size_t>(i)] <= audible) {
                ++quiet;
            } else if (quiet >= needed) {
                return arrivalOf(i);
            } else {
                quiet = 0;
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
    // Whether the last `stretch` of the recording held no audible sample.
    bool quietFor(Clock::duration stretch) {
        std::lock_guard lock(mutex_);
        const auto needed = static_cast<size_t>(recordRate * ms(stretch) / 1000);
        if (peaks_.size() < needed) return false;
        return std::all_of(peaks_.end() - static_cast<std::ptrdiff_t>(needed), peaks_.end(),
                           [](int16_t peak) { return peak <= audible; });
    }
    // When the last fragment so far arrived.
    std::optional<Clock::time_point> recordedUntil() {
        std::lock_guard lock(mutex_);
        if (reads_.empty()) return std::nullopt;
        return reads_.back().arrived;
    }
    // One channel's samples that arrived in [from, until), as they were.
    std::vector<int16_t> samples(Clock::time_point from, Clock::time_point until) {
        std::lock_guard lock(mutex_);
        const int64_t begin = indexAt(from), end = indexAt(until);
        return {samples_.begin() + begin, samples_.begin() + std::max(begin, end)};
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
            for (size_t i = 0; i + 1 < buffer.size(); i += 2) {
                samples_.push_back(buffer[i]);
                peaks_.push_back(static_cast<int16_t>(
                    std::min(32767, std::max(std::abs(int{buffer[i]}), std::abs(int{buffer[i + 1]})))));
            }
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
    std::vector<int16_t> peaks_;   // the louder channel of each frame, as a magnitude
    std::vector<int16_t> samples_; // the left channel, signed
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

// The sound server that a client of this environment talks to: the process at the other end of the
// socket libpulse connects to by default (PULSE_SERVER, else the runtime folder's "native"), asked of the
// kernel; -1 when there is none to ask.
inline pid_t soundServerPid() {
    std::string path;
    auto env = [](const char* name) { return std::string(std::getenv(name) ? std::getenv(name) : ""); };
    if (const std::string server = env("PULSE_SERVER"); !server.empty()) {
        path = server.rfind("unix:", 0) == 0 ? server.substr(5) : server;
    } else if (const std::string runtime = env("PULSE_RUNTIME_PATH"); !runtime.empty()) {
        path = runtime + "/native";
    } else if (const std::string xdg = env("XDG_RUNTIME_DIR"); !xdg.empty()) {
        path = xdg + "/pulse/native";
    } else {
        std::string machine;
        std::ifstream("/etc/machine-id") >> machine;
        if (machine.empty()) std::ifstream("/var/lib/dbus/machine-id") >> machine;
        const std::string config =
            env("XDG_CONFIG_HOME").empty() ? env("HOME") + "/.config" : env("XDG_CONFIG_HOME");
        path = config + "/pulse/" + machine + "-runtime/native";
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.empty() || path[0] != '/' || path.size() >= sizeof address.sun_path) return -1;
    path.copy(address.sun_path, path.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    pid_t pid = -1;
    ucred peer{};
    socklen_t size = sizeof peer;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0)
        pid = peer.pid;
    close(fd);
    return pid;
}

// Processor time of a process so far, in seconds, from /proc; NAN when it is gone.
inline double processCpu(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t end = line.rfind(") ");
    if (pid <= 0 || end == std::string::npos) return NAN;
    std::istringstream fields(line.substr(end + 2));
    std::string field;
    long ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i == 14 || i == 15) ticks += std::atol(field.c_str());
    return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}
