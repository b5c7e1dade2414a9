#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>

#include "runtime/errors.h"
#include "shell/settings.h"
#include "tests/support/tempdir.h"

namespace {

struct ReadCase {
    const char* name;
    const char* file; // nullptr: no file
    long expected;
};

class LanguageReadTest : public testing::TestWithParam<ReadCase> {};

TEST_P(LanguageReadTest, ReadsTheStoredLanguage) {
    TempDir dir;
    if (GetParam().file) dir.write("kalvo.ini", GetParam().file);
    SettingsFile settings(dir / "kalvo.ini");
    EXPECT_EQ(loadlanguage(settings), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageReadTest,
    testing::Values(ReadCase{"no_file_is_czech", nullptr, 1000},
                    ReadCase{"decimal", "[environment]\r\nlanguage=3000\r\n", 3000},
                    ReadCase{"hexadecimal", "[environment]\nlanguage=0x7D0\n", 2000},
                    ReadCase{"section_and_key_ignore_case", "[Environment]\nLANGUAGE=2000\n", 2000},
                    ReadCase{"blanks_around_value", "[environment]\nlanguage = 2000 \n", 2000},
                    ReadCase{"not_a_number_gives_default", "[environment]\nlanguage=abc\n", 1000},
                    ReadCase{"trailing_garbage_gives_default", "[environment]\nlanguage=20x\n", 1000},
                    ReadCase{"bare_0x_gives_default", "[environment]\nlanguage=0x\n", 1000},
                    ReadCase{"other_section_ignored", "[voice]\nlanguage=2000\n", 1000},
                    ReadCase{"czech_letters_in_a_comment", "; Čeština\n[environment]\nlanguage=2000\n",
                             2000}),
    [](const testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

struct WriteCase {
    const char* name;
    const char* before; // nullptr: no file
    const char* after;
};

class LanguageWriteTest : public testing::TestWithParam<WriteCase> {};

TEST_P(LanguageWriteTest, ChangesOnlyTheOneValue) {
    TempDir dir;
    if (GetParam().before) dir.write("kalvo.ini", GetParam().before);
    SettingsFile settings(dir / "kalvo.ini");
    savelanguage(settings, 2000);
    EXPECT_EQ(dir.read("kalvo.ini"), GetParam().after);
    EXPECT_FALSE(std::filesystem::exists(dir / "kalvo.ini.tmp"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageWriteTest,
    testing::Values(
        WriteCase{"new_file", nullptr, "[environment]\r\nlanguage=2000\r\n"},
        WriteCase{"replaced_in_place",
                  "; mine\r\n[voice]\r\nvoiceallowed=1\r\n\r\n[ENVIRONMENT]\r\nLanguage = 1000\r\nx=y\r\n",
                  "; mine\r\n[voice]\r\nvoiceallowed=1\r\n\r\n[ENVIRONMENT]\r\nlanguage=2000\r\nx=y\r\n"},
        WriteCase{"appended_to_its_section", "[environment]\nother=5\n\n[voice]\nvoiceallowed=0\n",
                  "[environment]\nother=5\nlanguage=2000\n\n[voice]\nvoiceallowed=0\n"},
        WriteCase{"new_section_at_the_end", "[voice]\nvoiceallowed=0",
                  "[voice]\nvoiceallowed=0\n[environment]\nlanguage=2000\n"}),
    [](const testing::TestParamInfo<WriteCase>& info) { return info.param.name; });

class SystemVoiceWriteTest : public testing::TestWithParam<WriteCase> {};

// The menu item writes the choice and the start-up reads it: one spelling, the one the files have always had.
TEST_P(SystemVoiceWriteTest, IsWrittenInItsOwnSpellingAndReadBack) {
    TempDir dir;
    if (GetParam().before) dir.write("kalvo.ini", GetParam().before);
    SettingsFile settings(dir / "kalvo.ini");
    savesystemvoice(settings, true);
    EXPECT_EQ(dir.read("kalvo.ini"), GetParam().after);
    GeneralSettings values;
    loadsettings(settings, values, true);
    EXPECT_TRUE(values.sapi5);
}

INSTANTIATE_TEST_SUITE_P(Cases, SystemVoiceWriteTest,
                         testing::Values(WriteCase{"new_file", nullptr, "[Voice]\r\nSAPI5=1\r\n"},
                                         WriteCase{"into_the_voice_section_as_it_is_spelt",
                                                   "[voice]\nvoiceallowed=1\n",
                                                   "[voice]\nvoiceallowed=1\nSAPI5=1\n"},
                                         WriteCase{"replaced_in_place", "[VOICE]\nsapi5=0\nperson=Jakub\n",
                                                   "[VOICE]\nSAPI5=1\nperson=Jakub\n"}),
                         [](const testing::TestParamInfo<WriteCase>& info) { return info.param.name; });

TEST(Settings, ARefusedWriteIsReportedAndChangesNothing) {
    TempDir dir;
    dir.write("kalvo.ini", "[environment]\nlanguage=1000\n");
    std::filesystem::create_directory(dir / "kalvo.ini.tmp");
    SettingsFile settings(dir / "kalvo.ini");
    try {
        savelanguage(settings, 3000);
        FAIL() << "the write succeeded";
    } catch (const RuntimeError& failure) {
        EXPECT_EQ(std::string(failure.what()),
                  "Unable to write to " + (dir / "kalvo.ini").string() + ": " + std::strerror(EISDIR));
    }
    EXPECT_EQ(dir.read("kalvo.ini"), "[environment]\nlanguage=1000\n");
}

TEST(Settings, LiesBesideTheProgram) {
    EXPECT_EQ(settingsPathFor("/opt/kalvo/bin/kalvo"), "/opt/kalvo/bin/kalvo.ini");
}

} // namespace

namespace {

struct SwitchCase {
    const char* name;
    const char* file; // nullptr: the first run
    bool selectableVoice;
    GeneralSettings expected;
    const char* fileAfter; // nullptr: unchanged
    bool screenReaderFirst = false;
};

class LoadSettingsTest : public testing::TestWithParam<SwitchCase> {};

TEST_P(LoadSettingsTest, ReadsTheSwitchesOrRecordsTheFirstRun) {
    TempDir dir;
    if (GetParam().file) dir.write("kalvo.ini", GetParam().file);
    SettingsFile settings(dir / "kalvo.ini");
    GeneralSettings values;
    values.voiceallowed = false;
    loadsettings(settings, values, GetParam().selectableVoice, GetParam().screenReaderFirst);
    const GeneralSettings& e = GetParam().expected;
    EXPECT_EQ(values.voiceallowed, e.voiceallowed);
    EXPECT_EQ(values.zemlonsounds, e.zemlonsounds);
    EXPECT_EQ(values.sndvolume, e.sndvolume);
    EXPECT_EQ(values.braillekeys, e.braillekeys);
    EXPECT_EQ(values.sapi5, e.sapi5);
    EXPECT_EQ(values.screenreader, e.screenreader);
    EXPECT_EQ(values.brailledisplay, e.brailledisplay);
    EXPECT_EQ(values.patience, e.patience);
    EXPECT_EQ(dir.read("kalvo.ini"), GetParam().fileAfter ? GetParam().fileAfter : GetParam().file);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoadSettingsTest,
    testing::Values(
        SwitchCase{
            "only_sapi5_in_voice_section", "[Voice]\nSAPI5=1\n", true, {true, true, 0, false, true}, nullptr},
        SwitchCase{
            "all_keys_in_other_case",
            "[VOICE]\nVoiceAllowed=0\n[Sounds]\nZemlonSounds=0\nsndVolume=-2550\n[keyboard]\nbraillekeys=5\n",
            true,
            {false, false, -2550, true, false},
            nullptr},
        SwitchCase{"screen_reader_mode_on",
                   "[access]\nscreenreader=1\n",
                   true,
                   {true, true, 0, false, false, true},
                   nullptr},
        SwitchCase{"screen_reader_mode_with_a_wrong_value_is_off",
                   "[access]\nscreenreader=yes\n",
                   true,
                   {true, true, 0, false, false, false},
                   nullptr},
        SwitchCase{"braille_display_off",
                   "[access]\nbrailledisplay=0\n",
                   true,
                   {true, true, 0, false, false, false, false},
                   nullptr},
        SwitchCase{"patience_twice",
                   "[game]\npatience=twice\n",
                   true,
                   {true, true, 0, false, false, false, true, false, Patience::twice},
                   nullptr},
        SwitchCase{"patience_unlimited",
                   "[Game]\nPatience=unlimited\n",
                   true,
                   {true, true, 0, false, false, false, true, false, Patience::unlimited},
                   nullptr},
        SwitchCase{"patience_unknown_is_the_games_own",
                   "[game]\npatience=forever\n",
                   true,
                   {true, true, 0, false, false, false, true, false, Patience::standard},
                   nullptr},
        SwitchCase{"hexadecimal_volume",
                   "[sounds]\nsndvolume=0x10\n",
                   true,
                   {true, true, 16, false, false},
                   nullptr},
        SwitchCase{"first_run_without_selectable_voice",
                   nullptr,
                   false,
                   {false, true, 0, false, false},
                   "[voice]\r\nvoiceallowed=0\r\n"},
        SwitchCase{"first_run_with_selectable_voice",
                   nullptr,
                   true,
                   {true, true, 0, false, false},
                   "[voice]\r\nvoiceallowed=1\r\n"},
        // The page starts in the screen reader's hands until the player chooses otherwise.
        SwitchCase{"first_run_of_a_screen_reader_first_host",
                   nullptr,
                   true,
                   {true, true, 0, false, false, true},
                   "[voice]\r\nvoiceallowed=1\r\n",
                   true},
        SwitchCase{"screen_reader_first_host_without_the_key",
                   "[sounds]\nzemlonsounds=0\n",
                   true,
                   {true, false, 0, false, false, true},
                   nullptr,
                   true},
        SwitchCase{"screen_reader_first_host_keeps_the_players_choice",
                   "[access]\nscreenreader=0\n",
                   true,
                   {true, true, 0, false, false, false},
                   nullptr,
                   true}),
    [](const testing::TestParamInfo<SwitchCase>& info) { return info.param.name; });

TEST(Patience, StoredWordReadsBack) {
    TempDir dir;
    SettingsFile settings(dir / "kalvo.ini");
    for (const Patience patience : {Patience::unlimited, Patience::twice, Patience::standard}) {
        savepatience(settings, patience);
        GeneralSettings values;
        loadsettings(settings, values, true);
        EXPECT_EQ(values.patience, patience) << dir.read("kalvo.ini");
    }
    EXPECT_EQ(dir.read("kalvo.ini"), "[game]\r\npatience=standard\r\n");
}

struct LocaleCase {
    const char* all;
    const char* messages;
    const char* lang;
    int expected;
};

class LocaleLanguageTest : public testing::TestWithParam<LocaleCase> {};

TEST_P(LocaleLanguageTest, FirstStartSpeaksTheDesktopsLanguage) {
    const LocaleCase& c = GetParam();
    EXPECT_EQ(languageOfLocale(messagesLocale(c.all, c.messages, c.lang)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, LocaleLanguageTest,
                         testing::Values(LocaleCase{nullptr, nullptr, "cs_CZ.UTF-8", 1000},
                                         LocaleCase{nullptr, nullptr, "sk_SK.UTF-8", 3000},
                                         LocaleCase{nullptr, nullptr, "sk", 3000},
                                         LocaleCase{nullptr, nullptr, "en_GB.UTF-8", 2000},
                                         LocaleCase{nullptr, nullptr, "de_DE@euro", 2000},
                                         LocaleCase{nullptr, nullptr, "C", 2000},
                                         LocaleCase{nullptr, nullptr, nullptr, 2000},
                                         LocaleCase{nullptr, nullptr, "csb_PL.UTF-8", 2000},
                                         // A browser's language tags.
                                         LocaleCase{nullptr, nullptr, "cs-CZ", 1000},
                                         LocaleCase{nullptr, nullptr, "sk-SK", 3000},
                                         LocaleCase{nullptr, nullptr, "en-GB", 2000},
                                         LocaleCase{nullptr, nullptr, "", 2000},
                                         LocaleCase{"", "cs_CZ.UTF-8", "en_US.UTF-8", 1000},
                                         LocaleCase{"sk_SK.UTF-8", "cs_CZ.UTF-8", "en_US.UTF-8", 3000}));

TEST(SaveSettings, ReplacesValuesInPlaceAndAppendsNewKeys) {
    TempDir dir;
    dir.write("kalvo.ini",
              "; my comment\r\n[voice]\r\nvoiceallowed = 1\r\nperson=Jakub\r\n\r\n[other]\r\nx=1\r\n");
    SettingsFile settings(dir / "kalvo.ini");
    savesettings(settings, {false, true, -500, true, false});
    EXPECT_EQ(dir.read("kalvo.ini"),
              "; my comment\r\n[voice]\r\nvoiceallowed=0\r\nperson=Jakub\r\n\r\n[other]\r\nx=1\r\n"
              "[sounds]\r\nzemlonsounds=1\r\nsndvolume=-500\r\n[keyboard]\r\nbraillekeys=1\r\n");
}

TEST(SettingsOperation, ReadsTheFileOnceAndWritesItOnceAtTheEnd) {
    TempDir dir;
    dir.write("kalvo.ini", "[voice]\r\nvoiceallowed=1\r\n");
    SettingsFile settings(dir / "kalvo.ini");
    {
        SettingsFile::Operation operation(settings);
        dir.write("kalvo.ini", "[voice]\r\nvoiceallowed=0\r\n");        // changed by someone meanwhile
        EXPECT_TRUE(settings.readBool("voice", "voiceallowed", false)); // the reading it began with
        settings.writeInteger("sounds", "sndvolume", -300);
        EXPECT_EQ(settings.readInteger("sounds", "sndvolume", 0), -300);   // its own write reads back
        EXPECT_EQ(dir.read("kalvo.ini"), "[voice]\r\nvoiceallowed=0\r\n"); // not on the disk yet
        operation.finish();
    }
    EXPECT_EQ(dir.read("kalvo.ini"), "[voice]\r\nvoiceallowed=1\r\n[sounds]\r\nsndvolume=-300\r\n");
    {
        SettingsFile::Operation abandoned(settings); // as when a failure leaves the operation half done
        settings.writeInteger("sounds", "sndvolume", 7);
    }
    EXPECT_EQ(settings.readInteger("sounds", "sndvolume", 0), -300);
    {
        // An operation begun within another is part of it: its writes go with the outer one's.
        SettingsFile::Operation outer(settings);
        {
            SettingsFile::Operation inner(settings);
            settings.writeInteger("sounds", "sndvolume", 9);
            inner.finish();
        }
        EXPECT_EQ(settings.readInteger("sounds", "sndvolume", 0), 9);
        outer.finish();
    }
    EXPECT_EQ(SettingsFile(dir / "kalvo.ini").readInteger("sounds", "sndvolume", 0), 9);
}

} // namespace

namespace {

struct CopyCase {
    const char* name;
    const char* file;
    const char* section;
    const char* key;
};

class SettingsCopyTest : public testing::TestWithParam<CopyCase> {};

// Where a file holds a section or a key twice, the copy a write changes is the copy that reads back.
TEST_P(SettingsCopyTest, AWrittenValueReadsBack) {
    TempDir dir;
    dir.write("kalvo.ini", GetParam().file);
    SettingsFile settings(dir / "kalvo.ini");
    settings.writeString(GetParam().section, GetParam().key, "42");
    EXPECT_EQ(settings.readString(GetParam().section, GetParam().key), "42") << dir.read("kalvo.ini");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsCopyTest,
    testing::Values(
        CopyCase{"section_twice_in_other_case", "[voice]\nspeed=1\n[Voice]\nspeed=2\n", "Voice", "speed"},
        CopyCase{"key_twice", "[voice]\nspeed=1\nspeed=2\n", "voice", "speed"},
        CopyCase{"stray_bracket_line", "[voice]\n[\nspeed=1\n", "voice", "speed"},
        CopyCase{"key_only_in_the_second_copy", "[voice]\npitch=1\n[voice]\nspeed=2\n", "voice", "speed"},
        CopyCase{"comment_lines", "; speed=9\n[voice]\n# speed=8\nspeed=1\n", "voice", "speed"}),
    [](const testing::TestParamInfo<CopyCase>& info) { return info.param.name; });

struct UnreadableCase {
    const char* name;
    void (*make)(const TempDir& dir);
};

class UnreadableSettingsTest : public testing::TestWithParam<UnreadableCase> {};

// A settings file that is there but cannot be read gives the defaults, says why, and is never replaced.
TEST_P(UnreadableSettingsTest, ReadsDefaultsAndIsNeverWritten) {
    TempDir dir;
    GetParam().make(dir);
    const auto before = std::filesystem::symlink_status(dir / "kalvo.ini").type();
    const std::string content = before == std::filesystem::file_type::regular ? dir.read("kalvo.ini") : "";
    SettingsFile settings(dir / "kalvo.ini");
    ASSERT_TRUE(settings.problem().has_value());
    EXPECT_EQ(settings.problem()->rfind("Cannot read kalvo.ini: ", 0), 0u) << *settings.problem();
    EXPECT_EQ(loadlanguage(settings), 1000);
    GeneralSettings values;
    loadsettings(settings, values, true); // no first run: the defaults, and nothing written
    EXPECT_FALSE(values.braillekeys);
    EXPECT_THROW(savelanguage(settings, 3000), RuntimeError);
    EXPECT_THROW(savesettings(settings, values), RuntimeError); // within one operation as well
    EXPECT_EQ(std::filesystem::symlink_status(dir / "kalvo.ini").type(), before);
    if (before == std::filesystem::file_type::regular) {
        EXPECT_EQ(dir.read("kalvo.ini"), content);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnreadableSettingsTest,
    testing::Values(
        UnreadableCase{"a_folder",
                       [](const TempDir& d) { std::filesystem::create_directory(d / "kalvo.ini"); }},
        UnreadableCase{"a_pipe", [](const TempDir& d) { ::mkfifo((d / "kalvo.ini").c_str(), 0600); }},
        UnreadableCase{
            "a_device",
            [](const TempDir& d) { std::filesystem::create_symlink("/dev/zero", d / "kalvo.ini"); }},
        UnreadableCase{"too_large",
                       [](const TempDir& d) {
                           d.write("kalvo.ini", "[environment]\nlanguage=2000\n" + std::string(300000, ';'));
                       }},
        // Bytes that are not text; the language in them would be read but for that.
        UnreadableCase{"a_nul_byte",
                       [](const TempDir& d) {
                           d.write("kalvo.ini", std::string("[environment]\nlanguage=2000\n\0\0\n", 31));
                       }},
        UnreadableCase{"windows_1250_letters",
                       [](const TempDir& d) {
                           d.write("kalvo.ini", "[voice]\nperson=\x8Aimon\n[environment]\nlanguage=2000\n");
                       }},
        UnreadableCase{"cut_off_at_the_end",
                       [](const TempDir& d) { d.write("kalvo.ini", "[environment]\nlanguage=2000\n;\xC5"); }},
        UnreadableCase{
            "overlong_slash",
            [](const TempDir& d) { d.write("kalvo.ini", "[environment]\nlanguage=2000\n;\xC0\xAF\n"); }},
        UnreadableCase{
            "a_surrogate",
            [](const TempDir& d) { d.write("kalvo.ini", "[environment]\nlanguage=2000\n;\xED\xA0\x80\n"); }},
        UnreadableCase{"beyond_the_last_code_point",
                       [](const TempDir& d) {
                           d.write("kalvo.ini", "[environment]\nlanguage=2000\n;\xF4\x90\x80\x80\n");
                       }}),
    [](const testing::TestParamInfo<UnreadableCase>& info) { return info.param.name; });

} // namespace
