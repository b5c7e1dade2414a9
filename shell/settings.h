#pragma once
// The program's settings: where the file lies and the keys it holds.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "game/patience.h"
#include "runtime/settingsfile.h"

// The settings file of the running program: its own path with the extension ".ini".
std::filesystem::path settingsPathFor(const std::filesystem::path& executable);

int loadlanguage(const SettingsFile& settings);
void savelanguage(SettingsFile& settings, int languagebase);

// The general switches, as they stand in memory.
struct GeneralSettings {
    bool voiceallowed = false;
    bool zemlonsounds = true;
    int32_t sndvolume = 0;
    bool braillekeys = false;
    bool sapi5 = false;
    // The own voice silent, its texts handed to the player's screen reader; stored by its menu item alone.
    bool screenreader = false;
    // A braille display, when BRLTTY has one, shows the game; stored by its menu item alone.
    bool brailledisplay = true;
    // The game's bare numbers carry a word ("pile 40"); stored by its menu item alone.
    bool verbose = false;
    // How long the game waits for a move; stored by its menu items alone.
    Patience patience = Patience::standard;
};

// Where the choice of the system voice is stored, in the spelling its files have always had: the file is
// case-insensitive, but a key new to the file is written as spelt here.
inline constexpr char systemVoiceSection[] = "Voice";
inline constexpr char systemVoiceKey[] = "SAPI5";

class Runtime;
// The Start command's run, on the desktop and in the page: the data file opened, the runtime reset, the
// program run, "ready" printed, the data file closed.
void runWithReady(Runtime& runtime, const std::function<void()>& program);

// The sounds' volume (hundredths of a decibel, -10000 to 0) as the sound dialog's slider shows it, 0 to 100,
// and back.
int volumePosition(int32_t sndvolume);
int32_t volumeAtPosition(int position);

// Reads the switches; on the first run (no file) only records whether a selectable voice exists, which
// creates the file with that single key. screenReaderFirst: the mode of a player who never chose one (the
// page starts in the screen reader's hands, the desktop program with its own voice).
void loadsettings(SettingsFile& settings, GeneralSettings& values, bool selectableVoiceExists,
                  bool screenReaderFirst = false);
void savesettings(SettingsFile& settings, const GeneralSettings& values);
// The choice of the system voice, stored by its menu item alone.
void savesystemvoice(SettingsFile& settings, bool on);
void savescreenreader(SettingsFile& settings, bool on);
void savebrailledisplay(SettingsFile& settings, bool on);
void saveverbose(SettingsFile& settings, bool on);
void savepatience(SettingsFile& settings, Patience patience);
// The stored word of a patience ("standard", "twice", "unlimited"); an unknown word is the standard.
Patience patienceOf(const std::string& word);
std::string patienceWord(Patience patience);

// The interface language of a first start, from the locale's name as the environment gives it
// ("cs_CZ.UTF-8") or a browser's language tag ("cs-CZ"): Czech for cs, Slovak for sk, English for any
// other (C and POSIX too).
int languageOfLocale(const std::string& locale);
// The locale that names the messages' language: LC_ALL, LC_MESSAGES or LANG, the first one set.
std::string messagesLocale(const char* lcAll, const char* lcMessages, const char* lang);
