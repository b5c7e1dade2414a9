#pragma once
// The sound device's named wave list, and the main window's timer that ends a chord.
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct PlayParams {
    bool looped = false;
    double rate = 0;    // playback rate in samples per second; 0 plays the item at its own rate
    int32_t volume = 0; // hundredths of a decibel: 0 full, -10000 and below silent
    // A looped item given a length sounds for exactly that long where the device can measure it out, and
    // then ends by itself; 0: until it is stopped.
    int32_t lengthMs = 0;
};

class WaveList {
public:
    virtual ~WaveList() = default;
    virtual bool contains(const std::string& name) const = 0;
    // Starts one more instance of the item without waiting; several instances may overlap.
    virtual void play(const std::string& name, const PlayParams& params) = 0;
    // Starts several at the same moment: a chord.
    virtual void playTogether(const std::vector<std::pair<std::string, PlayParams>>& items) {
        for (const auto& [name, params] : items)
            play(name, params);
    }
    // After a chord of tones measured out to their length: how soon a chord to follow it should be started
    // so that it joins its last sample (the output mixes ahead, and a start lands on its next period);
    // nothing where the list cannot tell, and the chord's length is waited for.
    virtual std::optional<std::chrono::microseconds> followIn() const { return std::nullopt; }
    virtual bool isPlaying(const std::string& name) const = 0;
    // Stops every playing instance of the item.
    virtual void stop(const std::string& name) = 0;
    // The item's time is up: instances measured out to their length are left to end by themselves, at
    // the exact sample; any other is stopped now.
    virtual void finish(const std::string& name) { stop(name); }
};

struct Wave;
// A wave list that holds a whole bank; loading replaces whatever it held.
class SoundBankPlayer : public WaveList {
public:
    virtual void load(const std::map<std::string, Wave>& bank) = 0;
    // False once the output has gone away (its sound server stopped): nothing played is heard from then
    // on, and the output must be opened afresh. Cheap enough to ask often.
    virtual bool connected() const { return true; }
};

class NoteTimer {
public:
    virtual ~NoteTimer() = default;
    // The runtime's noteTimerTick() is to be called once the interval has passed.
    virtual void start(int milliseconds) = 0;
    virtual void stop() = 0;
};

// The gain of a volume in hundredths of a decibel.
double volumeGain(int32_t volume);
