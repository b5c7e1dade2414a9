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

// Runs the function on the main thread at its next turn of the event loop: how other threads'
// notifications reach the program's state.
void postToMainThread(std::function<void()> function);
