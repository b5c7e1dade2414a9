#include "shell/settings.h"

#include <algorithm>
#include <utility>

#include "runtime/languages.h"
#include "runtime/textids.h"
#include "runtime/zemcommands.h"

std::filesystem::path settingsPathFor(const std::filesystem::path& executable) {
    auto path = executable;
    path.replace_extension(".ini");
    return path;
}

int loadlanguage(const SettingsFile& settings) {
    return static_cast<int>(settings.readInteger("environment", "language", language::czechbase));
}

void savelanguage(SettingsFile& settings, int languagebase) {
    settings.writeInteger("environment", "language", languagebase);
}

void loadsettings(SettingsFile& settings, GeneralSettings& values, bool selectableVoiceExists,
                  bool screenReaderFirst) {
    SettingsFile::Operation operation(settings);
    values.screenreader = screenReaderFirst;
    if (!settings.exists()) {
        values.voiceallowed = selectableVoiceExists;
        settings.writeBool("voice", "voiceallowed", values.voiceallowed);
        operation.finish();
        return;
    }
    values.voiceallowed = settings.readBool("voice", "voiceallowed", true);
    values.zemlonsounds = settings.readBool("sounds", "zemlonsounds", true);
    values.sndvolume = static_cast<int32_t>(settings.readInteger("sounds", "sndvolume", 0));
    values.braillekeys = settings.readBool("keyboard", "braillekeys", false);
    values.sapi5 = settings.readBool(systemVoiceSection, systemVoiceKey, false);
    values.screenreader = settings.readBool("access", "screenreader", screenReaderFirst);
    values.brailledisplay = settings.readBool("access", "brailledisplay", true);
    values.verbose = settings.readBool("game", "verbose", false);
    values.patience = patienceOf(settings.readString("game", "patience"));
}

namespace {

constexpr std::pair<Patience, const char*> patienceWords[] = {
    {Patience::standard, "standard"}, {Patience::twice, "twice"}, {Patience::unlimited, "unlimited"}};

} // namespace

Patience patienceOf(const std::string& word) {
    for (const auto& [patience, name] : patienceWords)
        if (word == name) return patience;
    return Patience::standard;
}

std::string patienceWord(Patience patience) {
    for (const auto& [each, name] : patienceWords)
        if (each == patience) return name;
    return patienceWords[0].second;
}

void savepatience(SettingsFile& settings, Patience patience) {
    settings.writeString("game", "patience", patienceWord(patience));
}

std::string messagesLocale(const char* lcAll, const char* lcMessages, const char* lang) {
    for (const char* each : {lcAll, lcMessages, lang})
        if (each && *each) return each;
    return {};
}

int languageOfLocale(const std::string& locale) {
    // A POSIX locale ("cs_CZ.UTF-8") or a browser's language tag ("sk-SK").
    const std::string code = locale.substr(0, locale.find_first_of("_.@-"));
    if (code == "cs") return language::czechbase;
    if (code == "sk") return language::slovakbase;
    return language::englishbase;
}

void savebrailledisplay(SettingsFile& settings, bool on) {
    settings.writeBool("access", "brailledisplay", on);
}

void saveverbose(SettingsFile& settings, bool on) {
    settings.writeBool("game", "verbose", on);
}

void savesystemvoice(SettingsFile& settings, bool on) {
    settings.writeBool(systemVoiceSection, systemVoiceKey, on);
}

void savescreenreader(SettingsFile& settings, bool on) {
    settings.writeBool("access", "screenreader", on);
}

void savesettings(SettingsFile& settings, const GeneralSettings& values) {
    SettingsFile::Operation operation(settings);
    settings.writeBool("voice", "voiceallowed", values.voiceallowed);
    settings.writeBool("sounds", "zemlonsounds", values.zemlonsounds);
    settings.writeInteger("sounds", "sndvolume", values.sndvolume);
    settings.writeBool("keyboard", "braillekeys", values.braillekeys);
    operation.finish();
}

int volumePosition(int32_t sndvolume) {
    return static_cast<int>(
        std::clamp((static_cast<int64_t>(sndvolume) + 10000) / 100, int64_t{0}, int64_t{100}));
}

int32_t volumeAtPosition(int position) {
    return position * 100 - 10000;
}

void runWithReady(Runtime& runtime, const std::function<void()>& program) {
    runtime.opendatafile();
    runtime.resetruntime();
    program();
    runtime.printstr(runtime.text(txt::ready), sepnewline);
    runtime.closedatafile();
}
