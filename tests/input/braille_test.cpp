/*
 * Tests the loaders for braille tables and key maps and the braille keyboard that turns dot chords
 * into text. Each case writes a file with CRLF lines to a temporary directory, loads it, and then
 * either types chords or looks up echo codes. Within one table case the typed pairs go through a
 * single keyboard in order, so a prefix chord changes what later chords type. Two tests check the
 * delivered data instead: the Czech table against the system liblouis tables, and each delivered
 * key map's echo for code 161.
 */
#include <QString>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <regex>

#include "input/braille.h"
#include "input/keys.h"
#include "runtime/cp1250.h"
#include "runtime/errors.h"
#include "tests/support/tempdir.h"

namespace {

// One table case: the name becomes the test name through the instantiation's lambda, and the file
// holds the raw table contents.
struct TableCase {
    const char* name;
    std::string file;
    std::vector<std::pair<std::string, std::string>> typed; // dots to the text typed (prefixes in sequence)
};

class BrailleTableTest : public testing::TestWithParam<TableCase> {};

// A single keyboard types every pair, so a pending prefix set by one chord is still in force for
// the chords after it.
TEST_P(BrailleTableTest, CellsTypeWhatTheTableSays) {
    TempDir dir;
    dir.write("czech.zbt", GetParam().file);
    BrailleTables tables;
    loadbrailletable(dir / "czech.zbt", tables);
    BrailleKeyboard keyboard(tables);
    for (const auto& [dots, text] : GetParam().typed)
        EXPECT_EQ(keyboard.translatechord(dots), text) << dots;
}

// The cases set these rules. A header counts only when it is exactly "[characters]". In
// [prefixes], only lines starting with '#' count. Keys and values are not trimmed, so "b= 2" types
// "b" for the chord " 2". Worked trace of other_prefix_stays_until_a_space: 3456 sets #num; 1
// types "1"; 12 types "" even though [characters] maps it to b; 1 again types "1"; a space types "
// " and ends #num; then 1 types "a".
INSTANTIATE_TEST_SUITE_P(
    Cases, BrailleTableTest,
    testing::Values(
        TableCase{"single_entry", "[characters]\r\nx=1\r\n", {{"1", "x"}, {"2", ""}, {"12", ""}}},
        TableCase{"header_in_other_case_is_ignored", "[Characters]\r\nx=1\r\n", {{"1", ""}}},
        TableCase{"header_with_a_trailing_blank_is_ignored", "[characters] \r\nx=1\r\n", {{"1", ""}}},
        TableCase{
            "lines_before_any_header_are_ignored", "y=1\r\n[characters]\r\nx=2\r\n", {{"1", ""}, {"2", "x"}}},
        TableCase{"non_hash_lines_in_prefixes_are_ignored",
                  "[prefixes]\r\ncap=6\r\n[characters]\r\nq=6\r\n",
                  {{"6", "q"}}},
        TableCase{"the_first_of_two_equal_cells_wins", "[characters]\r\na=1\r\nb=1\r\n", {{"1", "a"}}},
        TableCase{"capital_section_holds_for_one_character",
                  "[prefixes]\r\n#cap=6\r\n[characters]\r\na=1\r\n[#cap]\r\nA=1\r\n",
                  {{"6", ""}, {"1", "A"}, {"1", "a"}}},
        TableCase{"other_prefix_stays_until_a_space",
                  "[prefixes]\r\n#num=3456\r\n[characters]\r\na=1\r\nb=12\r\n[#num]\r\n1=1\r\n",
                  {{"3456", ""}, {"1", "1"}, {"12", ""}, {"1", "1"}, {" ", " "}, {"1", "a"}}},
        TableCase{
            "a_new_prefix_replaces_the_old",
            "[prefixes]\r\n#num=3456\r\n#cap=6\r\n[characters]\r\na=1\r\n[#num]\r\n1=1\r\n[#cap]\r\nA=1\r\n",
            {{"3456", ""}, {"6", ""}, {"1", "A"}, {"1", "a"}}},
        TableCase{
            "second_prefixes_section_replaces_the_first",
            "[prefixes]\r\n#cap=6\r\n#num=3456\r\n[prefixes]\r\n#x=5\r\n[characters]\r\nz=6\r\nw=3456\r\n",
            {{"6", "z"}, {"3456", "w"}, {"5", ""}}},
        TableCase{
            "nothing_is_trimmed", "[characters]\r\na =1\r\nb= 2\r\n", {{"1", "a "}, {" 2", "b"}, {"2", ""}}},
        TableCase{"other_sections_are_skipped",
                  "[remarks]\r\nx=1\r\n[characters]\r\ny=2\r\n",
                  {{"1", ""}, {"2", "y"}}},
        TableCase{"an_undefined_cell_keeps_the_prefix",
                  "[prefixes]\r\n#cap=6\r\n[characters]\r\na=1\r\n[#cap]\r\nA=1\r\n",
                  {{"6", ""}, {"2", ""}, {"1", "A"}}}),
    [](const testing::TestParamInfo<TableCase>& info) { return info.param.name; });

// One key-map case: said maps echo codes to the text expected from echolookup, and an empty
// expected text means the code has no entry.
struct KeymapCase {
    const char* name;
    std::string file;
    std::map<int, std::string> said;
    const char* failure; // a failure that names the file and the line, or nullptr
};

class KeymapTest : public testing::TestWithParam<KeymapCase> {};

// The load's RuntimeError is caught so that the entries read before the bad line can still be
// checked. In the failure cases, 65 still echoes "a".
TEST_P(KeymapTest, FillsTheEchoTable) {
    TempDir dir;
    dir.write("czech.zky", GetParam().file);
    EchoTable table;
    std::string failure;
    try {
        loadkeymap(dir / "czech.zky", table);
    } catch (const RuntimeError& error) {
        failure = error.what();
    }
    // A null expected failure compares as an empty string, so any thrown RuntimeError makes a case
    // that expects success fail.
    EXPECT_EQ(failure, GetParam().failure ? GetParam().failure : "");
    for (const auto& [code, text] : GetParam().said)
        EXPECT_EQ(echolookup(table, code), text) << code;
}

// Codes wrap modulo 256: 321 - 256 = 65, and -1 becomes 255. The text is split only at the first
// '=', and empty lines take no slot. The error text gives the 1-based line number and the code
// part between quotes. A line with no '=' shows '' as its code part, and control bytes are shown
// as '?'.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeymapTest,
    testing::Values(
        KeymapCase{"duplicates_first_wins", "65=first\r\n65=second\r\n", {{65, "first"}}, nullptr},
        KeymapCase{"code_321_defines_65", "321=A\r\n", {{65, "A"}}, nullptr},
        KeymapCase{"minus_one_defines_255", "-1=last\r\n", {{255, "last"}}, nullptr},
        KeymapCase{"empty_lines_use_no_slot", "\r\n\r\n66=b\r\n", {{66, "b"}, {0, ""}}, nullptr},
        KeymapCase{"text_keeps_further_equals", "61=rovná=se\r\n", {{61, "rovná=se"}}, nullptr},
        KeymapCase{"missing_code_means_nothing", "65=a\r\n", {{66, ""}}, nullptr},
        KeymapCase{"a_line_without_a_code_stops_with_its_number",
                   "65=a\r\nhello\r\n66=b\r\n",
                   {{65, "a"}, {66, ""}},
                   "czech.zky, line 2: '' is not a valid integer value"},
        KeymapCase{"a_code_that_is_not_a_number",
                   "65=a\r\nx1=b\r\n",
                   {{65, "a"}},
                   "czech.zky, line 2: 'x1' is not a valid integer value"},
        KeymapCase{"control_bytes_of_a_bad_line_are_not_shown_raw",
                   std::string("65=a\r\n\x01x\x1b[2J\x7f=b\r\n"),
                   {{65, "a"}},
                   "czech.zky, line 2: '?x?[2J?' is not a valid integer value"}),
    [](const testing::TestParamInfo<KeymapCase>& info) { return info.param.name; });

// For i below 250, the codes run 1..250. For i from 250 to 255 they repeat as 1..6, which gives
// 256 entries. The 257th entry, with i = 256 and code 7, lands in slot 0 and replaces code 1 /
// "e0". The table holds 256 slots and the writing position wraps instead of failing.
TEST(Keymap, The257thEntryOverwritesTheFirst) {
    TempDir dir;
    std::string file;
    for (int i = 0; i < 257; ++i)
        file += std::to_string(i == 256 ? 7 : (i % 250) + 1) + "=e" + std::to_string(i) + "\r\n";
    dir.write("czech.zky", file);
    EchoTable table;
    loadkeymap(dir / "czech.zky", table);
    EXPECT_EQ(table[0].code, 7);
    EXPECT_EQ(table[0].text, "e256");
}

// Nothing is written to the directory, so both loaders meet a missing file and each throws
// RuntimeError.
TEST(BrailleFiles, AMissingFileIsAnError) {
    TempDir dir;
    BrailleTables tables;
    EchoTable echoes;
    EXPECT_THROW(loadbrailletable(dir / "czech.zbt", tables), RuntimeError);
    EXPECT_THROW(loadkeymap(dir / "czech.zky", echoes), RuntimeError);
}

struct ChordCase {
    const char* name;
    std::vector<int> down;
    const char* chord;
};

class ReadChordTest : public testing::TestWithParam<ChordCase> {};

// The prefix is preset to "#cap". It survives only when the chord holds a dot key. A chord of just
// a space, or of no dot keys at all, clears it.
TEST_P(ReadChordTest, ReadsTheDotKeysHeld) {
    BrailleTables tables;
    BrailleKeyboard keyboard(tables);
    keyboard.pendingprefix = "#cap";
    KeyStateTracker keys;
    for (int key : GetParam().down)
        keys.press(key);
    keyboard.readchord(keys);
    EXPECT_EQ(keyboard.chord, GetParam().chord);
    EXPECT_EQ(keyboard.pendingprefix,
              std::string(GetParam().chord).find_first_of("123456") != std::string::npos ? "#cap" : "");
}

// The layout is F, D, S for dots 1 to 3 and J, K, L for dots 4 to 6. Dots come out in ascending
// order whatever the press order, so K then F reads "15". A space held with a dot is ignored, and
// a non-dot key reads as an empty chord.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadChordTest,
    testing::Values(ChordCase{"f_and_k", {'K', 'F'}, "15"},
                    ChordCase{"all_six", {'L', 'K', 'J', 'S', 'D', 'F'}, "123456"},
                    ChordCase{"space_with_a_dot_counts_only_the_dot", {vk::space, 'D'}, "2"},
                    ChordCase{"space_alone", {vk::space}, " "}, ChordCase{"another_letter", {'Q'}, ""}),
    [](const testing::TestParamInfo<ChordCase>& info) { return info.param.name; });

// The cells of Czech braille as liblouis, the reference of braille users' tools, defines them.
std::map<std::string, std::string> liblouisCells(std::map<std::string, std::string>& digits,
                                                 std::string& capsign, std::string& numsign) {
    // Letters are keyed by their UTF-8 text, and the codes are written as one or two UTF-8 bytes.
    // For example, \x010D becomes 0xC0|4 = 0xC4 and 0x80|0x0D = 0x8D. A missing liblouis file
    // leaves its map empty without an error, so the calling test's size checks catch that. The
    // lowercase pattern requires whitespace after the dots.
    std::map<std::string, std::string> letters;
    const std::string tables = "/usr/share/liblouis/tables/";
    std::ifstream chardefs(tables + "cs-chardefs.cti");
    std::string line;
    const std::regex lowercase(R"(^lowercase\s+\\x([0-9A-Fa-f]{4})\s+([1-6]+)\s)");
    while (std::getline(chardefs, line)) {
        std::smatch m;
        if (std::regex_search(line, m, lowercase)) {
            const char32_t code = static_cast<char32_t>(std::stoi(m[1].str(), nullptr, 16));
            std::string utf8;
            if (code < 0x80) {
                utf8 += static_cast<char>(code);
            } else {
                utf8 += static_cast<char>(0xC0 | (code >> 6));
                utf8 += static_cast<char>(0x80 | (code & 0x3F));
            }
            letters[utf8] = m[2].str();
        }
    }
    std::ifstream translation(tables + "cs-translation.cti");
    while (std::getline(translation, line)) {
        std::smatch m;
        // The sign strings are out-parameters. If a sign appears on several lines, the last
        // matching line wins.
        if (std::regex_search(line, m, std::regex(R"(^capsletter\s+([1-6]+))"))) capsign = m[1].str();
        if (std::regex_search(line, m, std::regex(R"(^numsign\s+([1-6]+))"))) numsign = m[1].str();
    }
    std::ifstream litdigits(tables + "litdigits6Dots.uti");
    while (std::getline(litdigits, line)) {
        std::smatch m;
        if (std::regex_search(line, m, std::regex(R"(^litdigit\s+([0-9])\s+([1-6]+))")))
            digits[m[1].str()] = m[2].str();
    }
    return letters;
}

// Each letter is checked three ways: plain; after the capital sign, which itself types nothing;
// and again with the same dots, which must give the Qt uppercase form. The table types cp1250, so
// every result is converted to UTF-8 before the comparison.
TEST(CzechBrailleTable, AgreesWithLiblouis) {
    std::map<std::string, std::string> digits;
    std::string capsign, numsign;
    const auto letters = liblouisCells(digits, capsign, numsign);
    ASSERT_GE(letters.size(), 42u);
    ASSERT_EQ(digits.size(), 10u);
    ASSERT_FALSE(capsign.empty());
    ASSERT_FALSE(numsign.empty());

    BrailleTables tables;
    loadbrailletable(std::filesystem::path(KALVO_DATA_DIR) / "czech.zbt", tables);
    BrailleKeyboard keyboard(tables);
    for (const auto& [letter, dots] : letters) {
        // Clearing the prefix makes each letter start plain, whatever the previous iteration left
        // pending.
        keyboard.pendingprefix.clear();
        EXPECT_EQ(cp1250::toUtf8(keyboard.translatechord(dots)), letter) << dots;
        EXPECT_EQ(keyboard.translatechord(capsign), "");
        const std::string capital = cp1250::toUtf8(keyboard.translatechord(dots));
        // The expected capital makes a round trip through cp1250, so it holds only what cp1250 can
        // represent, just like the table's output.
        EXPECT_EQ(capital,
                  cp1250::toUtf8(cp1250::fromUtf8(QString::fromStdString(letter).toUpper().toStdString())))
            << "capital of " << letter;
    }
    keyboard.pendingprefix.clear();
    EXPECT_EQ(keyboard.translatechord(numsign), "");
    // The number sign must stay in force across all ten digits, because nothing clears it between
    // them.
    for (const auto& [digit, dots] : digits)
        EXPECT_EQ(keyboard.translatechord(dots), digit) << dots;
    EXPECT_EQ(keyboard.translatechord(" "), " ");
    EXPECT_EQ(keyboard.translatechord(digits["1"]), "a"); // the number sign ended with the space
}

} // namespace

namespace {

// A sign echoed as itself is read by the voice as its Unicode name ("znak dva cé sedm" for the caron):
// the delivered key maps name it.
TEST(DeliveredKeymaps, SayTheCaronByItsName) {
    // Each delivered key map is loaded from the data directory. Code 161 must echo the local word
    // for the caron, converted to cp1250, since the table text is in cp1250.
    for (const auto& [file, word] : {std::pair{"czech.zky", "háček"}, std::pair{"english.zky", "caron"},
                                     std::pair{"slovak.zky", "mäkčeň"}}) {
        EchoTable table;
        loadkeymap(std::filesystem::path(KALVO_DATA_DIR) / file, table);
        EXPECT_EQ(echolookup(table, 161), cp1250::fromUtf8(word)) << file;
    }
}

} // namespace
