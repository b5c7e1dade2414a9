// What a player hears of the running program as they press keys. The keys are sent through the X server
// (its XTest extension: they reach the program as a keyboard's do), and every figure is read off the
// default sink's monitor on the clock of those keys:
//   - key to 100 ms of silence, a Control key (which silences and answers nothing) pressed while speech
//     plays;
//   - key to the first sample of its answer, pressed after a pause and pressed while speech plays;
//   - each answer's onset against the same sentence spoken by eSpeak NG by itself;
//   - a game played with the fixed seed: every tone of its card-laying sweeps, found by its pitch, and its
//     length against the asked one.
// Run through `make bench`, which starts the display, the services and the program (a fixed seed, the voice
// on, no limit on a move's time, every text it says written to a transcript file).
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <signal.h>
#include <string>
#include <vector>

#include "bench/monitor.h"

namespace {

using namespace std::chrono_literals;

// The game's answers used: "h" says what the card in hand does (its first text), "j" and "t" how deep each
// side has sunk; Escape's answer is one text of two seconds.
const char* const answerKeys[] = {"h", "j", "t"};
const char* const longAnswerKey = "Escape";
const char* const started = "Začínáš"; // the fixed seed's deal: the player starts
// The card-laying sweep, as the game plays it.
constexpr int sweepFrom = 600, sweepTo = 1600, sweepStep = 50;
constexpr double sweepToneMs = 10, toneTolerance = 5;
constexpr int sweepTones = (sweepTo - sweepFrom) / sweepStep + 1;
constexpr auto settled = 800ms;    // longer than any pause of the game within an answer
constexpr auto intoSpeech = 200ms; // how far into an answer the next key comes
constexpr auto answerWithin = 600ms;
// A key cuts what sounds within this; sound after it is the old speech going on.
constexpr auto cutWithin = 10ms;
constexpr int gameLays = 12;

void waitUntil(const std::function<bool()>& done, Clock::duration limit, const char* what) {
    const auto end = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > end) throw std::runtime_error(std::string("gave up waiting for ") + what);
        std::this_thread::sleep_for(5ms);
    }
}

// Keys as a keyboard sends them, through the X server to the window that has the focus.
class Keyboard {
public:
    Keyboard() : display_(XOpenDisplay(nullptr)) {
        int event = 0, error = 0, major = 0, minor = 0;
        if (!display_ || !XTestQueryExtension(display_, &event, &error, &major, &minor))
            throw std::runtime_error("no X display with the XTest extension");
    }
    ~Keyboard() { XCloseDisplay(display_); }
    // Presses the keys in order and releases them in reverse ("Control_L", "s": Ctrl+S); the time just
    // before the first press left for the server.
    Clock::time_point press(const std::vector<const char*>& names) {
        std::vector<KeyCode> codes;
        for (const char* name : names)
            codes.push_back(XKeysymToKeycode(display_, XStringToKeysym(name)));
        const auto sent = Clock::now();
        for (KeyCode code : codes)
            XTestFakeKeyEvent(display_, code, True, CurrentTime);
        for (auto code = codes.rbegin(); code != codes.rend(); ++code)
            XTestFakeKeyEvent(display_, *code, False, CurrentTime);
        XSync(display_, False);
        return sent;
    }

private:
    Display* display_;
};

// The program's speech transcript: a text a line, as it goes to the voice.
class Transcript {
public:
    explicit Transcript(std::string path) : path_(std::move(path)) {}
    const std::vector<std::string>& lines() {
        std::ifstream file(path_);
        file.seekg(static_cast<std::streamoff>(read_));
        std::string line;
        while (std::getline(file, line) && !file.eof()) {
            read_ += line.size() + 1;
            lines_.push_back(line);
        }
        return lines_;
    }
    size_t count() { return lines().size(); }
    // The first line after the first `after` lines, once there is one.
    std::string lineAfter(size_t after, Clock::duration limit) {
        waitUntil([&] { return count() > after; }, limit, "the program's answer");
        return lines_[after];
    }
    void waitFor(const std::string& text, size_t after, Clock::duration limit) {
        waitUntil(
            [&] {
                const auto& all = lines();
                return std::find(all.begin() + static_cast<std::ptrdiff_t>(std::min(after, all.size())),
                                 all.end(), text) != all.end();
            },
            limit, text.c_str());
    }

private:
    std::string path_;
    size_t read_ = 0;
    std::vector<std::string> lines_;
};

struct Rig {
    MonitorRecorder& recorder;
    Keyboard& keys;
    Transcript& transcript;
    void quiet(Clock::duration stretch = settled) {
        waitUntil([&] { return recorder.quietFor(stretch); }, 30s, "a quiet output");
    }
    // The key's answer said and heard, and the game quiet after it (the answer of a laid card goes on,
    // the computer's move with it, with pauses shorter than `settled`).
    void answered(Clock::time_point key) {
        waitUntil([&] { return recorder.firstSound(key, Clock::now()).has_value(); }, 5s, "the key's answer");
        quiet();
    }
    void recorded(Clock::time_point until) {
        waitUntil([&] { return recorder.recordedUntil() >= until; }, 5s, "the recording");
    }
    // A long answer started and under way: the time its first sound left the server.
    Clock::time_point speaking() {
        const auto key = keys.press({longAnswerKey});
        std::optional<Clock::time_point> heard;
        waitUntil([&] { return (heard = recorder.firstSound(key, Clock::now())).has_value(); }, 2s,
                  "the long answer's sound");
        std::this_thread::sleep_until(*heard + intoSpeech);
        return *heard;
    }
};

std::optional<double> after(Clock::time_point key, std::optional<Clock::time_point> event) {
    return event ? std::optional(ms(*event - key)) : std::nullopt;
}

// Keys while the game waits for one: after a pause, during speech, and a Control key that only silences.
// The answers are kept by sentence, whose own lead-in differs.
void answers(Rig& rig, int runs, std::map<std::string, Figures>& afterPause) {
    std::map<std::string, Figures> duringSpeech;
    Figures toSilence{400};
    int notSpeaking = 0;
    for (int i = 0; i < runs; ++i) {
        rig.quiet();
        const size_t before = rig.transcript.count();
        const auto key = rig.keys.press({answerKeys[i % std::size(answerKeys)]});
        const std::string said = rig.transcript.lineAfter(before, 5s);
        rig.recorded(key + answerWithin);
        afterPause.try_emplace(said, ms(answerWithin))
            .first->second.add(after(key, rig.recorder.firstSound(key, key + answerWithin)));
    }
    for (int i = 0; i < runs; ++i) {
        rig.quiet();
        rig.speaking();
        const size_t before = rig.transcript.count();
        const auto key = rig.keys.press({answerKeys[i % std::size(answerKeys)]});
        const std::string said = rig.transcript.lineAfter(before, 5s);
        rig.recorded(key + answerWithin);
        if (!rig.recorder.firstSound(key - 20ms, key)) {
            ++notSpeaking; // the speech had ended by itself: no measurement
            continue;
        }
        // What sounded at the key stops, and the answer follows the silence. Sound still going on after the
        // cut's allowance was the old speech, and a pause in it no answer: such a key found nothing.
        auto onset = rig.recorder.soundAfterSilence(key, key + answerWithin);
        if (onset && *onset > key + cutWithin && rig.recorder.firstSound(key + cutWithin, *onset))
            onset.reset();
        duringSpeech.try_emplace(said, ms(answerWithin)).first->second.add(after(key, onset));
    }
    for (int i = 0; i < runs; ++i) {
        rig.quiet();
        rig.speaking();
        const auto key = rig.keys.press({"Control_L"});
        rig.recorded(key + 600ms);
        if (!rig.recorder.firstSound(key - 20ms, key)) {
            ++notSpeaking; // the answer had ended by itself: no measurement
            continue;
        }
        toSilence.add(after(key, rig.recorder.silenceFrom(key)));
    }
    std::printf("key to 100 ms of silence, pressed while speech plays:\n    %s (goal: median at most 5)\n",
                toSilence.line().c_str());
    if (notSpeaking) std::printf("    (%d keys came after the speech had ended: not counted)\n", notSpeaking);
    std::printf("key to the first sample of its answer, pressed while speech plays against after a pause\n"
                "(goal: at most +5 ms for each answer):\n");
    double worst = -INFINITY;
    for (const auto& [sentence, during] : duringSpeech) {
        const auto paused = afterPause.find(sentence);
        if (paused == afterPause.end()) continue;
        const double difference = during.median() - paused->second.median();
        worst = std::max(worst, difference);
        std::printf("    \"%s\"\n        while speech plays %s\n        after a pause      %s: %+.1f ms\n",
                    sentence.c_str(), during.line().c_str(), paused->second.line().c_str(), difference);
    }
    std::printf("    the largest difference: %+.1f ms\n", worst);
}

// Each answer's onset against the same sentence from eSpeak NG by itself.
void onsets(Rig& rig, ReferenceVoice& reference, const std::map<std::string, Figures>& bySentence) {
    std::printf("each answer's onset after its key, the program against eSpeak NG by itself (goal: at most "
                "+5 ms each):\n");
    double worst = -INFINITY;
    for (const auto& [sentence, ours] : bySentence) {
        Figures theirs{ms(answerWithin)};
        for (size_t i = 0; i < ours.values.size(); ++i) {
            rig.quiet(400ms);
            const auto sent = reference.ask("say " + sentence);
            if (!sent) continue;
            rig.recorded(*sent + answerWithin);
            theirs.add(after(*sent, rig.recorder.firstSound(*sent, *sent + answerWithin)));
            reference.ask("stop");
        }
        const double difference = ours.median() - theirs.median();
        worst = std::max(worst, difference);
        std::printf("    \"%s\": the program %.1f ms, eSpeak NG %.1f ms: %+.1f ms\n", sentence.c_str(),
                    ours.median(), theirs.median(), difference);
    }
    std::printf("    the largest difference: %+.1f ms\n", worst);
}

// A tone of a sweep as heard: which one (by its pitch) and where it lies, in samples.
struct HeardTone {
    int index;
    double from, to;
};

// The sweeps' tones in a recording: each period between two rising zero crossings is given the sweep tone
// whose pitch it has (within a fraction of the step between tones); a run of such periods is a tone, and
// tones that follow each other upwards within a few milliseconds are one sweep. Where two tones meet, the
// boundary is halfway between their runs (the period that straddles it has neither pitch).
std::vector<std::vector<HeardTone>> findSweeps(const std::vector<int16_t>& samples) {
    std::vector<double> rises;
    for (size_t i = 1; i < samples.size(); ++i)
        if (samples[i - 1] < 0 && samples[i] >= 0)
            rises.push_back(static_cast<double>(i - 1) +
                            -samples[i - 1] / static_cast<double>(samples[i] - samples[i - 1]));
    std::vector<HeardTone> runs;
    for (size_t i = 1; i < rises.size(); ++i) {
        const double period = rises[i] - rises[i - 1];
        const double pitch = recordRate / period;
        const int index = static_cast<int>(std::lround((pitch - sweepFrom) / sweepStep));
        const bool loud = std::any_of(samples.begin() + static_cast<std::ptrdiff_t>(rises[i - 1]),
                                      samples.begin() + static_cast<std::ptrdiff_t>(rises[i]),
                                      [](int16_t s) { return std::abs(int{s}) > audible; });
        if (!loud || index < 0 || index >= sweepTones ||
            std::abs(pitch - (sweepFrom + index * sweepStep)) > sweepStep * 0.3) {
            continue;
        }
        // A period lost to a disturbance does not split a tone.
        if (!runs.empty() && runs.back().index == index && rises[i - 1] - runs.back().to < recordRate * 0.003)
            runs.back().to = rises[i];
        else
            runs.push_back({index, rises[i - 1], rises[i]});
    }
    // A tone is at least three periods of its pitch; fewer are chance in other sounds.
    std::erase_if(runs, [](const HeardTone& t) {
        return (t.to - t.from) * (sweepFrom + t.index * sweepStep) / recordRate < 2.5;
    });
    // Tones still climbing after a hole are still one sweep: a join that missed leaves a gap, counted
    // apart. A new sweep starts again at its lowest tone, and speech stands between two.
    const double joinWithin = recordRate * 0.1;
    std::vector<std::vector<HeardTone>> sweeps;
    for (auto run : runs) {
        if (!sweeps.empty() && run.index > sweeps.back().back().index &&
            run.from - sweeps.back().back().to < joinWithin) {
            auto& last = sweeps.back().back();
            const double period = recordRate / double(sweepFrom + last.index * sweepStep);
            if (run.from - last.to < 1.5 * period) last.to = run.from = (last.to + run.from) / 2;
            sweeps.back().push_back(run);
        } else {
            sweeps.push_back({run});
        }
    }
    // Five tones climbing one after the other are a sweep; fewer may be chance in speech.
    std::erase_if(sweeps, [](const auto& sweep) { return sweep.size() < 5; });
    return sweeps;
}

bool digitsOnly(const std::string& line) {
    return !line.empty() &&
           std::all_of(line.begin(), line.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Cards laid with Enter, the next card chosen with Right; each key's answer heard and let end before the
// next key, so that no key cuts a sweep.
void sweeps(Rig& rig) {
    rig.quiet();
    const auto from = Clock::now();
    // Each laid card's answer, from its key to the next: where its sweeps are, and what the game said.
    struct Lay {
        Clock::time_point key, next;
        std::vector<std::string> said;
    };
    std::vector<Lay> lays;
    for (int lay = 0; lay < gameLays; ++lay) {
        const size_t before = rig.transcript.count();
        const auto key = rig.keys.press({"Return"});
        rig.answered(key);
        const auto& lines = rig.transcript.lines();
        lays.push_back(
            {key, Clock::now(), {lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end()}});
        rig.answered(rig.keys.press({"Right"}));
    }
    rig.recorded(Clock::now());
    // A laid card is answered with its sweep and the pile's total, and the computer's card with its own
    // sweep and total after its name; a card refused is answered with words.
    int expected = 0;
    for (const auto& lay : lays) {
        if (lay.said.empty() || !digitsOnly(lay.said[0])) continue;
        expected += 1 + (lay.said.size() >= 3 && digitsOnly(lay.said[2]) ? 1 : 0);
    }
    // Debugging aid (BENCH_DEBUG=file): the game's recording as raw 16-bit mono.
    if (const char* path = std::getenv("BENCH_DEBUG")) {
        const auto samples = rig.recorder.samples(from, Clock::now());
        std::ofstream(std::string(path) + ".game.raw", std::ios::binary)
            .write(reinterpret_cast<const char*>(samples.data()),
                   static_cast<std::streamsize>(samples.size() * sizeof(int16_t)));
    }
    Figures lengths;
    int heard = 0, found = 0, off = 0, gaps = 0;
    double worst = 0, widestGap = 0;
    for (const auto& lay : lays) {
        for (const auto& sweep : findSweeps(rig.recorder.samples(lay.key, lay.next))) {
            ++heard;
            std::vector<int> indices;
            for (const auto& tone : sweep) {
                indices.push_back(tone.index);
                const double length = 1000.0 * (tone.to - tone.from) / recordRate;
                lengths.add(length);
                worst = std::max(worst, std::abs(length - sweepToneMs));
                if (std::abs(length - sweepToneMs) > toneTolerance) ++off;
            }
            std::sort(indices.begin(), indices.end());
            found += static_cast<int>(std::unique(indices.begin(), indices.end()) - indices.begin());
            for (size_t k = 1; k < sweep.size(); ++k) {
                const double gap = 1000.0 * (sweep[k].from - sweep[k - 1].to) / recordRate;
                if (gap < 1) continue;
                ++gaps;
                widestGap = std::max(widestGap, gap);
            }
            if (std::getenv("BENCH_DEBUG")) {
                std::fprintf(stderr, "sweep:");
                for (const auto& tone : sweep)
                    std::fprintf(stderr, " %d:%.1f", tone.index, 1000.0 * (tone.to - tone.from) / recordRate);
                std::fprintf(stderr, "\n");
            }
        }
    }
    std::printf("a game with the fixed seed, %d card-laying sweeps in %zu presses of Enter (goal: every tone "
                "found, each within %.0f ms of its %.0f ms):\n",
                expected, lays.size(), toneTolerance, sweepToneMs);
    std::printf("    sweeps heard %d of %d, tones found %d of %d; their lengths: %s\n", heard, expected,
                found, expected * sweepTones, lengths.line().c_str());
    std::printf(
        "    tones off by more than %.0f ms: %d (the farthest off by %.1f ms); silences of 1 ms and more "
        "between tones: %d (the longest %.1f ms)\n",
        toneTolerance, off, worst, gaps, widestGap);
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--reference") return ReferenceVoice::serve();
    if (argc > 2 && std::string(argv[1]) == "--sweeps") {
        std::ifstream file(argv[2], std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        std::vector<int16_t> samples(bytes.size() / 2);
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
        for (const auto& sweep : findSweeps(samples)) {
            std::printf("%.1f ms:", 1000.0 * sweep.front().from / recordRate);
            for (const auto& tone : sweep)
                std::printf(" %d:%.1f@%.1f", tone.index, 1000.0 * (tone.to - tone.from) / recordRate,
                            1000.0 * tone.from / recordRate);
            std::printf("\n");
        }
        return 0;
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s TRANSCRIPT [RUNS]\n", argv[0]);
        return 2;
    }
    const int runs = argc > 2 ? std::max(3, std::atoi(argv[2])) : 20;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    try {
        MonitorRecorder recorder;
        Keyboard keys;
        Transcript transcript(argv[1]);
        Rig rig{recorder, keys, transcript};
        std::printf("The running program, keys sent through X, heard at the default sink's monitor; medians "
                    "of %d keys.\n",
                    runs);
        rig.keys.press({"Control_L", "s"});
        transcript.waitFor(started, 0, 120s);
        std::map<std::string, Figures> bySentence;
        answers(rig, runs, bySentence);
        sweeps(rig);
        ReferenceVoice reference("/proc/self/exe");
        onsets(rig, reference, bySentence);
    } catch (const std::exception& failure) {
        std::printf("not measured: %s\n", failure.what());
        return 1;
    }
    return 0;
}
