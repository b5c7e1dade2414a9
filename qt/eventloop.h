#pragma once
#include "runtime/hooks.h"

// The message-loop step of Qt's event loop.
class QtEventPump : public EventPump {
public:
    void processPending() override;
    void waitForEvents() override;
    void waitForEventsFor(int milliseconds) override;
};

// Sleeps with the event loop running, so that the window answers meanwhile (a screen reader's questions,
// repaints) and the processor waits. The player's keys stay queued, in order, as in a plain sleep: a click
// played from inside a key's handling must not let the next key overtake it.
class EventLoopSleeper : public Sleeper {
public:
    void sleepMs(int milliseconds) override;
};

#include <functional>

// Runs the function on the main thread at its next turn of the event loop: how other threads'
// notifications reach the program's state.
void postToMainThread(std::function<void()> function);
