#include <algorithm>
#include <cmath>

#include "runtime/zemcommands.h"

double volumeGain(int32_t volume) {
    if (volume <= -10000) return 0.0;
    if (volume >= 0) return 1.0;
    return std::pow(10.0, volume / 2000.0);
}

const std::string& Runtime::checkwave(const std::string& name) const {
    if (!hooks_.waves || !hooks_.waves->contains(name)) throw RuntimeError("Wave '" + name + "' not found");
    return name;
}

void Runtime::playnotes(const std::vector<double>& values, double duration, double octave) {
    if (zemlonsounds_ && hooks_.beforeSound) hooks_.beforeSound();
    if (!zemlonsounds_ || !sounddevice_) return;
    if (octave > 9) octave = storedoctave_;
    if (duration < 0) duration = storedduration_;
    storedoctave_ = static_cast<uint8_t>(truncnum(octave) & 0xFF);
    storedduration_ = static_cast<int32_t>(std::clamp<int64_t>(truncnum(duration), INT32_MIN, INT32_MAX));

    // The names are fixed now: a chord played meanwhile (a menu's tones) changes the stored octave.
    std::vector<std::string> names;
    for (size_t i = 1; i <= values.size(); ++i)
        names.push_back("snd" + std::to_string(i) + std::to_string(storedoctave_));
    // All names are checked first, so that a missing item leaves no tone sounding on.
    for (const auto& name : names)
        checkwave(name);

    // A chord played while this one waits (a menu's tones, the review's) ends this one's wait too: this
    // one is then cut short, whatever became of the flags meanwhile.
    const uint64_t mine = ++chordserial_;
    noteplaying_ = true;
    notescut_ = false;
    // The device measures each tone out to its length, to the sample: a stop at the timer would land on
    // the mixer's next period, and a short tone would sound up to a period too long or too short.
    const int32_t length = hooks_.noteTimer && storedduration_ > 0 ? storedduration_ : 0;
    std::vector<std::pair<std::string, PlayParams>> chord;
    for (size_t i = 1; i <= values.size(); ++i) {
        int64_t v = truncnum(values[i - 1]);
        if (v == 0) v = 2;
        chord.push_back({names[i - 1],
                         {.looped = true,
                          .rate = 64.0 * static_cast<double>(v),
                          .volume = sndvolume_,
                          .lengthMs = length}});
    }
    hooks_.waves->playTogether(chord); // A zero interval never fires: the tones go on until a key ends them.
    if (hooks_.noteTimer && storedduration_ > 0) {
        // Where the device tells, the wait ends as the next tone must be started to join this one's last
        // sample; the tones still sound for their length, and speech after them waits for their end (a
        // click or a tone of no length played next may meet their last few milliseconds).
        int wait = storedduration_;
        if (const auto follow = hooks_.waves->followIn())
            wait = static_cast<int>(std::clamp<int64_t>(follow->count() / 1000, 1, INT32_MAX));
        hooks_.noteTimer->start(wait);
    }
    // Where no wait can begin (a browser's key handler), the device measures the tones out by itself and
    // the timer ends the chord.
    if (!hooks_.pump->canWait()) return;
    while (noteplaying_)
        hooks_.pump->waitForEvents();
    const bool cut = notescut_ || chordserial_ != mine;
    // A device lost meanwhile took its sounds with it; one opened since holds none of them.
    if (!hooks_.waves) return;
    for (const auto& name : names) {
        if (cut)
            hooks_.waves->stop(name);
        else
            hooks_.waves->finish(name);
    }
}

void Runtime::noteTimerTick() {
    noteplaying_ = false;
    if (hooks_.noteTimer) hooks_.noteTimer->stop();
}

void Runtime::endnotes() {
    if (!noteplaying_) return;
    notescut_ = true;
    noteTimerTick();
}

void Runtime::playwaited(const std::string& name) {
    if (zemlonsounds_ && hooks_.beforeSound) hooks_.beforeSound();
    if (!zemlonsounds_ || !sounddevice_) return;
    checkwave(name);
    hooks_.waves->play(name, {.looped = false, .rate = 0, .volume = sndvolume_});
    if (!hooks_.pump->canWait()) return; // a browser's key handler: the sound plays on by itself
    // A plain wait in steps of 10 ms: these sounds are short, and events stay queued meanwhile.
    while (hooks_.waves && hooks_.waves->isPlaying(name))
        hooks_.sleeper->sleepMs(10);
}

void Runtime::playbeep() {
    playwaited("beep");
}

void Runtime::playclick(double n) {
    playwaited("click" + std::to_string(truncnum(n)));
}
