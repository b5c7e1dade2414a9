/*
 * Turns SIGTERM, SIGHUP and SIGINT into a call on the main thread through a non-blocking socket
 * pair. The handler only writes the signal's byte to one end, and a QSocketNotifier on the other
 * end drains it and calls the end callback. A separate atexit hook runs a stored save callback at
 * most once.
 */
#include "shell/endsignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace {

// Stays -1 if the socket pair cannot be made; the handlers are installed only after it is set.
int signalWriteEnd = -1;

std::function<void()>& saveAtExitCall() {
    static std::function<void()> save;
    return save;
}

void saveAtExitNow() {
    // Taken out first: whatever the save does, it is done once.
    const std::function<void()> save = std::exchange(saveAtExitCall(), {});
    if (save) save();
}

void onSignal(int number) {
    // The interrupted code may be reading errno, and write can change it.
    const int saved = errno;
    const char byte = static_cast<char>(number);
    // The socket is non-blocking, so if the buffer is full the byte is dropped instead of blocking
    // inside the handler.
    [[maybe_unused]] const ssize_t written = ::write(signalWriteEnd, &byte, 1);
    errno = saved;
}

} // namespace

void endOnSignals(std::function<void()> end) {
    int ends[2];
    // On failure no handler is installed and the signals keep their default action.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0) return;
    signalWriteEnd = ends[0];
    // Lives as long as the application: the signals may come at any moment until it ends.
    auto* notifier = new QSocketNotifier(ends[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                     [readEnd = ends[1], end = std::move(end)] {
                         char byte;
                         // Drains every pending byte, so several signals arriving together give
                         // one end() call.
                         while (::read(readEnd, &byte, 1) == 1) {
                         }
                         end();
                     });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls restart instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (int number : {SIGTERM, SIGHUP, SIGINT})
        sigaction(number, &action, nullptr);
}

void saveAtExit(std::function<void()> save) {
    // atexit is registered once, on the first call; if that fails, no save is ever stored.
    static const bool registered = std::atexit(saveAtExitNow) == 0;
    if (registered) saveAtExitCall() = std::move(save);
}
