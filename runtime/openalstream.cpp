/*
 * Plays mono 16-bit speech through one OpenAL source fed by a queue of buffers. queue() hands
 * samples in and starts the source under an OpenAlDevice::Start when it is not playing. service(),
 * called again and again, takes back played buffers for reuse, restarts a source that ran dry
 * while more waits, and says how long is left. stop() cuts the speech and returns the buffers.
 * These three share mutex_; queued_ holds each queued buffer's sample count in order, and
 * queuedSamples_ holds their sum.
 */
#include "runtime/openalstream.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <algorithm>
#include <cmath>

OpenAlStream::OpenAlStream(OpenAlDevice& device, int rate) : device_(device), rate_(rate) {
    alGenSources(1, &source_);
    useBestResampler(source_);
    // Relative and at the origin, the voice sits on the listener, with no distance or direction
    // applied.
    alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source_, AL_POSITION, 0, 0, 0);
    device_.addSource(source_);
}

OpenAlStream::~OpenAlStream() {
    // Stopping first unqueues every buffer into free_, so the deletion below frees them all.
    stop();
    device_.removeSource(source_);
    alDeleteSources(1, &source_);
    if (!free_.empty()) alDeleteBuffers(static_cast<ALsizei>(free_.size()), free_.data());
}

void OpenAlStream::queue(const int16_t* samples, int count) {
    if (count <= 0) return;
    std::lock_guard lock(mutex_);
    ALint state = 0;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) {
        append(samples, count);
        return;
    }
    const OpenAlDevice::Start start(device_);
    // Speech that follows a tone still sounding (the pile's total after the card-laying sweep) starts at
    // the tone's last sample, not over its end.
    if (const auto toneLeft = start.toneLeft(); toneLeft && queued_.empty()) {
        // For example, 0.1 s of tone left at 22,050 Hz leads with 2,205 zero samples.
        const std::vector<int16_t> silence(static_cast<size_t>(std::llround(*toneLeft * rate_)));
        append(silence.data(), static_cast<int>(silence.size()));
    }
    append(samples, count);
    alSourcePlay(source_);
}

void OpenAlStream::append(const int16_t* samples, int count) {
    if (count <= 0) return;
    ALuint buffer = 0;
    // Buffers given back by stop() and service() are refilled before any new one is made.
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
}

void OpenAlStream::stop() {
    std::lock_guard lock(mutex_);
    ALint state = 0;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    // Speech cut short, not speech that has ended and is still being heard.
    const bool cut = state == AL_PLAYING || !queued_.empty();
    alSourceStop(source_);
    ALint processed = 0;
    alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
    std::vector<ALuint> buffers(static_cast<size_t>(processed));
    if (processed > 0) alSourceUnqueueBuffers(source_, processed, buffers.data());
    free_.insert(free_.end(), buffers.begin(), buffers.end());
    // A stopped source has played all its buffers; a rewind leaves it ready for the next text.
    alSourceRewind(source_);
    // Detaching the buffer empties the source's queue, including buffers not yet played.
    alSourcei(source_, AL_BUFFER, 0);
    queued_.clear();
    queuedSamples_ = 0;
    if (cut) device_.silenced();
}

std::chrono::microseconds OpenAlStream::service() {
    std::lock_guard lock(mutex_);
    ALint processed = 0;
    alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
    // Capped at queued_'s length, so the pops below never run past it.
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
        // The source ran out before more was queued, so it restarts with the rest, and the start
        // resumes a paused output.
        const OpenAlDevice::Start start(device_);
        alSourcePlay(source_);
    }
    // The offset counts within the oldest buffer still queued, since played buffers were removed
    // above. For example, 4,410 queued with 2,205 played gives 100,000 µs at 22,050 Hz. The floor
    // of one sample keeps a non-empty queue from reporting zero.
    const int64_t left = std::max<int64_t>(queuedSamples_ - offset, 1);
    return std::chrono::microseconds(left * 1000000 / rate_);
}
