// Where the program's files are: beside a portable program, in the player's XDG folders when installed.
#include <gtest/gtest.h>
#include <optional>
#include <pwd.h>
#include <unistd.h>

#include "runtime/zemcommands.h"
#include "shell/paths.h"
#include "tests/support/tempdir.h"

namespace {

// A sounds.dat beside the executable's path makes the program portable. The settings then sit
// beside it, while memory and data use the working folder passed second.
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
    // The executable sits in bin under /opt/kalvo, and the shared data folder comes from that
    // prefix as share/kalvo; the working folder passed here is not used.
    const ProgramPlaces places = placesFor("/opt/kalvo/bin/kalvo", "/anywhere", GetParam().variables);
    EXPECT_FALSE(places.portable);
    EXPECT_EQ(places.settings, GetParam().settings);
    EXPECT_EQ(places.memoryfolder, GetParam().data);
    // The player's own copy of a data file comes before the installed one.
    EXPECT_EQ(places.datafolders,
              (std::vector<std::filesystem::path>{GetParam().data, "/opt/kalvo/share/kalvo"}));
}

// The second and third variables give the config and data roots. Absolute ones are used with a
// kalvo folder under each, while empty or relative ones fall back to .config and .local/share
// under home.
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
    // The data folders are searched in the order given.
    Runtime runtime({.datafolders = {dir / "mine", dir / "shared"}});
    EXPECT_EQ(runtime.datafile("czech.zky"), dir / "mine" / "czech.zky");
    EXPECT_EQ(runtime.datafile("data.dta"), dir / "shared" / "data.dta");
    // A name found in no folder still gets a path in the first folder rather than an empty one.
    EXPECT_EQ(runtime.datafile("missing.zbt"), dir / "mine" / "missing.zbt");
}

} // namespace

namespace {

struct HomeCase {
    const char* name;
    const char* home; // nullptr: unset
    bool fromPasswordDatabase;
};

// HOME is saved and restored around each case, because setenv and unsetenv change the whole
// process and later tests would see the change.
class HomeTest : public testing::TestWithParam<HomeCase> {
protected:
    void SetUp() override {
        const char* old = std::getenv("HOME");
        saved_ = old ? std::optional<std::string>(old) : std::nullopt;
    }
    void TearDown() override {
        if (saved_)
            ::setenv("HOME", saved_->c_str(), 1);
        else
            ::unsetenv("HOME");
    }

private:
    std::optional<std::string> saved_;
};

TEST_P(HomeTest, AHomeThatIsNotAnAbsolutePathComesFromThePasswordDatabase) {
    if (GetParam().home)
        ::setenv("HOME", GetParam().home, 1);
    else
        ::unsetenv("HOME");
    // The expected home is read from the password database for the current user, so the test holds
    // on any machine.
    const passwd* entry = ::getpwuid(::getuid());
    ASSERT_NE(entry, nullptr);
    const std::string expected = GetParam().fromPasswordDatabase ? entry->pw_dir : GetParam().home;
    EXPECT_EQ(placeVariablesFromEnvironment().home, expected);
}

// Unset, empty and relative HOME all fall back to the database; only an absolute value is taken as
// it is.
INSTANTIATE_TEST_SUITE_P(Cases, HomeTest,
                         testing::Values(HomeCase{"unset", nullptr, true}, HomeCase{"empty", "", true},
                                         HomeCase{"relative", "players/home", true},
                                         HomeCase{"absolute", "/home/player", false}),
                         [](const testing::TestParamInfo<HomeCase>& info) { return info.param.name; });

} // namespace
