#include "speech/dispatcherengine.h"

#include <condition_variable>
#include <deque>
#include <libspeechd.h>
#include <mutex>
#include <thread>

#include "runtime/cp1250.h"

namespace {

// The library's callbacks carry no user data; one connection a process is all the program needs.
SpeechDispatcherEngine* current = nullptr;
std::mutex currentMutex;

void onEvent(size_t, size_t, SPDNotificationType type) {
    std::lock_guard lock(currentMutex);
    if (current) current->event(type == SPD_EVENT_BEGIN);
}

std::string escaped(const std::string& utf8) {
    std::string out;
    for (char c : utf8) {
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

// What the engine and its thread share. The thread holds it too, so it outlives an engine that is gone.
struct SpeechDispatcherEngine::Worker {
    enum class State { connecting, connected, failed };
    // False when the connection has failed.
    using Command = std::function<bool(SPDConnection*)>;

    std::mutex mutex;
    std::condition_variable wake;
    // The command, its end if unsent, and what to post once the service has answered it (or cannot).
    struct Queued {
        Command command;
        std::function<void()> ended;
        std::function<void()> answered;
    };
    std::deque<Queued> commands;
    State state = State::connecting;
    bool closing = false;
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    std::chrono::milliseconds timeout;
    Poster post;
    std::string language; // the last one set, told again to a new connection (the thread's own)

    SPDConnection* connect() {
        char* error = nullptr;
        SPDConnection* connection =
            spd_open2("kalvo", "game", nullptr, SPD_MODE_THREADED, nullptr, 1, &error);
        free(error);
        if (!connection) return nullptr;
        // The callbacks must be in place before notifications are switched on.
        connection->callback_begin = onEvent;
        connection->callback_end = onEvent;
        connection->callback_cancel = onEvent;
        spd_set_notification_on(connection, SPD_BEGIN);
        spd_set_notification_on(connection, SPD_END);
        spd_set_notification_on(connection, SPD_CANCEL);
        spd_set_data_mode(connection, SPD_DATA_SSML);
        if (!language.empty()) spd_set_language(connection, language.c_str());
        return connection;
    }

    void run() {
        SPDConnection* connection = connect();
        std::unique_lock lock(mutex);
        state = connection ? State::connected : State::failed;
        wake.notify_all();
        for (;;) {
            wake.wait(lock, [this] { return closing || !commands.empty(); });
            if (closing) break;
            auto [command, ended, answered] = std::move(commands.front());
            commands.pop_front();
            lock.unlock();
            bool done = connection && command(connection);
            if (connection && !done) {
                // The service went away (restarted, say): the command goes to a new connection, once.
                spd_close(connection);
                connection = connect();
                done = connection && command(connection);
            }
            if (answered) post(answered);
            if (!done && ended) post(ended);
            lock.lock();
            // A service still away is not asked again text by text, each one unheard: it counts as failed,
            // and the embedded voice speaks from now on.
            if (!connection) state = State::failed;
        }
        lock.unlock();
        if (connection) spd_close(connection);
    }

    void queue(Command command, std::function<void()> ended = {}, std::function<void()> answered = {}) {
        std::lock_guard lock(mutex);
        commands.push_back({std::move(command), std::move(ended), std::move(answered)});
        wake.notify_all();
    }
};

SpeechDispatcherEngine::SpeechDispatcherEngine(Poster post, std::chrono::milliseconds connectTimeout)
    : post_(post), worker_(std::make_shared<Worker>()) {
    {
        std::lock_guard lock(currentMutex);
        current = this;
    }
    worker_->timeout = connectTimeout;
    worker_->post = std::move(post);
    std::thread([worker = worker_] { worker->run(); }).detach();
}

SpeechDispatcherEngine::~SpeechDispatcherEngine() {
    {
        std::lock_guard lock(currentMutex);
        current = nullptr;
    }
    std::lock_guard lock(worker_->mutex);
    worker_->closing = true;
    worker_->wake.notify_all();
}

bool SpeechDispatcherEngine::waitConnected() {
    std::unique_lock lock(worker_->mutex);
    worker_->wake.wait_until(lock, worker_->started + worker_->timeout,
                             [this] { return worker_->state != Worker::State::connecting; });
    return worker_->state == Worker::State::connected;
}

bool SpeechDispatcherEngine::failed() const {
    std::lock_guard lock(worker_->mutex);
    return worker_->state == Worker::State::failed ||
           (worker_->state == Worker::State::connecting &&
            std::chrono::steady_clock::now() - worker_->started > worker_->timeout);
}

void SpeechDispatcherEngine::event(bool started) {
    post_(notify.later(started));
}

void SpeechDispatcherEngine::speak(const std::string& text, bool markup) {
    const std::string utf8 = cp1250::toUtf8(text);
    const std::string message = "<speak>" + (markup ? utf8 : escaped(utf8)) + "</speak>";
    // Every message ends in exactly one end or cancel event; one that cannot be sent ends at once.
    const std::function<void()> ended = notify.later(false);
    worker_->queue(
        [message](SPDConnection* connection) {
            return spd_say(connection, SPD_MESSAGE, message.c_str()) >= 0;
        },
        ended, answers.later(true));
}

void SpeechDispatcherEngine::purge() {
    worker_->queue([](SPDConnection* connection) { return spd_cancel(connection) == 0; });
}

void SpeechDispatcherEngine::setLanguage(const std::string& language) {
    // The worker outlives its commands: they run on its own thread.
    worker_->queue([worker = worker_.get(), language](SPDConnection* connection) {
        worker->language = language;
        return spd_set_language(connection, language.c_str()) == 0;
    });
}
