#pragma once
#include "runtime/hooks.h"

// The message-loop step of Qt's event loop.
class QtEventPump : public EventPump {
public:
    void processPending() override;
    void waitForEvents() override;
    void waitForEventsFor(int milliseconds) override;
};

#include <functional>

// Sleeps with the event loop running, so that the window answers meanwhile (a screen reader's questions,
// repaints) and the processor waits. The player's keys stay queued, in order, as in a plain sleep: a click
// played from inside a key's handling must not let the next key overtake it.
class EventLoopSleeper : public Sleeper {
public:
    // `heldInputWake` is called as each sleep ends. The window system holds back the input that came
    // during the sleep and hands it over only when something else of its own arrives; the call makes that
    // happen, so that a key (Alt+F4 above all) is handled at the loop's next turn. May be empty.
    explicit EventLoopSleeper(std::function<void()> heldInputWake = {})
        : heldInputWake_(std::move(heldInputWake)) {}
    void sleepMs(int milliseconds) override;

private:
    std::function<void()> heldInputWake_;
};

// Runs the function on the main thread at its next turn of the event loop: how other threads'
// notifications reach the program's state.
void postToMainThread(std::function<void()> function);
