#include "speech/dispatcherengine.h"

#include <libspeechd.h>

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

SpeechDispatcherEngine::SpeechDispatcherEngine(Poster post) : post_(std::move(post)) {
    {
        std::lock_guard lock(currentMutex);
        current = this;
    }
    connector_ = std::thread([this] {
        char* error = nullptr;
        SPDConnection* connection =
            spd_open2("kalvo", "main", nullptr, SPD_MODE_THREADED, nullptr, 1, &error);
        free(error);
        if (connection) {
            // The callbacks must be in place before notifications are switched on.
            connection->callback_begin = onEvent;
            connection->callback_end = onEvent;
            connection->callback_cancel = onEvent;
            spd_set_notification_on(connection, SPD_BEGIN);
            spd_set_notification_on(connection, SPD_END);
            spd_set_notification_on(connection, SPD_CANCEL);
            spd_set_data_mode(connection, SPD_DATA_SSML);
        }
        std::lock_guard lock(mutex_);
        connection_ = connection;
        attempted_ = true;
    });
}

SpeechDispatcherEngine::~SpeechDispatcherEngine() {
    if (connector_.joinable()) connector_.join();
    {
        std::lock_guard lock(currentMutex);
        current = nullptr;
    }
    if (connection_) spd_close(static_cast<SPDConnection*>(connection_));
}

bool SpeechDispatcherEngine::waitConnected() {
    if (connector_.joinable()) connector_.join();
    std::lock_guard lock(mutex_);
    return connection_ != nullptr;
}

void SpeechDispatcherEngine::event(bool started) {
    post_(notify.later(started));
}

void SpeechDispatcherEngine::speak(const std::string& text, bool markup) {
    SPDConnection* connection;
    {
        std::lock_guard lock(mutex_);
        connection = static_cast<SPDConnection*>(connection_);
    }
    const std::string utf8 = cp1250::toUtf8(text);
    const std::string message = "<speak>" + (markup ? utf8 : escaped(utf8)) + "</speak>";
    // Every message ends in exactly one end or cancel event; one that cannot be sent ends now.
    if (!connection || spd_say(connection, SPD_MESSAGE, message.c_str()) < 0) post_(notify.later(false));
}

void SpeechDispatcherEngine::purge() {
    SPDConnection* connection;
    {
        std::lock_guard lock(mutex_);
        connection = static_cast<SPDConnection*>(connection_);
    }
    if (connection) spd_cancel(connection);
}
