#include "runtime/openaldevice.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <algorithm>
#include <string>
#include <utility>

#include "runtime/errors.h"
#include "runtime/openalconfig.h"

namespace {

// Speech comes at 22,050 Hz and the tones sit far below its top, so mixing at that rate loses nothing
// audible and halves the work of the mixer.
constexpr ALCint outputAttributes[] = {ALC_FREQUENCY, 22050, 0};

} // namespace

// Speech at 22 kHz and the short tone cycles are stretched a lot, and a plain linear resampler leaves
// audible images above the voice.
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
    : paused((device.mutex_.lock(), device.paused_)), device_(device), lock_(device.mutex_, std::adopt_lock),
      serial_(++device.starts_) {
    device_.lastUse_ = std::chrono::steady_clock::now();
}

OpenAlDevice::Start::~Start() {
    if (!device_.paused_) return;
    alcDeviceResumeSOFT(device_.device_);
    device_.paused_ = false;
    device_.wakeWatcher_.notify_all();
}

std::optional<double> OpenAlDevice::Start::toneLeft() const {
    const LastTone& tone = device_.lastTone_;
    if (!tone.source || !tone.finished || tone.framesPerSecond <= 0) return std::nullopt;
    ALint state = 0, buffer = 0, offset = 0;
    alGetSourcei(tone.source, AL_SOURCE_STATE, &state);
    // A source played again since (a click on a voice of its own) no longer holds the tone.
    alGetSourcei(tone.source, AL_BUFFER, &buffer);
    if (state != AL_PLAYING || static_cast<unsigned>(buffer) != tone.buffer) return std::nullopt;
    // The offset is where the mixer's next period goes on from, which is where a source started now begins.
    alGetSourcei(tone.source, AL_SAMPLE_OFFSET, &offset);
    return static_cast<double>(std::max<int64_t>(0, tone.frames - offset)) / tone.framesPerSecond;
}

void OpenAlDevice::Start::toneStarted(unsigned source, unsigned buffer, int64_t frames,
                                      double framesPerSecond) const {
    LastTone& last = device_.lastTone_;
    const double end = static_cast<double>(frames) / framesPerSecond;
    if (last.startedBy == serial_ && static_cast<double>(last.frames) / last.framesPerSecond >= end) return;
    last = {source, buffer, frames, framesPerSecond, false, serial_};
}

void OpenAlDevice::toneFinished(unsigned source) {
    std::lock_guard lock(mutex_);
    if (lastTone_.source == source) {
        lastTone_.finished = true;
        lastTone_.startedBy = 0;
    }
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
    if (lastTone_.source == source) lastTone_ = {};
}

bool OpenAlDevice::connected() const {
    if (loopback_ || !alcIsExtensionPresent(device_, "ALC_EXT_disconnect")) return true;
    ALCint connected = 1;
    alcGetIntegerv(device_, ALC_CONNECTED, 1, &connected);
    return connected != 0;
}

void OpenAlDevice::silenced() {
    {
        std::lock_guard lock(mutex_);
        // Without a reset a paused output keeps what it had mixed, and would play it on resuming.
        if (paused_ || !canReset_ || !watcher_.joinable()) return;
        pauseNow_ = true;
    }
    wakeWatcher_.notify_all();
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
            wakeWatcher_.wait_for(lock, check, [this] { return quit_ || pauseNow_; });
        if (quit_ || paused_) continue;
        const auto now = std::chrono::steady_clock::now();
        // A sound is started only under the lock (OpenAlDevice::Start), so none can begin while this decides.
        const bool playing = std::any_of(sources_.begin(), sources_.end(), [](unsigned source) {
            ALint state = 0;
            alGetSourcei(source, AL_SOURCE_STATE, &state);
            return state == AL_PLAYING;
        });
        const bool asked = std::exchange(pauseNow_, false);
        if (playing) lastUse_ = now;
        if (playing || (!asked && now - lastUse_ < idlePause)) continue;
        alcDevicePauseSOFT(device_);
        // The output starts afresh: the sound server's stream is made anew and empty, so that the next
        // sound is heard at once instead of behind the audio mixed before the pause (some 12 ms). A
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
