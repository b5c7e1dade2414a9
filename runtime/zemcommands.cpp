#include "runtime/zemcommands.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

class SilentSpeaker : public Speaker {
public:
    void speak(const std::string&) override {}
};

class ThreadSleeper : public Sleeper {
public:
    void sleepMs(int milliseconds) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
};

class NoEvents : public EventPump {
public:
    void processPending() override {}
    void waitForEvents() override { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }
};

class NoTexts : public Texts {
public:
    std::string text(int) const override { return {}; }
};

class NoInput : public InputDialog {
public:
    std::optional<std::string> askLine() override { return std::nullopt; }
};

class StderrTerminator : public Terminator {
public:
    [[noreturn]] void endProcess(const std::string& message) override {
        std::fprintf(stderr, "%s\n", message.c_str());
        std::_Exit(1);
    }
};

} // namespace

struct Runtime::Defaults {
    SilentSpeaker speaker;
    ThreadSleeper sleeper;
    NoEvents pump;
    NoTexts texts;
    NoInput input;
    StderrTerminator terminator;
};

Runtime::Runtime(RuntimeHooks hooks)
    : hooks_(std::move(hooks)), defaults_(std::make_unique<Defaults>()),
      generator_(static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())) {
    if (!hooks_.speaker) hooks_.speaker = &defaults_->speaker;
    if (!hooks_.sleeper) hooks_.sleeper = &defaults_->sleeper;
    if (!hooks_.pump) hooks_.pump = &defaults_->pump;
    if (!hooks_.texts) hooks_.texts = &defaults_->texts;
    if (!hooks_.inputDialog) hooks_.inputDialog = &defaults_->input;
    if (!hooks_.terminator) hooks_.terminator = &defaults_->terminator;
}

Runtime::~Runtime() = default;

void Runtime::setInputDialog(InputDialog* dialog) {
    hooks_.inputDialog = dialog ? dialog : &defaults_->input;
}

void Runtime::setSpeaker(Speaker* speaker) {
    hooks_.speaker = speaker ? speaker : &defaults_->speaker;
}

std::string Runtime::text(int index) const {
    return hooks_.texts->text(index);
}

void Runtime::screenChanged() {
    if (hooks_.screenObserver) hooks_.screenObserver->screenChanged();
}

void Runtime::screenwrite(std::string_view text, uint8_t mode) {
    screen_.screenwrite(text, mode);
    screenChanged();
}

void Runtime::printstr(std::string_view text, uint8_t mode) {
    screenwrite(text, mode);
    if (text.empty()) return;

    auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    auto isPausing = [](char c) { return c == '.' || c == ',' || c == ';' || c == '?'; };

    std::string_view trimmed = text;
    while (!trimmed.empty() && isBlank(trimmed.front()))
        trimmed.remove_prefix(1);
    if (trimmed.empty() || !isPausing(trimmed.front())) {
        hooks_.speaker->speak(std::string(text));
        return;
    }
    // Leading punctuation is heard as pauses, not spoken: the notetaker's way of spacing out output.
    while (!trimmed.empty() && isPausing(trimmed.front())) {
        hooks_.sleeper->sleepMs(300);
        trimmed.remove_prefix(1);
    }
    if (!trimmed.empty()) hooks_.speaker->speak(std::string(trimmed));
}

std::string Runtime::inkey() {
    hooks_.pump->processPending();
    std::string key;
    key.swap(keybuffer_);
    return key;
}

double Runtime::rnd(double x) {
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    if (x > 0) {
        const double value = uniform(generator_);
        storedrandom_ = uniform(generator_);
        return value;
    }
    if (x == 0) return storedrandom_;
    generator_.seed(hooks_.seeds
                        ? hooks_.seeds->seed()
                        : static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    return 0;
}

std::filesystem::path Runtime::datafile(const std::string& name) const {
    if (hooks_.datafolders.empty()) return hooks_.workdir / name;
    std::error_code ec;
    for (const auto& folder : hooks_.datafolders)
        if (std::filesystem::symlink_status(folder / name, ec).type() !=
            std::filesystem::file_type::not_found)
            return folder / name;
    return hooks_.datafolders.front() / name;
}

std::string Runtime::chrstr(double code) {
    return std::string(1, static_cast<char>(lowbits(code, 256)));
}

void Runtime::resetruntime() {
    inputbuffer_.clear();
    storedoctave_ = 1;
    storedduration_ = 1;
    screen_.cursor().setcolumn(0);
}
