#pragma once
// The speech stream on the sound device.
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "runtime/openaldevice.h"

// A stream of 16-bit mono samples played as they arrive, for speech. Safe to feed from another thread.
class OpenAlStream {
public:
    OpenAlStream(OpenAlDevice& device, int rate);
    ~OpenAlStream();
    OpenAlStream(const OpenAlStream&) = delete;
    OpenAlStream& operator=(const OpenAlStream&) = delete;

    // Queues the samples and starts playing at once if the stream was idle.
    void queue(const int16_t* samples, int count);
    // Silences the stream at once and drops everything queued.
    void stop();
    // Recycles the buffers already played; a stream that ran dry with more queued plays on. Returns how
    // long the queued audio still plays; zero once the stream has fallen silent.
    std::chrono::microseconds service();

private:
    // Adds the samples to the source's queue; under the stream's lock.
    void append(const int16_t* samples, int count);

    OpenAlDevice& device_;
    int rate_;
    unsigned source_ = 0;
    std::vector<unsigned> free_;
    std::deque<int> queued_; // the sample counts of the buffers in the queue, oldest first
    int64_t queuedSamples_ = 0;
    std::mutex mutex_;
};
