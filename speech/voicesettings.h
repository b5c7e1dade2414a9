#pragma once
// The stored voice: [Voice] person, pitch, speed and volume in the settings file.
class Runtime;
class SettingsFile;
class VoiceSelection;

// Selects the stored voice and moves the track bars to the stored positions, each change reaching the
// engine. Nothing happens while the voice is not allowed or no voice is stored. A stored voice that is not
// installed ends the program with its message (text 43 and the name).
void loadvoicesettings(const SettingsFile& settings, VoiceSelection& voices, Runtime& runtime);
// Stores the selected voice and the three positions; with no voice selected nothing is written, as
// nothing could be read back. Fails with a RuntimeError when the file cannot be written.
void savevoicesettings(SettingsFile& settings, const VoiceSelection& voices);
