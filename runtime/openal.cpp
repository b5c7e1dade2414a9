#include "runtime/openal.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

#include "runtime/datafiles.h"
#include "runtime/errors.h"
#include "runtime/safefile.h"

std::string openAlOutputSettings(std::string_view playerFiles, bool driversChosen) {
    // Four periods of 128 frames at the mixing rate: about 23 ms of audio stand between the mixer and the
    // sound server, against some 70 ms of OpenAL Soft's defaults, and the server is asked for as little;
    // a sound starts and stops within a period of 6 ms. Two periods answered 6 ms sooner, but long tones
    // had gaps on a busy machine and the sound server worked five times as hard. A late wake-up of the
    // mixer is heard as a gap: it asks for a real-time priority, which it gets where the system allows it.
    std::string text = "[general]\n"
                       "frequency = 22050\n"
                       "period_size = " +
                       std::to_string(outputPeriodFrames) + "\nperiods = " + std::to_string(outputPeriods) +
                       "\n"
                       "rt-prio = 1\n";
    // The sound server first: probing for other outputs before it only slows the start.
    if (!driversChosen) text += "drivers = pulse,\n";
    if (!playerFiles.empty()) {
        // A file without a section header starts in the general section.
        text += "\n[general]\n";
        text += playerFiles;
        text += "\n";
    }
    return text;
}

namespace {

// The player's own OpenAL Soft files, in the order OpenAL Soft reads them; the system's defaults in
// /etc are not among them, so the program's settings win over those.
std::string playerOpenAlFiles() {
    std::vector<std::string> paths;
    const char* home = std::getenv("HOME");
    if (home && *home) paths.push_back(std::string(home) + "/.alsoftrc");
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && *config)
        paths.push_back(std::string(config) + "/alsoft.conf");
    else if (home && *home)
        paths.push_back(std::string(home) + "/.config/alsoft.conf");
    const char* named = std::getenv("ALSOFT_CONF");
    if (named && *named) paths.push_back(named);
    std::string text;
    for (const auto& path : paths) {
        try {
            text += readDataFilePrefix(path, 64 * 1024) + "\n";
        } catch (const RuntimeError&) {
            // Missing or unreadable: OpenAL Soft would not have read it either.
        }
    }
    return text;
}

} // namespace

// Hands OpenAL Soft the program's output settings in a file of no name on disk, named in ALSOFT_CONF,
// which OpenAL Soft reads after every other configuration file at its first use.
void prepareOpenAlOutput() {
    static std::once_flag once;
    std::call_once(once, [] {
        const char* drivers = std::getenv("ALSOFT_DRIVERS");
        const std::string text = openAlOutputSettings(playerOpenAlFiles(), drivers && *drivers);
        // Not passed on to programs started from here. The name is: in such a program it names whatever
        // that program holds under the number, if anything, and OpenAL Soft skips lines it cannot use.
        const int fd = memfd_create("kalvo-openal.conf", MFD_CLOEXEC);
        if (fd < 0) return; // OpenAL Soft's own settings: slower to answer, but heard
        if (!writeAll(fd, text)) {
            ::close(fd);
            return;
        }
        // The file stays open for the life of the process: OpenAL Soft opens it by this name.
        setenv("ALSOFT_CONF", ("/proc/self/fd/" + std::to_string(fd)).c_str(), 1);
    });
}

namespace {

// The best resampler the mixer offers: speech at 22 kHz and the short tone cycles are stretched a lot,
// and a plain linear one leaves audible images above the voice.
void useBestResampler(ALuint source) {
    if (!alIsExtensionPresent("AL_SOFT_source_resampler")) return;
    const ALint count = alGetInteger(AL_NUM_RESAMPLERS_SOFT);
    ALint best = -1;
    for (ALint i = 0; i < count; ++i) {
        const std::string name = alGetStringiSOFT(AL_RESAMPLER_NAME_SOFT, i);
        // The first sinc resampler: clean enough for speech and tones, at a fraction of the larger one's
        // cost.
        if (best < 0 && (name.find("Sinc") != std::string::npos || name.find("sinc") != std::string::npos))
            best = i;
    }
    if (best >= 0) alSourcei(source, AL_SOURCE_RESAMPLER_SOFT, best);
}

} // namespace

struct OpenAlWaveList::Item {
    std::string name;
    unsigned buffer = 0;
    Wave wave; // its rate, and its samples kept to measure out tones of a given length
};

namespace {

// A tone measured out longer than this many frames of its item is looped and stopped instead: 8 MB of
// samples at most for a mono item.
constexpr int64_t maxMeasuredFrames = int64_t{1} << 22;

// Speech comes at 22,050 Hz and the tones sit far below its top, so mixing at that rate loses nothing
// audible and halves the work of the mixer.
constexpr ALCint outputAttributes[] = {ALC_FREQUENCY, 22050, 0};

} // namespace

std::unique_ptr<OpenAlDevice> OpenAlDevice::openDefault(std::chrono::milliseconds idlePause) {
    prepareOpenAlOutput();
    std::unique_ptr<OpenAlDevice> device(new OpenAlDevice);
    device->device_ = alcOpenDevice(nullptr);
    if (!device->device_)
        throw RuntimeError("The sound device cannot be initialised: no sound output was found "
                           "(no sound card and no sound server).");
    device->context_ = alcCreateContext(device->device_, outputAttributes);
    if (!device->context_) throw RuntimeError("The sound device cannot be initialised.");
    ALCint rate = 0;
    alcGetIntegerv(device->device_, ALC_FREQUENCY, 1, &rate);
    device->rate_ = rate > 0 ? rate : 44100;
    device->makeCurrent();
    device->lastUse_ = std::chrono::steady_clock::now();
    device->canReset_ = alcIsExtensionPresent(device->device_, "ALC_SOFT_HRTF");
    if (alcIsExtensionPresent(device->device_, "ALC_SOFT_pause_device") &&
        alcIsExtensionPresent(device->device_, "ALC_EXT_thread_local_context"))
        device->watcher_ = std::thread(&OpenAlDevice::watchIdle, device.get(), idlePause);
    return device;
}

std::unique_ptr<OpenAlDevice> OpenAlDevice::openLoopback(int rate) {
    prepareOpenAlOutput();
    std::unique_ptr<OpenAlDevice> device(new OpenAlDevice);
    device->loopback_ = true;
    device->rate_ = rate;
    device->device_ = alcLoopbackOpenDeviceSOFT(nullptr);
    if (!device->device_) throw RuntimeError("OpenAL loopback device unavailable");
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_MONO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY,
                                 rate,
                                 0};
    device->context_ = alcCreateContext(device->device_, attributes);
    if (!device->context_) throw RuntimeError("OpenAL loopback context unavailable");
    device->makeCurrent();
    return device;
}

OpenAlDevice::~OpenAlDevice() {
    if (watcher_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        wakeWatcher_.notify_all();
        watcher_.join();
    }
    if (alcGetCurrentContext() == context_) alcMakeContextCurrent(nullptr);
    if (context_) alcDestroyContext(context_);
    if (device_) alcCloseDevice(device_);
}

void OpenAlDevice::makeCurrent() {
    alcMakeContextCurrent(context_);
}

OpenAlDevice::Start::Start(OpenAlDevice& device)
    : paused((device.mutex_.lock(), device.paused_)), device_(device), lock_(device.mutex_, std::adopt_lock) {
    device_.lastUse_ = std::chrono::steady_clock::now();
}

OpenAlDevice::Start::~Start() {
    if (!device_.paused_) return;
    alcDeviceResumeSOFT(device_.device_);
    device_.paused_ = false;
    device_.wakeWatcher_.notify_all();
}

std::chrono::microseconds OpenAlDevice::startAhead() const {
    return std::chrono::microseconds(int64_t{outputPeriodFrames} * outputPeriods * 1000000 /
                                     std::max(rate_, 1));
}

void OpenAlDevice::addSource(unsigned source) {
    std::lock_guard lock(mutex_);
    sources_.push_back(source);
}

void OpenAlDevice::removeSource(unsigned source) {
    std::lock_guard lock(mutex_);
    sources_.erase(std::remove(sources_.begin(), sources_.end(), source), sources_.end());
}

bool OpenAlDevice::paused() const {
    std::lock_guard lock(mutex_);
    return paused_;
}

void OpenAlDevice::watchIdle(std::chrono::milliseconds idlePause) {
    // This thread's own current context: the main thread may make another one current.
    alcSetThreadContext(context_);
    const auto check = std::max(idlePause / 4, std::chrono::milliseconds(10));
    std::unique_lock lock(mutex_);
    while (!quit_) {
        // A paused output has nothing to watch until a sound wakes it.
        if (paused_)
            wakeWatcher_.wait(lock);
        else
            wakeWatcher_.wait_for(lock, check);
        if (quit_ || paused_) continue;
        const auto now = std::chrono::steady_clock::now();
        // A sound is started only under the lock (OpenAlDevice::Start), so none can begin while this decides.
        const bool playing = std::any_of(sources_.begin(), sources_.end(), [](unsigned source) {
            ALint state = 0;
            alGetSourcei(source, AL_SOURCE_STATE, &state);
            return state == AL_PLAYING;
        });
        if (playing) lastUse_ = now;
        if (playing || now - lastUse_ < idlePause) continue;
        alcDevicePauseSOFT(device_);
        // The output starts afresh: the sound server's stream is made anew and empty, so that the next
        // sound is heard at once instead of behind the silence mixed before the pause (some 15 ms). A
        // reset that fails is not tried again: the output goes on as it would have without it.
        if (canReset_ && !alcResetDeviceSOFT(device_, outputAttributes)) canReset_ = false;
        paused_ = true;
    }
    alcSetThreadContext(nullptr);
}

std::vector<float> OpenAlDevice::render(int frames) {
    std::vector<float> samples(static_cast<size_t>(frames));
    if (loopback_) alcRenderSamplesSOFT(device_, samples.data(), frames);
    return samples;
}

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
    const OpenAlDevice::Start start(device_);
    startVoice(name, params, start);
}

// One start for all: on an output that starts afresh, all are set playing before its first mix.
void OpenAlWaveList::playTogether(const std::vector<std::pair<std::string, PlayParams>>& items) {
    const OpenAlDevice::Start start(device_);
    for (const auto& [name, params] : items)
        startVoice(name, params, start);
}

void OpenAlWaveList::startVoice(const std::string& name, const PlayParams& params,
                                const OpenAlDevice::Start& start) {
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
        if (alGetError() != AL_NO_ERROR) return; // out of voices: this one sound is dropped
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
    // is heard only after it: a tone shorter than the buffer leads with silence up to the buffer's length,
    // so that a tone following it (the card-laying sweep's) joins it as on a running output.
    const double lead = start.paused && frames > 0
                            ? std::max(0.0, std::chrono::duration<double>(device_.startAhead()).count() -
                                                params.lengthMs / 1000.0)
                            : 0.0;
    const int64_t leadFrames = std::llround(lead * std::max(item.wave.rate, 1) * pitch);
    alSourcei(source, AL_BUFFER, 0);
    voice->timed = frames > 0 && measureOut(*voice, item, leadFrames, frames);
    alSourcei(source, AL_BUFFER, static_cast<ALint>(voice->timed ? voice->measured : item.buffer));
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0, 0, 0);
    alSourcei(source, AL_LOOPING, params.looped && !voice->timed ? AL_TRUE : AL_FALSE);
    alSourcef(source, AL_PITCH, static_cast<float>(pitch));
    alSourcef(source, AL_GAIN, static_cast<float>(volumeGain(params.volume)));
    alSourcePlay(source);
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
    for (const auto& voice : voices_)
        if (voice.item == name) alSourceStop(voice.source);
}

void OpenAlWaveList::finish(const std::string& name) {
    for (const auto& voice : voices_)
        if (voice.item == name && !voice.timed) alSourceStop(voice.source);
}

OpenAlStream::OpenAlStream(OpenAlDevice& device, int rate) : device_(device), rate_(rate) {
    alGenSources(1, &source_);
    useBestResampler(source_);
    alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source_, AL_POSITION, 0, 0, 0);
    device_.addSource(source_);
}

OpenAlStream::~OpenAlStream() {
    stop();
    device_.removeSource(source_);
    alDeleteSources(1, &source_);
    if (!free_.empty()) alDeleteBuffers(static_cast<ALsizei>(free_.size()), free_.data());
}

void OpenAlStream::queue(const int16_t* samples, int count) {
    if (count <= 0) return;
    std::lock_guard lock(mutex_);
    ALuint buffer = 0;
    if (!free_.empty()) {
        buffer = free_.back();
        free_.pop_back();
    } else {
        alGenBuffers(1, &buffer);
    }
    alBufferData(buffer, AL_FORMAT_MONO16, samples, count * static_cast<ALsizei>(sizeof(int16_t)), rate_);
    alSourceQueueBuffers(source_, 1, &buffer);
    queued_.push_back(count);
    queuedSamples_ += count;
    ALint state = 0;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING) {
        const OpenAlDevice::Start start(device_);
        alSourcePlay(source_);
    }
}

void OpenAlStream::stop() {
    std::lock_guard lock(mutex_);
    alSourceStop(source_);
    ALint processed = 0;
    alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
    std::vector<ALuint> buffers(static_cast<size_t>(processed));
    if (processed > 0) alSourceUnqueueBuffers(source_, processed, buffers.data());
    free_.insert(free_.end(), buffers.begin(), buffers.end());
    // A stopped source has played all its buffers; a rewind leaves it ready for the next text.
    alSourceRewind(source_);
    alSourcei(source_, AL_BUFFER, 0);
    queued_.clear();
    queuedSamples_ = 0;
}

std::chrono::microseconds OpenAlStream::service() {
    std::lock_guard lock(mutex_);
    ALint processed = 0;
    alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
    processed = std::min<ALint>(processed, static_cast<ALint>(queued_.size()));
    if (processed > 0) {
        std::vector<ALuint> buffers(static_cast<size_t>(processed));
        alSourceUnqueueBuffers(source_, processed, buffers.data());
        free_.insert(free_.end(), buffers.begin(), buffers.end());
        for (ALint i = 0; i < processed; ++i) {
            queuedSamples_ -= queued_.front();
            queued_.pop_front();
        }
    }
    ALint state = 0;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    if (queued_.empty()) return std::chrono::microseconds(0);
    ALint offset = 0;
    if (state == AL_PLAYING) {
        alGetSourcei(source_, AL_SAMPLE_OFFSET, &offset);
    } else {
        const OpenAlDevice::Start start(device_);
        alSourcePlay(source_);
    }
    const int64_t left = std::max<int64_t>(queuedSamples_ - offset, 1);
    return std::chrono::microseconds(left * 1000000 / rate_);
}
