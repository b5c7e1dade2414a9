#include "speech/espeakengine.h"

#include <algorithm>
#include <espeak-ng/speak_lib.h>
#include <mutex>
#include <pthread.h>

#include "runtime/cp1250.h"
#include "runtime/errors.h"
#include "speech/voices.h"

namespace {

// The engine that eSpeak NG's synthesis thread hands its audio to. The synthesis callback holds the lock
// for as long as it uses the engine, so the engine cannot go while a callback runs. Nothing calls into
// eSpeak NG while holding it (nor the engine's own lock): espeak_Cancel and espeak_Synchronize wait for
// the callback, which would wait for the lock.
std::mutex instanceMutex;
EspeakEngine* instance = nullptr; // guarded by instanceMutex

// eSpeak NG keeps global state and can be initialised only once in a process. Its audio comes in pieces
// of 50 ms: more than an output that starts afresh mixes in its first go (some 23 ms), which must not
// run out before the second piece is queued; eSpeak NG makes a piece in about a millisecond.
int initialiseOnce() {
    static const int rate =
        espeak_Initialize(AUDIO_OUTPUT_RETRIEVAL, 50, nullptr, espeakINITIALIZE_DONT_EXIT);
    return rate;
}

} // namespace

EspeakEngine::EspeakEngine(Poster post, OpenAlDevice* output)
    : post_(std::move(post)), sampleRate_(initialiseOnce()) {
    if (sampleRate_ <= 0) throw RuntimeError("The speech engine eSpeak NG cannot be started.");
    {
        std::lock_guard lock(instanceMutex);
        if (instance) throw RuntimeError("The speech engine is already in use.");
        instance = this;
    }
    espeak_SetSynthCallback([](short* samples, int count, espeak_EVENT* events) {
        return espeakSynthCallback(samples, count, events);
    });
    setOutput(output);
    monitor_ = std::thread(&EspeakEngine::monitor, this);
}

const std::vector<EspeakEngine::Voice>& EspeakEngine::voiceList() {
    // Listed when first needed, not at start-up: eSpeak NG reads every voice file of its data to list them.
    if (listed_) return voices_;
    listed_ = true;
    for (const espeak_VOICE** v = espeak_ListVoices(nullptr); v && *v; ++v) {
        const std::string identifier = (*v)->identifier ? (*v)->identifier : "";
        // Voices that need MBROLA cannot speak here.
        if (identifier.rfind("mb/", 0) == 0 || !(*v)->name) continue;
        const char* languages = (*v)->languages;
        // The list of languages starts with a priority byte, then the name.
        const std::string language = languages && languages[0] ? languages + 1 : "";
        voices_.push_back({{cp1250::fromUtf8((*v)->name), language}, identifier});
    }
    return voices_;
}

EspeakEngine::~EspeakEngine() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    monitor_.join();
    {
        // From here every callback aborts its synthesis at once, so the cancel below is quick.
        std::lock_guard lock(instanceMutex);
        instance = nullptr;
    }
    generation_ += 1;
    espeak_Cancel();
    espeak_Synchronize();
    setOutput(nullptr);
}

void EspeakEngine::setOutput(OpenAlDevice* device) {
    std::lock_guard lock(mutex_);
    stream_.reset();
    if (device) stream_ = std::make_unique<OpenAlStream>(*device, sampleRate_);
}

std::vector<VoiceInfo> EspeakEngine::voices() {
    std::vector<VoiceInfo> result;
    for (const auto& voice : voiceList())
        result.push_back(voice.info);
    return result;
}

void EspeakEngine::applyParameters() {
    // A voice loaded brings its own defaults; the player's rate, pitch and volume stay.
    espeak_SetParameter(espeakRATE, rate_, 0);
    espeak_SetParameter(espeakPITCH, pitch_, 0);
    espeak_SetParameter(espeakVOLUME, volume_, 0);
}

void EspeakEngine::select(size_t position) {
    if (position >= voiceList().size()) return;
    audioReset();
    espeak_SetVoiceByName(voices_[position].identifier.c_str());
    selected_ = position;
    applyParameters();
}

void EspeakEngine::setLanguage(const std::string& language) {
    // Only remembered: the text itself carries another language to eSpeak NG's own thread (as markup), so
    // that a voice is never changed under a synthesis that is running.
    language_ = language;
}

bool EspeakEngine::speaksOtherLanguage() const {
    if (language_.empty() || selected_ >= voices_.size()) return false;
    const std::string& own = voices_[selected_].info.language;
    // "cs" is the chosen voice's own language whether it is written "cs" or "cs-cz".
    return own != language_ && own.rfind(language_ + "-", 0) != 0;
}

namespace {

std::string escapedForMarkup(const std::string& utf8) {
    std::string escaped;
    for (char c : utf8) {
        if (c == '&')
            escaped += "&amp;";
        else if (c == '<')
            escaped += "&lt;";
        else if (c == '>')
            escaped += "&gt;";
        else
            escaped += c;
    }
    return escaped;
}

} // namespace

VoiceAttributes EspeakEngine::attributes() {
    VoiceAttributes a;
    a.speed = {true, espeakRATE_MINIMUM, espeakRATE_MAXIMUM, static_cast<uint32_t>(rate_)};
    a.pitch = {true, 0, 100, static_cast<uint32_t>(pitch_)};
    // eSpeak NG's normal volume 100 is full volume; louder only distorts.
    a.volume = {true, 0, 0xFFFF, static_cast<uint32_t>(volume_ * 0xFFFF / 100)};
    return a;
}

void EspeakEngine::textData(const std::string& text) {
    if (text.empty()) return;
    std::string utf8 = cp1250::toUtf8(text);
    unsigned int flags = espeakCHARS_UTF8;
    if (speaksOtherLanguage()) {
        // eSpeak NG takes a voice of that language for this text alone, keeping the player's rate and pitch.
        utf8 = "<speak xml:lang=\"" + language_ + "\">" + escapedForMarkup(utf8) + "</speak>";
        flags |= espeakSSML;
    }
    {
        std::lock_guard lock(mutex_);
        ++pendingTexts_;
        busy_ = true;
    }
    const uint64_t generation = generation_;
    unsigned int identifier = 0;
    const espeak_ERROR result =
        espeak_Synth(utf8.c_str(), utf8.size() + 1, 0, POS_CHARACTER, 0, flags, &identifier,
                     reinterpret_cast<void*>(static_cast<uintptr_t>(generation)));
    if (result != EE_OK) {
        std::lock_guard lock(mutex_);
        --pendingTexts_;
    }
    wake_.notify_all();
}

void EspeakEngine::audioReset() {
    // Synthesis of older texts is aborted from its own callback; the queued audio goes at once.
    generation_ += 1;
    bool wasBusy;
    {
        std::lock_guard lock(mutex_);
        if (stream_) stream_->stop();
        pendingTexts_ = 0;
        wasBusy = busy_;
        busy_ = false;
        started_ = false;
    }
    if (wasBusy) post_(notify.later(false));
}

void EspeakEngine::inject(const std::string& tag) {
    // Values are kept within eSpeak NG's ranges; the volume comes on a 16-bit scale.
    const auto parsed = parsetag(tag);
    if (!parsed) return;
    const long value = parsed->value;
    if (parsed->attribute == TrackBar::speed) {
        rate_ = static_cast<int>(std::clamp<long>(value, espeakRATE_MINIMUM, espeakRATE_MAXIMUM));
        espeak_SetParameter(espeakRATE, rate_, 0);
    } else if (parsed->attribute == TrackBar::pitch) {
        pitch_ = static_cast<int>(std::clamp<long>(value, 0, 100));
        espeak_SetParameter(espeakPITCH, pitch_, 0);
    } else {
        volume_ = static_cast<int>(std::clamp<long>(value, 0, 0xFFFF) * 100 / 0xFFFF);
        espeak_SetParameter(espeakVOLUME, volume_, 0);
    }
}

int espeakSynthCallback(short* samples, int count, void* eventList) {
    auto* events = static_cast<espeak_EVENT*>(eventList);
    if (!events) return 1;
    std::lock_guard instanceLock(instanceMutex);
    EspeakEngine* self = instance;
    if (!self) return 1;
    const auto generation = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(events->user_data));
    if (generation != self->generation_) return 1; // this text was reset: abort at once
    bool ended = false;
    for (espeak_EVENT* e = events; e->type != espeakEVENT_LIST_TERMINATED; ++e)
        if (e->type == espeakEVENT_MSG_TERMINATED) ended = true;
    bool wake;
    {
        std::lock_guard lock(self->mutex_);
        // A reset may have come since the check above: its text's audio must not follow it out.
        if (generation != self->generation_) return 1;
        if (samples && count > 0 && self->stream_) self->stream_->queue(samples, count);
        if (ended && generation == self->generation_ && self->pendingTexts_ > 0) --self->pendingTexts_;
        // The monitor needs to hear of the first sound and of the end; more audio only moves its deadline.
        wake = ended || !self->started_;
    }
    if (wake) self->wake_.notify_all();
    return 0;
}

void EspeakEngine::monitor() {
    pthread_setname_np(pthread_self(), "speech-monitor");
    std::unique_lock lock(mutex_);
    while (!quit_) {
        if (!busy_) {
            wake_.wait(lock);
            continue;
        }
        const auto left = stream_ ? stream_->service() : std::chrono::microseconds(0);
        if (left.count() > 0 && !started_) {
            started_ = true;
            post_(notify.later(true));
        }
        if (left.count() == 0 && pendingTexts_ == 0) {
            busy_ = false;
            started_ = false;
            post_(notify.later(false));
            continue;
        }
        // Sleeps until the queued audio should have played out; the first sound or the end of a synthesis
        // wakes it sooner. Waking only then, not every few milliseconds, keeps a long text cheap.
        using namespace std::chrono_literals;
        const std::chrono::microseconds sleep =
            left.count() == 0 ? 500ms : std::clamp(left, 2000us, 500000us);
        wake_.wait_for(lock, sleep);
    }
}
