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
      runtime(completeHooks(environment.runtimeHooks, environment.workdir, &texts_, this)) {}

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

QString qtext(const std::string& text) { return QString::fromStdString(cp1250::toUtf8(text)); }

std::string fromQtext(const QString& text) { return cp1250::fromUtf8(text.toStdString()); }
