#include "shell/shell.h"

#include "runtime/cp1250.h"

namespace {

RuntimeHooks completeHooks(RuntimeHooks hooks, const std::filesystem::path& workdir, Texts* texts,
                           Terminator* terminator) {
    hooks.workdir = workdir;
    hooks.texts = texts;
    hooks.terminator = terminator;
    return hooks;
}

} // namespace

Shell::Shell(ShellEnvironment environment)
    : executable(environment.executable), settings(settingsPathFor(environment.executable)),
      texts_(languagebase), messages_(*environment.messages), process_(*environment.process),
      program_(std::move(environment.program)), openSound_(std::move(environment.openSound)),
      openSelectableVoice_(std::move(environment.openSelectableVoice)),
      openSystemVoice_(std::move(environment.openSystemVoice)),
      runtime(completeHooks(environment.runtimeHooks, environment.workdir, &texts_, this)) {
    // A speaker given by a test stays; otherwise everything is spoken through the engines.
    if (!environment.runtimeHooks.speaker) runtime.setSpeaker(&speech);
    speech.echotable = &echotable;
}

void Shell::initspeech() {
    speech.setEngines(nullptr, nullptr);
    voices = VoiceSelection(speech, nullptr);
    selectableVoice_.reset();
    try {
        if (openSelectableVoice_) selectableVoice_ = openSelectableVoice_();
    } catch (const std::exception&) {
        selectableVoice_.reset();
    }
    try {
        if (openSystemVoice_ && !systemVoice_) systemVoice_ = openSystemVoice_();
    } catch (const std::exception&) {
        systemVoice_.reset();
    }
    speech.setEngines(selectableVoice_.get(), systemVoice_.get());
    voices = VoiceSelection(speech, selectableVoice_.get());
}

bool Shell::saveramReported() {
    try {
        runtime.saveram();
        return true;
    } catch (const std::exception& failure) {
        messages_.showMessage(failure.what());
        return false;
    }
}

void Shell::endProcess(const std::string& message) {
    messages_.showMessage(message);
    endProcess(1);
}

GeneralSettings Shell::generalSettings() const {
    return {speech.voiceallowed, runtime.zemlonsounds, runtime.sndvolume, braillekeys, speech.usesapi5};
}

void Shell::applySettings(const GeneralSettings& values) {
    voiceallowed = values.voiceallowed;
    runtime.zemlonsounds = values.zemlonsounds;
    runtime.sndvolume = values.sndvolume;
    braillekeys = values.braillekeys;
}
