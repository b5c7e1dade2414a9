#include <gtest/gtest.h>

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
                    ReadCase{"other_section_ignored", "[voice]\nlanguage=2000\n", 1000}),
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

TEST(Settings, ARefusedWriteIsReportedAndChangesNothing) {
    TempDir dir;
    dir.write("kalvo.ini", "[environment]\nlanguage=1000\n");
    std::filesystem::create_directory(dir / "kalvo.ini.tmp");
    SettingsFile settings(dir / "kalvo.ini");
    try {
        savelanguage(settings, 3000);
        FAIL() << "the write succeeded";
    } catch (const RuntimeError& failure) {
        EXPECT_EQ(std::string(failure.what()), "Unable to write to " + (dir / "kalvo.ini").string());
    }
    EXPECT_EQ(dir.read("kalvo.ini"), "[environment]\nlanguage=1000\n");
}

TEST(Settings, LiesBesideTheProgram) {
    EXPECT_EQ(settingsPathFor("/opt/kalvo/bin/kalvo"), "/opt/kalvo/bin/kalvo.ini");
}

} // namespace
