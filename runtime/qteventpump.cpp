/*
 * Steps Qt's event loop for the program's own waits: it runs what is pending, blocks until an
 * event comes, or blocks until one comes or a timer fires.
 */
#include "runtime/qteventpump.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>

void QtEventPump::processPending() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtEventPump::waitForEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void QtEventPump::waitForEventsFor(int milliseconds) {
    // The timer's own event ends the wait when nothing else comes.
    QTimer wake;
    wake.setSingleShot(true);
    // A negative wait is clamped to zero, so the timer fires at once and the wait ends at the next
    // turn.
    wake.start(std::max(0, milliseconds));
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void postToMainThread(std::function<void()> function) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(function), Qt::QueuedConnection);
}
