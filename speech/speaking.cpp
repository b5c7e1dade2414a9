#include "speech/speaking.h"

#include "runtime/cp1250.h"
#include "runtime/zemcommands.h"

#include <chrono>

const std::string capitalpairs = cp1250::fromUtf8("áÁäÄčČďĎéÉěĚíÍĺĹľĽňŇóÓôÔöÖŕŔřŘšŠťŤúÚůŮüÜýÝžŽ§");

bool iswordseparator(char c) {
    return c == '\r' || c == ' ' || c == ',';
}

bool iscapital(uint8_t code, uint8_t row) {
    if (code < 128) return code >= 'A' && code <= 'Z';
    // Only the Windows-1250 row is held.
    if (row != 2) return false;
    const size_t position = capitalpairs.find(static_cast<char>(code));
    return position != std::string::npos && (position + 1) % 2 == 0;
}

std::string echolookup(const EchoTable& table, uint8_t code) {
    for (const auto& slot : table)
        if (slot.code == code) return slot.text;
    return {};
}

SpeechOutput::SpeechOutput(Runtime& runtime, SelectableVoiceEngine* selectable, SystemVoiceEngine* system)
    : runtime_(runtime) {
    setEngines(selectable, system);
}

SpeechOutput::~SpeechOutput() {
    setEngines(nullptr, nullptr);
}

void SpeechOutput::setEngines(SelectableVoiceEngine* selectable, SystemVoiceEngine* system) {
    if (selectable_) selectable_->setSink(nullptr);
    if (system_) system_->setEvents(nullptr);
    selectable_ = selectable;
    system_ = system;
    systemLanguage_.clear();
    if (selectable_) selectable_->setSink([this](bool started) { sapi4speaking_ = started; });
    if (system_) system_->setEvents([this](bool started) { systemEvent(started); });
}

bool SpeechOutput::selectableCanSpeak(const std::string& text, bool whenReady) const {
    return (whenReady ? engineready_ : voiceallowed_) && !text.empty() && selectable_ && voiceselected_;
}

void SpeechOutput::waitWhile(const bool& flag) {
    // Waits for the engine's notification without burning a core; keys and timers run meanwhile.
    if (!runtime_.pump().canWait()) return;
    do {
        runtime_.pump().processPending();
        if (flag) runtime_.pump().waitForEvents();
    } while (flag);
}

void SpeechOutput::waitForSystemVoice(size_t length) {
    // The slowest voice says about seven characters a second; past that and a margin, no end will come.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500 + 150 * length);
    if (!runtime_.pump().canWait()) return;
    runtime_.pump().processPending();
    while (sapi5speaking_) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            systemSilenced_ += systemPending_;
            systemPending_ = 0;
            sapi5speaking_ = false;
            systemVoiceFailed();
            return;
        }
        runtime_.pump().waitForEventsFor(static_cast<int>(left.count()));
    }
}

void SpeechOutput::sendToSystem(const std::string& text, bool markup, const std::string& language) {
    // The service keeps a client's language until told another, so it is told only on a change.
    if (language != systemLanguage_) {
        system_->setLanguage(language);
        systemLanguage_ = language;
    }
    ++systemPending_;
    sapi5speaking_ = true;
    system_->speak(text, markup);
}

void SpeechOutput::systemEvent(bool started) {
    // Every message ends in exactly one end; the ends of messages that a key already silenced are
    // swallowed, so that a late one cannot end the wait for the next text.
    if (started) return;
    if (systemSilenced_ > 0)
        --systemSilenced_;
    else if (systemPending_ > 0)
        --systemPending_;
    sapi5speaking_ = systemPending_ > 0;
}

bool SpeechOutput::systemVoiceUsable() {
    if (!system_) return false;
    if (!system_->failed()) return true;
    systemVoiceFailed();
    return false;
}

void SpeechOutput::systemVoiceFailed() {
    // Every time, not only the first: the player may choose the failed voice again.
    if (program_) program_->systemVoiceFailed();
}

bool SpeechOutput::presented(const std::string& text) {
    if (screenReader_ && !text.empty()) screenReader_->present(text);
    return screenreader_;
}

void SpeechOutput::say(const std::string& text, const Delivery& delivery) {
    if (presented(text)) return;
    if (usesapi5_ && (delivery.emptyToSystem || !text.empty()) && systemVoiceUsable()) {
        sendToSystem(text, delivery.markup, delivery.language);
        if (delivery.wait == Wait::untilSaid) waitForSystemVoice(text.size());
        return;
    }
    // A system voice that has just failed has handed over to the selectable voice, which speaks the text:
    // usesapi5 is read again.
    if (!usesapi5_ && selectableCanSpeak(text, delivery.selectableWhenReady)) {
        // Raised before the text is handed over, so that the wait cannot miss a quick start.
        sapi4speaking_ = true;
        selectable_->setLanguage(delivery.language);
        selectable_->textData(text);
        if (delivery.wait != Wait::none) waitWhile(sapi4speaking_);
    }
}

void SpeechOutput::speak(const std::string& text) {
    say(text, {.language = gameLanguage_, .wait = Wait::untilSaid});
}

void SpeechOutput::speaknowait(const std::string& text) {
    say(text, {.language = gameLanguage_, .emptyToSystem = true});
}

void SpeechOutput::speakchar(const std::string& character) {
    if (!engineready_) return;
    std::string text = character == std::string(1, '\0') ? std::string() : character;
    if (text.empty()) return;
    const auto first = static_cast<uint8_t>(text[0]);
    if (text.size() == 1 && iscapital(first)) runtime_.playnotes({2000}, 20, 1);
    text = echotable_ ? echolookup(*echotable_, first) : std::string();
    if (text.empty()) return;
    say(text, {.language = echoLanguage_,
               .markup = true,
               .wait = Wait::forSelectableVoice,
               .selectableWhenReady = true});
}

void SpeechOutput::speakinterface(const std::string& text) {
    say(text, {.language = interfaceLanguage_});
}

void SpeechOutput::stopspeech() {
    if (usesapi5_) {
        if (system_) system_->purge();
        // A key ends the wait at once, whether or not the service ever reports the ends.
        systemSilenced_ += systemPending_;
        systemPending_ = 0;
        sapi5speaking_ = false;
    } else if (engineready_ && sapi4speaking_ && selectable_) {
        selectable_->audioReset();
    }
}
