#include "speech/speaking.h"

#include "runtime/cp1250.h"
#include "runtime/zemcommands.h"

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
    if (selectable_) selectable_->setSink([this](bool started) { sapi4speaking = started; });
    if (system_) system_->setEvents([this](bool started) { sapi5speaking = started; });
}

bool SpeechOutput::selectableCanSpeak(const std::string& text) const {
    return voiceallowed && !text.empty() && selectable_ && voiceselected;
}

void SpeechOutput::waitWhile(const bool& flag) {
    // Waits for the engine's notification without burning a core; keys and timers run meanwhile.
    do {
        runtime_.pump().processPending();
        if (flag) runtime_.pump().waitForEvents();
    } while (flag);
}

void SpeechOutput::speak(const std::string& text) {
    if (usesapi5) {
        if (text.empty() || !system_) return;
        sapi5speaking = true;
        system_->speak(text, false);
        waitWhile(sapi5speaking);
    } else if (selectableCanSpeak(text)) {
        // Raised before the text is handed over, so that the wait cannot miss a quick start.
        sapi4speaking = true;
        selectable_->textData(text);
        waitWhile(sapi4speaking);
    }
}

void SpeechOutput::speaknowait(const std::string& text) {
    if (usesapi5) {
        if (system_) system_->speak(text, false);
    } else if (selectableCanSpeak(text)) {
        sapi4speaking = true;
        selectable_->textData(text);
    }
}

void SpeechOutput::speakchar(const std::string& character) {
    if (!engineready) return;
    std::string text = character == std::string(1, '\0') ? std::string() : character;
    if (text.empty()) return;
    const auto first = static_cast<uint8_t>(text[0]);
    if (text.size() == 1 && iscapital(first)) runtime_.playnotes({2000}, 20, 1);
    text = echotable ? echolookup(*echotable, first) : std::string();
    if (text.empty()) return;
    if (usesapi5) {
        if (system_) system_->speak(text, true);
    } else if (selectable_ && voiceselected) {
        sapi4speaking = true;
        selectable_->textData(text);
        waitWhile(sapi4speaking);
    }
}

void SpeechOutput::stopspeech() {
    if (usesapi5) {
        if (system_) system_->purge();
    } else if (engineready && sapi4speaking && selectable_) {
        selectable_->audioReset();
    }
}
