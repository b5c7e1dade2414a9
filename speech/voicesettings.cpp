#include "speech/voicesettings.h"

#include "runtime/cp1250.h"
#include "runtime/settingsfile.h"
#include "runtime/textids.h"
#include "runtime/zemcommands.h"
#include "speech/speaking.h"
#include "speech/voices.h"

namespace {

// Voice names compare without regard to letter case, accented letters included.
bool sameVoice(const std::string& a, const std::string& b) {
    return cp1250::sameIgnoringCase(a, b);
}

} // namespace

void loadvoicesettings(const SettingsFile& settings, VoiceSelection& voices, Runtime& runtime) {
    if (!voices.speech().voiceallowed()) return;
    // Read in one go; applying them below may wait for speech, and nothing is held open meanwhile.
    std::string person;
    long pitch = 0, speed = 0, volume = 255;
    {
        SettingsFile::Operation operation(settings);
        person = settings.readString("Voice", "person");
        pitch = settings.readInteger("Voice", "pitch", 0);
        speed = settings.readInteger("Voice", "speed", 0);
        volume = settings.readInteger("Voice", "volume", 255);
    }
    if (person.empty()) return;
    if (voices.voicelist.empty()) voices.listvoices();
    int found = -1;
    for (size_t i = 0; i < voices.voicelist.size() && found < 0; ++i)
        if (sameVoice(voices.voicelist[i], person)) found = static_cast<int>(i);
    if (found < 0) runtime.endProcess(runtime.text(txt::voicenotfound) + " " + person);
    voices.selectRow(found);
    voices.voicelistClick(voices.dialogActive());
    voices.selectvoice();
    // Values outside a track bar's range move to its nearer end; every change reaches the engine.
    voices.setPosition(TrackBar::pitch, static_cast<int>(pitch));
    voices.setPosition(TrackBar::speed, static_cast<int>(speed));
    voices.setPosition(TrackBar::volume, static_cast<int>(volume));
}

void savevoicesettings(SettingsFile& settings, const VoiceSelection& voices) {
    const std::string name = voices.selectedName();
    if (name.empty()) return;
    SettingsFile::Operation operation(settings);
    settings.writeString("Voice", "person", name);
    settings.writeInteger("Voice", "pitch", voices.position(TrackBar::pitch));
    settings.writeInteger("Voice", "speed", voices.position(TrackBar::speed));
    settings.writeInteger("Voice", "volume", voices.position(TrackBar::volume));
    operation.finish();
}
