#include "speech/speaking.h"

#include <algorithm>
#include <optional>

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
    if (system_) {
        system_->setEvents(nullptr);
        system_->setAnswered(nullptr);
    }
    selectable_ = selectable;
    // Another service answers none of the messages sent to the one before.
    if (system != system_) {
        systemSent_ = systemAnswered_ = 0;
        forgetSystemMessages(Ends::neverComing);
    }
    system_ = system;
    systemLanguage_.clear();
    if (selectable_) selectable_->setSink([this](bool started) { sapi4speaking_ = started; });
    if (system_) {
        system_->setEvents([this](bool started) { systemEvent(started); });
        system_->setAnswered([this] {
            ++systemAnswered_;
            systemAnsweredAt_ = now();
        });
    }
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

namespace {

// The slowest voice says about seven characters a second; past that and a margin, no end will come.
// How long a text queued behind other programs' speech is waited for before the game goes on.
constexpr std::chrono::seconds queuedLimit{30};

std::chrono::milliseconds sayingTime(size_t length) {
    constexpr int margin = 1500, perCharacter = 150;
    return std::chrono::milliseconds(margin + perCharacter * static_cast<long>(length));
}

} // namespace

void SpeechOutput::waitForSystemVoice(size_t length) {
    if (!runtime_.pump().canWait()) return;
    runtime_.pump().processPending();
    while (sapi5speaking_) {
        // Unanswered, the text counts from its sending (a wedged service never answers); answered and
        // speaking, from the start of what speaks; answered and waiting behind another program's speech,
        // it waits its turn, up to a limit past which the game goes on (a key ends the wait too).
        std::optional<std::chrono::steady_clock::time_point> deadline;
        if (systemAnswered_ < systemSent_)
            deadline = systemSentAt_ + sayingTime(length);
        else if (systemSpeaking_)
            deadline = systemBegunAt_ + sayingTime(std::max(length, systemSpeakingLength_));
        bool failure = true;
        if (!deadline) {
            // Queued that long, the game goes on without waiting for its end; the text still comes in its
            // turn, and the voice stays.
            deadline = std::max(systemSentAt_, systemAnsweredAt_) + queuedLimit;
            failure = false;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - now());
        if (left.count() <= 0) {
            forgetSystemMessages(failure ? Ends::neverComing : Ends::toCome);
            if (failure) systemVoiceFailed();
            return;
        }
        runtime_.pump().waitForEventsFor(static_cast<int>(left.count()));
    }
}

void SpeechOutput::forgetSystemMessages(Ends ends) {
    // Ends still to come are swallowed when they come, so that a late one cannot end the wait for the next
    // text; the ends of a service judged dead never come, and swallowing the next one would hang that wait.
    systemSilenced_ = ends == Ends::toCome ? systemSilenced_ + systemPending_ : 0;
    systemPending_ = 0;
    sapi5speaking_ = false;
    systemLengths_.clear();
    systemSpeaking_ = false;
}

void SpeechOutput::sendToSystem(const std::string& text, bool markup, const std::string& language) {
    // The service keeps a client's language until told another, so it is told only on a change.
    if (language != systemLanguage_) {
        system_->setLanguage(language);
        systemLanguage_ = language;
    }
    ++systemPending_;
    ++systemSent_;
    systemLengths_.push_back(text.size());
    systemSentAt_ = now();
    sapi5speaking_ = true;
    system_->speak(text, markup);
}

void SpeechOutput::systemEvent(bool started) {
    if (started) {
        systemSpeaking_ = true;
        systemBegunAt_ = now();
        systemSpeakingLength_ = systemLengths_.empty() ? 0 : systemLengths_.front();
        return;
    }
    systemSpeaking_ = false;
    // Every message ends in exactly one end; the ends of messages that a key already silenced are
    // swallowed, so that a late one cannot end the wait for the next text.
    if (systemSilenced_ > 0) {
        --systemSilenced_;
    } else if (systemPending_ > 0) {
        --systemPending_;
        if (!systemLengths_.empty()) systemLengths_.pop_front();
    }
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
        forgetSystemMessages(Ends::toCome);
    } else if (engineready_ && sapi4speaking_ && selectable_) {
        selectable_->audioReset();
    }
}
