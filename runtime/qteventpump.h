#pragma once
#include "runtime/hooks.h"

// The message-loop step of Qt's event loop.
class QtEventPump : public EventPump {
public:
    void processPending() override;
    void waitForEvents() override;
    void waitForEventsFor(int milliseconds) override;
};

// Sleeps with the event loop running: the window answers meanwhile (a screen reader's questions,
// repaints; keys go to the key buffer as in any other wait), and the processor waits.
class EventLoopSleeper : public Sleeper {
public:
    explicit EventLoopSleeper(EventPump& pump) : pump_(pump) {}
    void sleepMs(int milliseconds) override;

private:
    EventPump& pump_;
};

#include <functional>

// Runs the function on the main thread at its next turn of the event loop: how other threads'
// notifications reach the program's state.
void postToMainThread(std::function<void()> function);
