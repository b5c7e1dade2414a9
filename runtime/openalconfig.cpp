#include "runtime/openalconfig.h"

#include <cstdlib>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "runtime/datafiles.h"
#include "runtime/errors.h"
#include "runtime/safefile.h"

std::string openAlOutputSettings(std::string_view playerFiles, bool driversChosen) {
    // Four periods of 128 frames at the mixing rate: about 23 ms of audio stand between the mixer and the
    // sound server, against some 70 ms of OpenAL Soft's defaults, and the server is asked for as little;
    // a sound starts and stops within a period of 6 ms. Two periods answered 6 ms sooner, but long tones
    // had gaps on a busy machine and the sound server worked five times as hard. The mixer keeps an
    // ordinary priority: with a real-time one (granted where the user may have it) it ran while the
    // thread that talks to the sound server still held their lock, and each of its wake-ups cost some
    // three times as long: a point of a core while speaking. On a machine kept busy it had no fewer gaps.
    std::string text = "[general]\n"
                       "frequency = 22050\n"
                       "period_size = " +
                       std::to_string(outputPeriodFrames) + "\nperiods = " + std::to_string(outputPeriods) +
                       "\n"
                       "rt-prio = 0\n";
    // The sound server first: probing for other outputs before it only slows the start.
    if (!driversChosen) text += "drivers = pulse,\n";
    if (!playerFiles.empty()) {
        // A file without a section header starts in the general section.
        text += "\n[general]\n";
        text += playerFiles;
        text += "\n";
    }
    return text;
}

namespace {

// The player's own OpenAL Soft files, in the order OpenAL Soft reads them; the system's defaults in
// /etc are not among them, so the program's settings win over those.
std::string playerOpenAlFiles() {
    std::vector<std::string> paths;
    const char* home = std::getenv("HOME");
    if (home && *home) paths.push_back(std::string(home) + "/.alsoftrc");
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && *config)
        paths.push_back(std::string(config) + "/alsoft.conf");
    else if (home && *home)
        paths.push_back(std::string(home) + "/.config/alsoft.conf");
    const char* named = std::getenv("ALSOFT_CONF");
    if (named && *named) paths.push_back(named);
    std::string text;
    for (const auto& path : paths) {
        try {
            text += readDataFilePrefix(path, 64 * 1024) + "\n";
        } catch (const RuntimeError&) {
            // Missing or unreadable: OpenAL Soft would not have read it either.
        }
    }
    return text;
}

} // namespace

// Hands OpenAL Soft the program's output settings in a file of no name on disk, named in ALSOFT_CONF,
// which OpenAL Soft reads after every other configuration file at its first use.
void prepareOpenAlOutput() {
    static std::once_flag once;
    std::call_once(once, [] {
        const char* drivers = std::getenv("ALSOFT_DRIVERS");
        const std::string text = openAlOutputSettings(playerOpenAlFiles(), drivers && *drivers);
        // Not passed on to programs started from here. The name is: in such a program it names whatever
        // that program holds under the number, if anything, and OpenAL Soft skips lines it cannot use.
        const int fd = memfd_create("kalvo-openal.conf", MFD_CLOEXEC);
        if (fd < 0) return; // OpenAL Soft's own settings: slower to answer, but heard
        if (!writeAll(fd, text)) {
            ::close(fd);
            return;
        }
        // The file stays open for the life of the process: OpenAL Soft opens it by this name.
        setenv("ALSOFT_CONF", ("/proc/self/fd/" + std::to_string(fd)).c_str(), 1);
    });
}
