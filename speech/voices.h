#pragma once
// The selectable voices: the list, the voice taken from it, the engine made current, and the speed,
// pitch and volume ranges that the voice dialog's track bars show.
#include <functional>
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
    TrackBarSetup speed;
    TrackBarSetup pitch;
    TrackBarSetup volume; // 0..255
};

// (maximum - minimum) / 10 to the nearest integer, halves to the even neighbour.
int tickfrequency(uint32_t minimum, uint32_t maximum);
VoiceTrackBars trackbarsFor(const VoiceAttributes& attributes);

std::string speedtag(int position);
std::string pitchtag(int position);
std::string volumetag(int position); // position on the 0..255 scale

class VoiceSelection {
public:
    VoiceSelection(SpeechOutput& speech, SelectableVoiceEngine* engine);

    bool available() const { return engine_ != nullptr; }
    // Fills the list in the engine's order and selects "Jakub", or else position 0.
    void listvoices();
    // Takes the selected voice as the one to make current; speaks its name when the dialog is active.
    void voicelistClick(bool dialogActive);
    // Makes the taken voice the engine and publishes its ranges.
    void selectvoice();
    // A track bar moved: the value reaches the engine as a control tag.
    void applyTag(const std::string& tag);

    std::vector<std::string> voicelist; // Windows-1250
    int selected = -1;
    std::optional<size_t> voicerecord;
    VoiceAttributes ranges;
    // Receives the track bars' ranges after every selectvoice.
    std::function<void(const VoiceTrackBars&)> publish;

private:
    SpeechOutput* speech_;
    SelectableVoiceEngine* engine_;
};
