#pragma once
// Where the program's files are. Portable (the program's own folder holds sounds.dat, as a folder made by
// `make run` does): the settings file beside the program, the data files and ram.dat in the working
// folder. Installed (otherwise, e.g. /usr/bin/kalvo): the settings and the memory image in the player's
// XDG folders, the data files from <prefix>/share/kalvo with a player's own copy in the XDG data folder
// first.
#include <filesystem>
#include <string>
#include <vector>

struct ProgramPlaces {
    bool portable = true;
    std::filesystem::path settings;                 // the settings file
    std::filesystem::path memoryfolder;             // where ram.dat is
    std::vector<std::filesystem::path> datafolders; // where a data file is looked for, in this order
};

// The values of the environment that decide the places; an empty one is unset.
struct PlaceVariables {
    std::string home;
    std::string xdgConfigHome;
    std::string xdgDataHome;
};

PlaceVariables placeVariablesFromEnvironment();
ProgramPlaces placesFor(const std::filesystem::path& executable, const std::filesystem::path& workdir,
                        const PlaceVariables& variables);
// Creates the player's folders of an installed program; a folder that cannot be made is reported later,
// by the first write into it.
void createPlayerFolders(const ProgramPlaces& places);
