#pragma once
#include "runtime/hooks.h"

// The message-loop step of Qt's event loop.
class QtEventPump : public EventPump {
public:
    void processPending() override;
    void waitForEvents() override;
};
