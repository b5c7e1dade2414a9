#include "runtime/openalwaves.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <algorithm>
#include <cmath>

#include "runtime/errors.h"
#include "runtime/openalconfig.h"

struct OpenAlWaveList::Item {
    std::string name;
    unsigned buffer = 0;
    Wave wave; // its rate, and its samples kept to measure out tones of a given length
};

namespace {

// A tone measured out longer than this many frames of its item is looped and stopped instead: 8 MB of
// samples at most for a mono item.
constexpr int64_t maxMeasuredFrames = int64_t{1} << 22;

// How late the program may come back for the tone that follows one, past the mixer's periods: the next
// tone is asked for this much and two periods before the last one ends, and is set to start at its last
// sample.
constexpr double wakeAllowance = 0.006;
// The sound server may ask for two periods at once; the next tone is asked for before the mixer can reach
// the end of this one in either.
constexpr double periodsAhead = 2;

} // namespace

OpenAlWaveList::OpenAlWaveList(OpenAlDevice& device) : device_(device) {}

OpenAlWaveList::~OpenAlWaveList() {
    clear();
}

void OpenAlWaveList::clear() {
    device_.makeCurrent();
    for (auto& voice : voices_) {
        device_.removeSource(voice.source);
        alSourceStop(voice.source);
        alDeleteSources(1, &voice.source);
    }
    for (auto& voice : voices_)
        if (voice.measured) alDeleteBuffers(1, &voice.measured);
    voices_.clear();
    followIn_.reset();
    for (auto& item : items_)
        alDeleteBuffers(1, &item->buffer);
    items_.clear();
}

void OpenAlWaveList::load(const SoundBank& bank) {
    clear();
    for (const auto& [name, wave] : bank) {
        auto item = std::make_unique<Item>();
        item->name = name;
        item->wave = wave;
        alGenBuffers(1, &item->buffer);
        alBufferData(item->buffer, wave.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16,
                     wave.samples.data(), static_cast<ALsizei>(wave.samples.size() * sizeof(int16_t)),
                     wave.rate);
        if (alGetError() != AL_NO_ERROR) throw RuntimeError("Wave '" + name + "' cannot be loaded");
        items_.push_back(std::move(item));
    }
}

bool OpenAlWaveList::contains(const std::string& name) const {
    return std::any_of(items_.begin(), items_.end(), [&](const auto& item) { return item->name == name; });
}

void OpenAlWaveList::play(const std::string& name, const PlayParams& params) {
    playTogether({{name, params}});
}

// One start for all: on an output that starts afresh, all are set playing before its first mix. Tones that
// follow a measured-out tone still sounding join its last sample, wherever the mixer's periods fall.
void OpenAlWaveList::playTogether(const std::vector<std::pair<std::string, PlayParams>>& items) {
    const OpenAlDevice::Start start(device_);
    const std::optional<double> join = start.toneLeft();
    followIn_.reset();
    std::vector<StartedTone> tones;
    for (const auto& [name, params] : items)
        if (const auto tone = startVoice(name, params, start, join)) tones.push_back(*tone);
    // Told after all have started, so that each measured its lead against the tone they follow.
    for (const auto& tone : tones)
        start.toneStarted(tone.source, tone.buffer, tone.frames, tone.framesPerSecond);
}

std::optional<OpenAlWaveList::StartedTone> OpenAlWaveList::startVoice(const std::string& name,
                                                                      const PlayParams& params,
                                                                      const OpenAlDevice::Start& start,
                                                                      std::optional<double> join) {
    auto found =
        std::find_if(items_.begin(), items_.end(), [&](const auto& item) { return item->name == name; });
    if (found == items_.end()) throw RuntimeError("Wave '" + name + "' not found");
    const Item& item = **found;

    // Reuse a voice that has finished; otherwise a new one, so that plays of one item can overlap.
    Voice* voice = nullptr;
    for (auto& candidate : voices_) {
        ALint state = 0;
        alGetSourcei(candidate.source, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING && state != AL_PAUSED) {
            voice = &candidate;
            voice->item = name;
            break;
        }
    }
    if (!voice) {
        ALuint source = 0;
        alGetError(); // the speech stream's thread shares the context's errors
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR) return std::nullopt; // out of voices: this one sound is dropped
        voice = &voices_.emplace_back(Voice{source, name});
        useBestResampler(source);
        start.addSource(source); // the start holds the device's lock
    }
    const ALuint source = voice->source;
    // The mixer cannot step more than 255 samples of the item per output sample.
    const double maxPitch = 255.0 * device_.rate() / std::max(item.wave.rate, 1);
    const double pitch = params.rate > 0 ? std::clamp(params.rate / item.wave.rate, 0.0001, maxPitch) : 1.0;
    // A looped tone of a given length is the item repeated over exactly that many frames, played once:
    // the mixer ends it at its last sample, wherever its periods fall.
    const int64_t frames = params.looped && params.lengthMs > 0
                               ? std::llround(params.lengthMs / 1000.0 * std::max(item.wave.rate, 1) * pitch)
                               : 0;
    // An output that starts afresh mixes its whole buffer at once, and a sound started within that time
    // is heard only after it: a tone leads with silence so that it ends a period past that buffer, where
    // the mixer has yet to reach it when the tone to follow it comes.
    const double ahead = std::chrono::duration<double>(device_.startAhead()).count();
    const double period = static_cast<double>(outputPeriodFrames) / std::max(device_.rate(), 1);
    const double length = params.lengthMs / 1000.0;
    const bool fresh = start.paused && !join;
    const double lead = frames <= 0 ? 0.0
                        : join      ? *join
                        : fresh     ? std::max(0.0, ahead + period - length)
                                    : 0.0;
    const double framesPerSecond = std::max(item.wave.rate, 1) * pitch;
    const int64_t leadFrames = std::llround(lead * framesPerSecond);
    alSourcei(source, AL_BUFFER, 0);
    voice->timed = frames > 0 && measureOut(*voice, item, leadFrames, frames);
    if (voice->timed) {
        // The tone to follow is asked for two periods and an allowance before the mixer reaches this one's
        // end (all at once on an output starting afresh).
        const double follow =
            std::max(0.0, lead + length - (fresh ? ahead : 0.0) - periodsAhead * period - wakeAllowance);
        const auto in = std::chrono::microseconds(std::llround(follow * 1e6));
        followIn_ = std::max(followIn_.value_or(in), in);
    }
    alSourcei(source, AL_BUFFER, static_cast<ALint>(voice->timed ? voice->measured : item.buffer));
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0, 0, 0);
    alSourcei(source, AL_LOOPING, params.looped && !voice->timed ? AL_TRUE : AL_FALSE);
    alSourcef(source, AL_PITCH, static_cast<float>(pitch));
    alSourcef(source, AL_GAIN, static_cast<float>(volumeGain(params.volume)));
    // The mixer may have gone on since the join was measured, even to the tone's end: the lead is
    // shortened by as much.
    if (voice->timed && join) {
        const double now = start.toneLeft().value_or(0.0);
        if (now < *join) {
            const auto skip = std::llround((*join - now) * framesPerSecond);
            alSourcei(source, AL_SAMPLE_OFFSET, static_cast<ALint>(std::min<int64_t>(skip, leadFrames)));
        }
    }
    alSourcePlay(source);
    if (!voice->timed) return std::nullopt;
    return StartedTone{source, voice->measured, leadFrames + frames, framesPerSecond};
}

bool OpenAlWaveList::isPlaying(const std::string& name) const {
    for (const auto& voice : voices_) {
        if (voice.item != name) continue;
        ALint state = 0;
        alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
        if (state == AL_PLAYING) return true;
    }
    return false;
}

bool OpenAlWaveList::measureOut(Voice& voice, const Item& item, int64_t lead, int64_t frames) {
    const auto& samples = item.wave.samples;
    const size_t channels = item.wave.channels == 2 ? 2 : 1;
    const size_t itemFrames = samples.size() / channels;
    if (itemFrames == 0 || lead + frames > maxMeasuredFrames) return false;
    std::vector<int16_t> tone(static_cast<size_t>(lead + frames) * channels);
    const size_t silent = static_cast<size_t>(lead) * channels;
    for (size_t i = silent; i < tone.size(); ++i)
        tone[i] = samples[(i - silent) % (itemFrames * channels)];
    if (!voice.measured) {
        // Errors are kept per context, and the speech stream's thread shares it: older ones go first.
        alGetError();
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        if (alGetError() != AL_NO_ERROR) return false;
        voice.measured = buffer;
    }
    alGetError();
    alBufferData(voice.measured, channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, tone.data(),
                 static_cast<ALsizei>(tone.size() * sizeof(int16_t)), item.wave.rate);
    return alGetError() == AL_NO_ERROR;
}

void OpenAlWaveList::stop(const std::string& name) {
    bool cut = false;
    for (const auto& voice : voices_) {
        if (voice.item != name) continue;
        ALint state = 0;
        alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
        cut = cut || state == AL_PLAYING;
        alSourceStop(voice.source);
    }
    // Only a sound cut short drops the output's mixed audio: a sound that ended by itself is still heard.
    if (cut) device_.silenced();
}

void OpenAlWaveList::finish(const std::string& name) {
    for (const auto& voice : voices_) {
        if (voice.item != name) continue;
        if (voice.timed)
            device_.toneFinished(voice.source);
        else
            alSourceStop(voice.source);
    }
}
