/*
 * Turns an engine's voice attributes into track-bar setups, builds and parses the "\Spd=n\",
 * "\Pit=n\" and "\Vol=n\" control tags, and implements VoiceSelection. The usual path is
 * listvoices, then voicelistClick, then selectvoice. listvoices fills the names and picks a
 * default row, voicelistClick records that row as voicerecord, and selectvoice makes the recorded
 * voice current and pushes its ranges into bars_. Every bar change goes through setRange or
 * setPosition to positionChanged, which sends a tag through applyTag and tells the view. Tags
 * reach the engine only once speech reports a voice as selected.
 */
#include "speech/voices.h"

#include <algorithm>
#include <cfenv>
#include <cmath>

#include "speech/speaking.h"

int tickfrequency(uint32_t minimum, uint32_t maximum) {
    // Worked examples: 0..25 gives 2.5, which rounds to 2, while 0..35 gives 3.5, which rounds to
    // 4.
    const double step = (static_cast<double>(maximum) - static_cast<double>(minimum)) / 10.0;
    const int mode = std::fegetround();
    // nearbyint follows the current rounding mode, so the mode is set to nearest-even for this one
    // call and the caller's mode is put back afterwards.
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(step);
    std::fesetround(mode);
    return static_cast<int>(rounded);
}

VoiceTrackBars trackbarsFor(const VoiceAttributes& a) {
    // Keeps the low 16 bits and drops the low 8, mapping 0..65535 onto 0..255. For example, 0xFFFF
    // becomes 255 and 0x8000 becomes 128. Volume gets no tick frequency.
    auto scale = [](uint32_t volume) { return static_cast<int>((volume & 0xFFFF) >> 8); };
    VoiceTrackBars bars;
    bars.speed = {static_cast<int>(a.speed.minimum), static_cast<int>(a.speed.maximum),
                  static_cast<int>(a.speed.current), tickfrequency(a.speed.minimum, a.speed.maximum)};
    bars.pitch = {static_cast<int>(a.pitch.minimum), static_cast<int>(a.pitch.maximum),
                  static_cast<int>(a.pitch.current), tickfrequency(a.pitch.minimum, a.pitch.maximum)};
    bars.volume = {scale(a.volume.minimum), scale(a.volume.maximum), scale(a.volume.current), std::nullopt};
    return bars;
}

std::string speedtag(int position) {
    return "\\Spd=" + std::to_string(position) + "\\";
}
std::string pitchtag(int position) {
    return "\\Pit=" + std::to_string(position) + "\\";
}
std::string volumetag(int position) {
    // The reverse of the 0..255 scaling, so position 255 is sent as "\Vol=65280\".
    return "\\Vol=" + std::to_string(position * 256) + "\\";
}

std::optional<VoiceTag> parsetag(const std::string& tag) {
    // The shortest accepted tag is 7 characters, as in "\Pit=5\". The number is the text between
    // index 5 and the closing backslash.
    if (tag.size() < 7 || tag.front() != '\\' || tag.back() != '\\' || tag[4] != '=') return std::nullopt;
    const std::string name = tag.substr(1, 3);
    const TrackBar attribute = name == "Spd"   ? TrackBar::speed
                               : name == "Pit" ? TrackBar::pitch
                                               : TrackBar::volume;
    // Any name other than Spd or Pit falls through to volume, so this check turns away every name
    // except Vol.
    if (attribute == TrackBar::volume && name != "Vol") return std::nullopt;
    try {
        // stol reads a leading number, so characters after the digits are ignored. Text with no
        // digits, or a value out of range, throws and yields no tag.
        return VoiceTag{attribute, std::stol(tag.substr(5, tag.size() - 6))};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

VoiceSelection::VoiceSelection(SpeechOutput& speech, SelectableVoiceEngine* engine)
    : speech_(&speech), engine_(engine) {}

void VoiceSelection::listvoices() {
    // The list is cleared and the view told first, so the view shows an empty list even when no
    // engine is set or the engine lists no voices.
    voicelist.clear();
    selected = -1;
    if (view_) view_->voicesChanged();
    if (!engine_) return;
    const std::vector<VoiceInfo> voices = engine_->voices();
    if (voices.empty()) return;
    for (const auto& voice : voices)
        voicelist.push_back(voice.name);
    // "Jakub" by name; else the first voice of the game's language, since a game that speaks Czech must
    // not start in another language; else the first voice.
    auto find = [&](auto matches) {
        for (size_t i = 0; i < voices.size(); ++i)
            if (matches(voices[i])) return static_cast<int>(i);
        return -1;
    };
    selected = find([](const VoiceInfo& v) { return v.name == "Jakub"; });
    if (selected < 0) selected = find([](const VoiceInfo& v) { return v.language == "cs"; });
    if (selected < 0) selected = 0;
    if (view_) view_->voicesChanged();
    // Records the chosen default as voicerecord without speaking it.
    voicelistClick(false);
}

void VoiceSelection::voicelistClick(bool dialogActive) {
    if (!engine_) return;
    // Speech is cut only while the dialog is active and a voice is already current, just before
    // the new name is spoken.
    if (dialogActive && speech_->voiceselected()) engine_->audioReset();
    if (selected >= 0 && selected < static_cast<int>(voicelist.size()))
        voicerecord = static_cast<size_t>(selected);
    // A screen reader beside the own voice says the name as the list's focus.
    if (dialogActive && selected >= 0 && selected < static_cast<int>(voicelist.size()) &&
        !speech_->screenReaderBeside())
        speech_->speak(voicelist[selected]);
}

void VoiceSelection::selectvoice() {
    // Does nothing until voicelistClick has recorded a voice.
    if (!engine_ || !voicerecord) return;
    engine_->select(*voicerecord);
    speech_->setVoiceselected(true);
    speech_->setEngineready(true);
    const VoiceAttributes read = engine_->attributes();
    // An attribute the engine does not support keeps the ranges it had.
    if (read.speed.supported) ranges.speed = read.speed;
    if (read.pitch.supported) ranges.pitch = read.pitch;
    if (read.volume.supported) ranges.volume = read.volume;
    const VoiceTrackBars wanted = trackbarsFor(ranges);
    for (auto [attribute, setup] :
         {std::pair{TrackBar::speed, wanted.speed}, std::pair{TrackBar::pitch, wanted.pitch},
          std::pair{TrackBar::volume, wanted.volume}}) {
        // The range is set before the position so that the new position is clamped into the new
        // range. setRange may itself clamp and send a tag. For example, a volume position of 200
        // meeting a maximum of 100 becomes 100 and sends "\Vol=25600\".
        setRange(attribute, setup.minimum, setup.maximum);
        bar(attribute).tickFrequency = setup.tickFrequency;
        setPosition(attribute, setup.position);
    }
    // The view receives the whole set only after all three positions have been settled.
    if (view_) view_->trackbarsChanged(bars_);
}

void VoiceSelection::selectRow(int row) {
    selected = row;
    if (view_) view_->voicesChanged();
}

std::string VoiceSelection::selectedName() const {
    return selected >= 0 && selected < static_cast<int>(voicelist.size()) ? voicelist[selected]
                                                                          : std::string();
}

TrackBarSetup& VoiceSelection::bar(TrackBar attribute) {
    return attribute == TrackBar::speed   ? bars_.speed
           : attribute == TrackBar::pitch ? bars_.pitch
                                          : bars_.volume;
}

const TrackBarSetup& VoiceSelection::bar(TrackBar attribute) const {
    // Reuses the mutable overload for the lookup only; nothing is modified.
    return const_cast<VoiceSelection*>(this)->bar(attribute);
}

void VoiceSelection::setRange(TrackBar attribute, int minimum, int maximum) {
    TrackBarSetup& b = bar(attribute);
    b.minimum = minimum;
    // A maximum below the minimum collapses the range to one point: minimum 10 and maximum 5 give
    // 10..10.
    b.maximum = std::max(minimum, maximum);
    const int clamped = std::clamp(b.position, b.minimum, b.maximum);
    // Only a position that actually moved is reported, which matches setPosition.
    if (clamped == b.position) return;
    b.position = clamped;
    positionChanged(attribute);
}

void VoiceSelection::setPosition(TrackBar attribute, int position) {
    TrackBarSetup& b = bar(attribute);
    position = std::clamp(position, b.minimum, b.maximum);
    if (position == b.position) return;
    b.position = position;
    positionChanged(attribute);
}

void VoiceSelection::positionChanged(TrackBar attribute) {
    const int position = bar(attribute).position;
    const std::string tag = attribute == TrackBar::speed   ? speedtag(position)
                            : attribute == TrackBar::pitch ? pitchtag(position)
                                                           : volumetag(position);
    applyTag(tag);
    if (view_) view_->positionChanged(attribute, position);
}

void VoiceSelection::applyTag(const std::string& tag) {
    // Before a voice is selected, a position change updates bars_ and the view but sends nothing
    // to the engine.
    if (!engine_ || !speech_->voiceselected()) return;
    engine_->audioReset();
    engine_->inject(tag);
}
