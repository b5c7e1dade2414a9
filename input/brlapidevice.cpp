#include "input/brlapidevice.h"

#include "input/brlapikeys.h"

#include <atomic>
#include <brlapi.h>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

namespace {

// BrlAPI's default handler of a server's error ends the process; a display that misbehaves must not.
void ignoreException(brlapi_handle_t*, int, brlapi_packetType_t, const void*, size_t) {}

// How often a BRLTTY is looked for while none answers, and a connected one asked for its display's size
// while it knows of no display (it answers before its driver has found the display, and a display may be
// plugged in later): the display is the player's soon after BRLTTY is ready, however the two start.
constexpr int reconnectMs = 1000;
constexpr int displaySizeMs = 250;

} // namespace

// What the device and its thread share. The thread holds it too, so it outlives a device that is gone.
struct BrlapiDevice::Worker {
    std::mutex mutex;
    std::condition_variable finished;
    bool closing = false;
    bool serving = false; // connected: the thread answers a close at once
    bool done = false;    // the thread has finished with BrlAPI
    bool wantTaken = false;
    std::optional<std::pair<std::wstring, int>> pendingWrite;
    std::atomic<int> width{0};
    int wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    Poster post;
    // Main thread only.
    BrailleKeyListener* listener = nullptr;
    std::function<void()> changed;

    ~Worker() {
        if (wakeFd >= 0) close(wakeFd);
    }

    void signal() {
        const uint64_t one = 1;
        if (wakeFd >= 0) [[maybe_unused]]
            auto written = ::write(wakeFd, &one, sizeof one);
    }

    void announceChange(const std::shared_ptr<Worker>& self) {
        post([weak = std::weak_ptr(self)] {
            if (const auto worker = weak.lock(); worker && worker->changed) worker->changed();
        });
    }

    // Waits for a wake-up or the time, whichever comes first; true when the device is closing.
    bool pause(int milliseconds) {
        pollfd wake = {wakeFd, POLLIN, 0};
        poll(&wake, 1, milliseconds);
        uint64_t count = 0;
        [[maybe_unused]] auto got = ::read(wakeFd, &count, sizeof count);
        std::lock_guard lock(mutex);
        return closing;
    }

    void run(const std::shared_ptr<Worker>& self) {
        // A BRLTTY that has gone away makes a write raise SIGPIPE, which would end the program: on this
        // thread, which does all the writing to BrlAPI, it is blocked and the write fails instead.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        // A BRLTTY started, or started again, after the program is found within seconds.
        do {
            if (serve(self)) break;
        } while (!pause(reconnectMs));
        std::lock_guard lock(mutex);
        done = true;
        finished.notify_all();
    }

    // One connection, from its opening to its end; true when the device is closing.
    bool serve(const std::shared_ptr<Worker>& self) {
        auto* handle = static_cast<brlapi_handle_t*>(std::malloc(brlapi_getHandleSize()));
        if (!handle) return true;
        brlapi_connectionSettings_t settings = BRLAPI_SETTINGS_INITIALIZER;
        const int fd = brlapi__openConnection(handle, &settings, &settings);
        if (fd < 0) {
            // No BRLTTY, or none that lets us in: the program goes on without a display.
            std::free(handle);
            return false;
        }
        brlapi__setExceptionHandler(handle, ignoreException);
        // False when the connection has failed.
        const auto readWidth = [&] {
            unsigned int columns = 0, rows = 0;
            if (brlapi__getDisplaySize(handle, &columns, &rows) != 0) return false;
            width = static_cast<int>(columns);
            return true;
        };
        if (!readWidth()) width = 0;
        {
            std::lock_guard lock(mutex);
            serving = true;
        }
        announceChange(self);
        bool taken = false;
        bool broken = false;
        bool closed = false;
        while (!broken) {
            // Untaken, the connection carries nothing but its end.
            pollfd fds[2] = {{wakeFd, POLLIN, 0}, {fd, static_cast<short>(taken ? POLLIN : 0), 0}};
            if (poll(fds, 2, width == 0 ? displaySizeMs : -1) < 0 && errno != EINTR) break;
            if (!taken && (fds[1].revents & (POLLHUP | POLLERR))) break;
            if (width == 0) {
                if (!readWidth()) break;
                if (width > 0) announceChange(self);
            }
            uint64_t count = 0;
            [[maybe_unused]] auto got = ::read(wakeFd, &count, sizeof count);
            bool wantTakenNow = false;
            std::optional<std::pair<std::wstring, int>> text;
            {
                std::lock_guard lock(mutex);
                if (closing) {
                    closed = true;
                    break;
                }
                wantTakenNow = wantTaken;
                text.swap(pendingWrite);
            }
            // The keys first: a connection that has ended is seen before anything is written to it.
            if (taken && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
                brlapi_keyCode_t code = 0;
                int read = 0;
                while ((read = brlapi__readKey(handle, 0, &code)) > 0)
                    if (const auto key = brailleKeyOf(code))
                        post([weak = std::weak_ptr(self), key = *key] {
                            if (const auto worker = weak.lock(); worker && worker->listener)
                                worker->listener->brailleKey(key);
                        });
                if (read < 0) break;
            }
            if (wantTakenNow && !taken) {
                taken = brlapi__enterTtyModeWithPath(handle, nullptr, 0, nullptr) >= 0;
                if (!taken) break;
                // The dot keys as dots, for the program's own braille table and prefixes.
                const brlapi_param_retainDots_t retain = 1;
                brlapi__setParameter(handle, BRLAPI_PARAM_RETAIN_DOTS, 0, BRLAPI_PARAMF_LOCAL, &retain,
                                     sizeof retain);
                // Only the keys the program answers; every other key stays BRLTTY's.
                brlapi__ignoreAllKeys(handle);
                const brlapi_keyCode_t keys[] = {
                    BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_LNUP, BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_LNDN,
                    BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_FWINLT, BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_FWINRT};
                brlapi__acceptKeys(handle, brlapi_rangeType_key, keys, std::size(keys));
                const brlapi_keyCode_t blocks[] = {BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_ROUTE,
                                                   BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_PASSDOTS};
                brlapi__acceptKeys(handle, brlapi_rangeType_command, blocks, std::size(blocks));
            } else if (!wantTakenNow && taken) {
                brlapi__leaveTtyMode(handle);
                taken = false;
            }
            if (taken && text && brlapi__writeWText(handle, text->second, text->first.c_str()) < 0) break;
        }
        if (closed && taken) brlapi__leaveTtyMode(handle);
        brlapi__closeConnection(handle);
        std::free(handle);
        {
            std::lock_guard lock(mutex);
            serving = false;
        }
        if (!closed) {
            // BRLTTY went away: the program goes on without the display until one answers again.
            width = 0;
            announceChange(self);
        }
        return closed;
    }
};

BrlapiDevice::BrlapiDevice(Poster post) : worker_(std::make_shared<Worker>()) {
    worker_->post = std::move(post);
    std::thread([worker = worker_] { worker->run(worker); }).detach();
}

BrlapiDevice::~BrlapiDevice() {
    worker_->listener = nullptr;
    worker_->changed = nullptr;
    std::unique_lock lock(worker_->mutex);
    worker_->closing = true;
    worker_->signal();
    // A connected thread gives the display back and closes at once: waited for, so that it is not still
    // inside BrlAPI while the process ends. One still connecting to a server that does not answer is not.
    if (worker_->serving)
        worker_->finished.wait_for(lock, std::chrono::milliseconds(500), [this] { return worker_->done; });
}

int BrlapiDevice::width() const {
    return worker_->width;
}

void BrlapiDevice::take() {
    std::lock_guard lock(worker_->mutex);
    worker_->wantTaken = true;
    worker_->signal();
}

void BrlapiDevice::release() {
    std::lock_guard lock(worker_->mutex);
    worker_->wantTaken = false;
    worker_->pendingWrite.reset();
    worker_->signal();
}

void BrlapiDevice::write(const std::wstring& text, int cursor) {
    std::lock_guard lock(worker_->mutex);
    worker_->pendingWrite = std::make_pair(text, cursor);
    worker_->signal();
}

void BrlapiDevice::setListener(BrailleKeyListener* listener) {
    worker_->listener = listener;
}

void BrlapiDevice::setChanged(std::function<void()> changed) {
    worker_->changed = std::move(changed);
}
