// Where the program's files are: beside a portable program, in the player's XDG folders when installed.
#include <gtest/gtest.h>

#include "runtime/zemcommands.h"
#include "shell/paths.h"
#include "tests/support/tempdir.h"

namespace {

TEST(ProgramPlaces, AProgramBesideItsSoundBankIsPortable) {
    TempDir dir;
    dir.write("sounds.dat", "");
    const ProgramPlaces places = placesFor(dir / "kalvo", "/work", {"/home/p", "", ""});
    EXPECT_TRUE(places.portable);
    EXPECT_EQ(places.settings, dir / "kalvo.ini");
    EXPECT_EQ(places.memoryfolder, "/work");
    EXPECT_EQ(places.datafolders, std::vector<std::filesystem::path>{"/work"});
}

struct InstalledCase {
    const char* name;
    PlaceVariables variables;
    const char* settings;
    const char* data;
};

class InstalledPlacesTest : public testing::TestWithParam<InstalledCase> {};

TEST_P(InstalledPlacesTest, UsesThePlayersFoldersAndThePrefixesData) {
    const ProgramPlaces places = placesFor("/opt/kalvo/bin/kalvo", "/anywhere", GetParam().variables);
    EXPECT_FALSE(places.portable);
    EXPECT_EQ(places.settings, GetParam().settings);
    EXPECT_EQ(places.memoryfolder, GetParam().data);
    // The player's own copy of a data file comes before the installed one.
    EXPECT_EQ(places.datafolders,
              (std::vector<std::filesystem::path>{GetParam().data, "/opt/kalvo/share/kalvo"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, InstalledPlacesTest,
                         testing::Values(InstalledCase{"defaults_under_home",
                                                       {"/home/p", "", ""},
                                                       "/home/p/.config/kalvo/kalvo.ini",
                                                       "/home/p/.local/share/kalvo"},
                                         InstalledCase{"xdg_folders",
                                                       {"/home/p", "/cfg", "/dat"},
                                                       "/cfg/kalvo/kalvo.ini",
                                                       "/dat/kalvo"},
                                         InstalledCase{"relative_xdg_folders_are_ignored",
                                                       {"/home/p", "cfg", "dat"},
                                                       "/home/p/.config/kalvo/kalvo.ini",
                                                       "/home/p/.local/share/kalvo"}),
                         [](const testing::TestParamInfo<InstalledCase>& info) { return info.param.name; });

TEST(ProgramPlaces, APlayersOwnCopyOfADataFileIsTakenFirst) {
    TempDir dir;
    std::filesystem::create_directories(dir / "mine");
    std::filesystem::create_directories(dir / "shared");
    dir.write("mine/czech.zky", "");
    dir.write("shared/czech.zky", "");
    dir.write("shared/data.dta", "");
    Runtime runtime({.datafolders = {dir / "mine", dir / "shared"}});
    EXPECT_EQ(runtime.datafile("czech.zky"), dir / "mine" / "czech.zky");
    EXPECT_EQ(runtime.datafile("data.dta"), dir / "shared" / "data.dta");
    EXPECT_EQ(runtime.datafile("missing.zbt"), dir / "mine" / "missing.zbt");
}

} // namespace
