#pragma once
// The edges of the runtime: what it needs from the layers above it and from the machine. The shell
// connects the real ones at start-up; tests pass recording fakes.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// How notifications from other threads (speech engines, the braille display) reach the main thread: the
// call given is run there later, and the posting thread never waits for it.
using Poster = std::function<void(std::function<void()>)>;

// Speaks a Windows-1250 text and returns when it has been spoken, keeping events flowing meanwhile.
class Speaker {
public:
    virtual ~Speaker() = default;
    virtual void speak(const std::string& text) = 0;
    // Silences speech at once.
    virtual void stopspeech() {}
};

class Sleeper {
public:
    virtual ~Sleeper() = default;
    virtual void sleepMs(int milliseconds) = 0;
};

// The message-loop step of the windowing system.
class EventPump {
public:
    virtual ~EventPump() = default;
    // Handles the events that are waiting, once, without waiting for new ones.
    virtual void processPending() = 0;
    // Blocks until at least one event has been handled; a wait that does not burn a core.
    virtual void waitForEvents() = 0;
    // The same, but returns after the given time at the latest.
    virtual void waitForEventsFor(int /*milliseconds*/) { waitForEvents(); }
    // False where a wait cannot begin now (a browser's key handler cannot hold one): what would wait for
    // speech to end goes on at once instead.
    virtual bool canWait() const { return true; }
};

class ScreenObserver {
public:
    virtual ~ScreenObserver() = default;
    virtual void screenChanged() = 0;
};

// The localized shell texts in the current language, by index.
class Texts {
public:
    virtual ~Texts() = default;
    virtual std::string text(int index) const = 0;
};

// The modal input dialog: the confirmed line (Windows-1250), or nothing when it was closed otherwise.
class InputDialog {
public:
    virtual ~InputDialog() = default;
    virtual std::optional<std::string> askLine() = 0;
};

// Where the generator's seed comes from when the program reseeds it.
class SeedSource {
public:
    virtual ~SeedSource() = default;
    virtual uint64_t seed() = 0;
};

// Shows a message and ends the process at once, without saving anything.
class Terminator {
public:
    virtual ~Terminator() = default;
    [[noreturn]] virtual void endProcess(const std::string& message) = 0;
};
