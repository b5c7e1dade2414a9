#include <gtest/gtest.h>

#include "runtime/cp1250.h"
#include "runtime/textids.h"
#include "shell/texts.h"

namespace {

std::string utf8(int base, int index) {
    return cp1250::toUtf8(TResourceLocalizer::loadtext(base, index));
}

TEST(Texts, EveryIndexOfEveryLanguageHasText) {
    for (int base : {czechbase, englishbase, slovakbase})
        for (int index = 0; index < txt::count; ++index)
            EXPECT_FALSE(utf8(base, index).empty()) << base + index;
}

struct TextCase {
    const char* name;
    int base;
    int index;
    const char* expected;
};

class TextSpotCheck : public testing::TestWithParam<TextCase> {};

TEST_P(TextSpotCheck, IsExactlyTheTableText) {
    EXPECT_EQ(utf8(GetParam().base, GetParam().index), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextSpotCheck,
    testing::Values(TextCase{"english_ready", englishbase, 25, "ready"},
                    TextCase{"czech_past_the_end_is_empty", czechbase, txt::count, ""},
                    TextCase{"english_added_no_sound_device", englishbase, txt::nosounddevice,
                             "No sound device is available; the tones will not sound."},
                    TextCase{"czech_title", czechbase, 1, "Překladač Zemlon Basicu"},
                    TextCase{"czech_settings_accelerator", czechbase, 4, "Na&stavení"},
                    TextCase{"slovak_restart_message", slovakbase, 6,
                             "Vykonané zmeny sa prejavia až po najbližšom spustení programu."},
                    TextCase{
                        "english_voice_off_message", englishbase, 18,
                        "The voice is turned off. You can turn it on in the Sounds dialog, menu Settings"},
                    TextCase{"slovak_keymap_name", slovakbase, 24, "slovak"},
                    TextCase{"czech_braille_item", czechbase, 46, "&Braillská klávesnice"},
                    TextCase{"unknown_language_is_empty", 4000, 1, ""},
                    TextCase{"base_not_a_multiple_of_1000_is_empty", 1500, 0, ""},
                    TextCase{"base_1001_shifts_nothing", 1001, 1, ""},
                    TextCase{"base_1001_builds_no_key_map_name", 1001, txt::keymapname, ""}),
    [](const testing::TestParamInfo<TextCase>& info) { return info.param.name; });

TEST(Texts, ListlanguagesGivesTheThreeNamesWithTheirBases) {
    std::vector<LanguageItem> list{{"stale", 9}};
    TResourceLocalizer::listlanguages(list);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(cp1250::toUtf8(list[0].name), "Čeština");
    EXPECT_EQ(list[0].base, 1000);
    EXPECT_EQ(cp1250::toUtf8(list[1].name), "English");
    EXPECT_EQ(list[1].base, 2000);
    EXPECT_EQ(cp1250::toUtf8(list[2].name), "Slovenčina");
    EXPECT_EQ(list[2].base, 3000);
}

} // namespace
