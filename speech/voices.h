#pragma once
// The selectable voices: the list, the voice taken from it, the engine made current, and the speed,
// pitch and volume ranges that the voice dialog's track bars show.
#include <optional>
#include <string>
#include <vector>

#include "speech/engines.h"

class SpeechOutput;

struct TrackBarSetup {
    int minimum = 0;
    int maximum = 0;
    int position = 0;
    std::optional<int> tickFrequency;
};

struct VoiceTrackBars {
    TrackBarSetup speed{0, 10, 0, std::nullopt};
    TrackBarSetup pitch{0, 10, 0, std::nullopt};
    TrackBarSetup volume{0, 10, 0, std::nullopt}; // 0..255 once a voice is selected
};

enum class TrackBar { speed, pitch, volume };

// Who shows the voices: the voice dialog's list and track bars.
class VoiceView {
public:
    virtual ~VoiceView() = default;
    // The list or the selected row changed.
    virtual void voicesChanged() = 0;
    // A voice was selected: the track bars take its ranges and become usable.
    virtual void trackbarsChanged(const VoiceTrackBars& bars) = 0;
    // A track bar's position changed, by the player or by the program; its tag has reached the engine.
    virtual void positionChanged(TrackBar attribute, int position) = 0;
    // Whether the dialog is the active window: only then are names and positions said.
    virtual bool dialogActive() const = 0;
};

// (maximum - minimum) / 10 to the nearest integer, halves to the even neighbour.
int tickfrequency(uint32_t minimum, uint32_t maximum);
VoiceTrackBars trackbarsFor(const VoiceAttributes& attributes);

std::string speedtag(int position);
std::string pitchtag(int position);
std::string volumetag(int position); // position on the 0..255 scale

// A control tag read back: "\Spd=n\", "\Pit=n\" or "\Vol=n\"; anything else is no tag.
struct VoiceTag {
    TrackBar attribute;
    long value;
};
std::optional<VoiceTag> parsetag(const std::string& tag);

class VoiceSelection {
public:
    VoiceSelection(SpeechOutput& speech, SelectableVoiceEngine* engine);
    void setEngine(SelectableVoiceEngine* engine) { engine_ = engine; }
    void setView(VoiceView* view) { view_ = view; }
    const VoiceView* view() const { return view_; }
    SpeechOutput& speech() { return *speech_; }

    bool available() const { return engine_ != nullptr; }
    // Fills the list in the engine's order and selects "Jakub", or else position 0.
    void listvoices();
    // Takes the selected voice as the one to make current; speaks its name when the dialog is active.
    void voicelistClick(bool dialogActive);
    // Makes the taken voice the engine and publishes its ranges.
    void selectvoice();
    // A track bar moved: the value reaches the engine as a control tag.
    void applyTag(const std::string& tag);
    // Moves a track bar, as the platform's track bar does: the position stays within the range, and only
    // a real change is reported (its tag reaches the engine, the view shows it).
    void setPosition(TrackBar attribute, int position);
    int position(TrackBar attribute) const { return bar(attribute).position; }
    const VoiceTrackBars& trackbars() const { return bars_; }
    // Selects a row of the list, as a click does, and shows it.
    void selectRow(int row);
    bool dialogActive() const { return view_ && view_->dialogActive(); }
    // The name of the selected voice, or empty.
    std::string selectedName() const;

    std::vector<std::string> voicelist; // Windows-1250
    int selected = -1;
    std::optional<size_t> voicerecord;
    VoiceAttributes ranges;

private:
    TrackBarSetup& bar(TrackBar attribute);
    const TrackBarSetup& bar(TrackBar attribute) const;
    void setRange(TrackBar attribute, int minimum, int maximum);
    void positionChanged(TrackBar attribute);

    SpeechOutput* speech_;
    SelectableVoiceEngine* engine_;
    VoiceView* view_ = nullptr;
    VoiceTrackBars bars_;
};
