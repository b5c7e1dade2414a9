#include "shell/paths.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace {

// An XDG variable counts only when it holds an absolute path; otherwise its default under the home.
std::filesystem::path xdgFolder(const std::string& value, const std::string& home, const char* fallback) {
    if (!value.empty() && std::filesystem::path(value).is_absolute()) return value;
    return std::filesystem::path(home.empty() ? "/" : home) / fallback;
}

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

} // namespace

PlaceVariables placeVariablesFromEnvironment() {
    std::string home = variable("HOME");
    // Without a usable HOME (a service, a stripped environment) the player's home is the one the password
    // database gives, never the root folder or the working folder.
    if (home.empty() || !std::filesystem::path(home).is_absolute()) {
        const passwd* entry = ::getpwuid(::getuid());
        home = entry && entry->pw_dir ? entry->pw_dir : "";
    }
    return {home, variable("XDG_CONFIG_HOME"), variable("XDG_DATA_HOME")};
}

ProgramPlaces placesFor(const std::filesystem::path& executable, const std::filesystem::path& workdir,
                        const PlaceVariables& variables) {
    const auto folder = executable.parent_path();
    std::error_code ec;
    if (std::filesystem::exists(folder / "sounds.dat", ec)) {
        auto settings = executable;
        settings.replace_extension(".ini");
        return {true, settings, workdir, {workdir}};
    }
    const auto config = xdgFolder(variables.xdgConfigHome, variables.home, ".config") / "kalvo";
    const auto data = xdgFolder(variables.xdgDataHome, variables.home, ".local/share") / "kalvo";
    const auto shared = folder.parent_path() / "share" / "kalvo";
    return {false, config / "kalvo.ini", data, {data, shared}};
}

void createPlayerFolders(const ProgramPlaces& places) {
    if (places.portable) return;
    std::error_code ec;
    std::filesystem::create_directories(places.settings.parent_path(), ec);
    std::filesystem::create_directories(places.memoryfolder, ec);
}
