// The game in each language of the interface: every text there, each fitting the screen, and whole games
// in English and Slovak that never fall back to Czech.
#include <gtest/gtest.h>
#include <random>

#include "runtime/cp1250.h"
#include "tests/support/gamedriver.h"

namespace {

using gamekey::arrow;

// Every printed line must fit in this many characters, counted as Windows-1250 bytes.
constexpr size_t screenwidth = 80;

// Measures a text by its length once converted to Windows-1250, a one-byte code page, so a letter
// such as š counts once although UTF-8 spends two bytes on it.
size_t width(const std::string& utf8) {
    return cp1250::fromUtf8(utf8).size();
}

// Checks only English and Slovak. Every text must be non-empty, come back unchanged from
// Windows-1250 and fit the screen, and so must the lines built by joining two texts, taking the
// longest level word as the worst case.
TEST(GameTexts, EveryTextOfTheOtherLanguagesFitsTheScreen) {
    for (const GameLanguage* language :
         {&gamelanguagefor(language::englishbase), &gamelanguagefor(language::slovakbase)}) {
        // Width of the longest level word, added below to the text printed before it.
        size_t longestLevel = 0;
        for (const char* word : language->levelwords)
            longestLevel = std::max(longestLevel, width(word));
        for (int id = 0; id < gametext::count; ++id) {
            const std::string text = language->texts[id];
            EXPECT_FALSE(text.empty()) << language->code << " " << id;
            // Flags any text that the round trip through Windows-1250 changes.
            EXPECT_EQ(cp1250::toUtf8(cp1250::fromUtf8(text)), text) << "not Windows-1250: " << text;
            EXPECT_LE(width(text), screenwidth) << text;
        }
        // The lines the game builds of two texts: the sinking, the level, the effect, the edge.
        for (auto [first, longest] : {std::pair{gametext::computersinks, longestLevel + 1},
                                      std::pair{gametext::playersinks, longestLevel + 1},
                                      std::pair{gametext::playerlevel, longestLevel},
                                      std::pair{gametext::computerlevel, longestLevel}})
            EXPECT_LE(width(language->texts[first]) + longest, screenwidth) << language->texts[first];
        // Each effect is printed after the shared effect prefix, so the two widths together must
        // fit.
        for (const char* effect : language->effecttexts)
            EXPECT_LE(width(language->texts[gametext::effectprefix]) + width(effect), screenwidth);
    }
}

// The set drops repeated names, so a language that gives two kinds the same name leaves it short
// of the number of card kinds.
TEST(GameTexts, EachLanguageNamesEveryCardOnce) {
    for (const GameLanguage* language : gamelanguages()) {
        std::set<std::string> names(language->cardnames.begin(), language->cardnames.end());
        EXPECT_EQ(names.size(), cardkinds.size()) << language->code;
    }
}

// Plays whole games with random keys in one language, answering every question with that language's yes
// or no, and collects what was printed.
class LanguagePlayer : public GameDriver {
public:
    // Sets the language before the run and keeps the seed in seedValue, so each seed replays the
    // same keys in the same language.
    LanguagePlayer(int languagebase, uint64_t seed) : keys_(seed), language_(gamelanguagefor(languagebase)) {
        game->setoptions({.languagebase = languagebase});
        seedValue = seed;
    }
    // Runs at every poll for a key. Past pollLimit it throws ScriptExhausted to cut the run off.
    // Otherwise it answers a pending replay or continue question, or else sets one random key.
    // Enter is listed twice, so it is drawn twice as often as any other entry.
    void processPending() override {
        ++polls;
        if (polls > pollLimit) throw ScriptExhausted{};
        static const std::vector<std::string> keys = {gamekey::text(gamekey::enter),
                                                      gamekey::text(gamekey::enter),
                                                      gamekey::text(arrow | gamekey::right),
                                                      "s",
                                                      "h",
                                                      "k",
                                                      "j",
                                                      "t",
                                                      "p",
                                                      "v",
                                                      "yes",
                                                      "no"};
        // The first replay is asked for, and the game continued for a while, so that the questions are met.
        const std::string last = speaker.spoken.empty() ? std::string() : speaker.spoken.back();
        // The replay question gets yes only the first time this player meets it, and no after
        // that. The continue question gets yes for the first 10000 polls, half of pollLimit, and
        // no later, which steers the game to its end.
        if (last == text(gametext::replayquestion))
            return answer(replayed_++ == 0 ? language_.yes : language_.no);
        if (last == text(gametext::continuequestion))
            return answer(polls < pollLimit / 2 ? language_.yes : language_.no);
        // Draws one of the twelve entries with equal chance from the seeded generator.
        const std::string& key = keys[std::uniform_int_distribution<size_t>(0, keys.size() - 1)(keys_)];
        // For the search key, one of the language's first eight card names is queued as the
        // dialog's answer. The v itself still falls through to the key buffer below.
        if (key == "v") dialog.answers.push_back(cp1250::fromUtf8(language_.cardnames[keys_() % 8]));
        // The entries yes and no are not typed as words: they stand for the language's own
        // one-letter answers.
        if (key == "yes") return answer(language_.yes);
        if (key == "no") return answer(language_.no);
        runtime->setkeybuffer(key);
    }
    // Spoken texts are held in Windows-1250, so the language's UTF-8 text is converted before it
    // is compared.
    std::string text(gametext::Id id) const { return cp1250::fromUtf8(language_.texts[id]); }
    void answer(char key) { runtime->setkeybuffer(std::string(1, key)); }
    // After 20000 polls a run is cut off, and the continue question turns to no at half of that.
    static constexpr long pollLimit = 20000;

private:
    std::mt19937_64 keys_;
    const GameLanguage& language_;
    // Counts the replay questions met, so only the first one gets yes.
    int replayed_ = 0;
};

// One language's run. name is the test name's suffix, seeds is how many games are played, and
// title is the first text the game must say, in UTF-8.
struct LanguageCase {
    const char* name;
    int languagebase;
    int seeds;
    const char* title;
};

class LanguageGameTest : public testing::TestWithParam<LanguageCase> {};

// Collects the Czech texts that no text of the tested language equals, so texts the two share are
// not counted as a fallback. Then it plays seeds games and fails if any collected text is spoken.
TEST_P(LanguageGameTest, WholeGamesPrintNothingCzech) {
    std::set<std::string> czechOnly;
    const GameLanguage& czech = gamelanguagefor(language::czechbase);
    const GameLanguage& own = gamelanguagefor(GetParam().languagebase);
    for (const char* text : czech.texts)
        if (std::find_if(own.texts.begin(), own.texts.end(),
                         [&](const char* t) { return std::string(t) == text; }) == own.texts.end())
            czechOnly.insert(cp1250::fromUtf8(text));
    int replays = 0, searches = 0;
    for (int seed = 1; seed <= GetParam().seeds; ++seed) {
        LanguagePlayer player(GetParam().languagebase, seed);
        // The computer starts at levels 0 to 4 across the seeds; seed 7, for example, gives level
        // 2.
        player.runtime->poke(mem::complevel, seed % 5);
        player.run();
        ASSERT_FALSE(player.speaker.spoken.empty());
        EXPECT_EQ(cp1250::toUtf8(player.speaker.spoken.front()), GetParam().title);
        for (const std::string& text : player.speaker.spoken) {
            EXPECT_EQ(czechOnly.count(text), 0u) << "Czech: " << cp1250::toUtf8(text);
            // The counts add up over all seeds and are checked only after the last, so one game
            // that meets the replay or the search is enough.
            replays += text == cp1250::fromUtf8(own.texts[gametext::replaying]);
            searches += text == cp1250::fromUtf8(own.texts[gametext::searchprompt]);
        }
        for (const std::string& line : player.runtime->screen().lines()) {
            EXPECT_LE(line.size(), screenwidth);
            // Not a letter of Czech's own (English: nothing but ASCII; Slovak: no ě, ř, ů), whatever
            // table a text was taken from.
            for (char c : line) {
                // char may be signed, and the cast makes bytes above 127 compare as 128 and more.
                const auto byte = static_cast<unsigned char>(c);
                if (GetParam().languagebase == language::englishbase)
                    EXPECT_LT(byte, 128) << line;
                else
                    EXPECT_EQ(std::string("\xEC\xF8\xF9\xCC\xD8\xD9").find(c), std::string::npos) << line;
            }
        }
    }
    // The language's own yes was taken as yes, and its card names searched.
    EXPECT_GT(replays, 0);
    // A spoken search prompt shows that the v key reached the search in this language.
    EXPECT_GT(searches, 0);
}

// English plays 20 games and Slovak 5. Each case's name is the suffix of its test's name.
INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageGameTest,
    testing::Values(LanguageCase{"english", language::englishbase, 20, "Kalvo 60, the card game;"},
                    LanguageCase{"slovak", language::slovakbase, 5, "Kartová hra Kalvo 60;"}),
    [](const testing::TestParamInfo<LanguageCase>& info) { return info.param.name; });

struct LanguageSearchCase {
    const char* name;
    int languagebase;
    const char* answer;
    std::vector<std::string> spoken; // after the prompt
};

class LanguageSearchTest : public testing::TestWithParam<LanguageSearchCase> {};

// The player holds the language's fifth card name beside an 8, and the computer holds 10 and 9.
// The found card makes the pile 3, then the computer's 10 is said and the pile reaches 13.
TEST_P(LanguageSearchTest, FindsTheCardByItsName) {
    GameDriver d;
    d.game->setoptions({.languagebase = GetParam().languagebase});
    const GameLanguage& language = gamelanguagefor(GetParam().languagebase);
    d.hands({language.cardnames[4], "8"}, {"10", "9"});
    d.dialog.answers.push_back(cp1250::fromUtf8(GetParam().answer));
    d.keys({"v"});
    EXPECT_FALSE(d.runfrom(zemprog::Step::keyloop));
    EXPECT_EQ(d.spokenAfter(language.texts[gametext::searchprompt]), GetParam().spoken);
}

// A Czech card name is still found in the English game. A real card the player lacks and a word
// that is no card get two different refusals.
INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageSearchTest,
    testing::Values(
        LanguageSearchCase{"english_name", language::englishbase, "jack", {"3", "10", "13"}},
        LanguageSearchCase{"czech_name_in_english", language::englishbase, "kluk", {"3", "10", "13"}},
        LanguageSearchCase{"slovak_name", language::slovakbase, "chlapec", {"3", "10", "13"}},
        LanguageSearchCase{
            "english_card_not_held", language::englishbase, "ace", {"You don't have that card."}},
        LanguageSearchCase{
            "no_such_card_in_english", language::englishbase, "joker", {"There is no such card."}}),
    [](const testing::TestParamInfo<LanguageSearchCase>& info) { return info.param.name; });

// Verbose mode labels each number. The 8 on 20 makes 28, the computer's 10 makes 38, and s then
// says 38 again, also with its label.
TEST(Verbose, TheComputersCardAndThePilesTotalAreToldApart) {
    GameDriver d;
    d.game->setoptions({.languagebase = language::englishbase, .verbose = true});
    d.hands({"8", "9"}, {"10", "7"}, 20);
    d.keys({gamekey::text(gamekey::enter), "s"});
    EXPECT_FALSE(d.runfrom(zemprog::Step::keyloop));
    EXPECT_EQ(d.spoken(),
              (std::vector<std::string>{"pile ", "28", "my card ", "10", "pile ", "38", "pile ", "38"}));
    EXPECT_EQ(d.screenLine(0).substr(0, 8), "pile 28 ");
    EXPECT_EQ(d.screenLine(1).substr(0, 11), "my card 10 ");
}

// With no options set, the same moves say only the bare numbers 28, 10 and 38.
TEST(Verbose, OffTheNumbersStayBareAsTheyAlwaysWere) {
    GameDriver d;
    d.hands({"8", "9"}, {"10", "7"}, 20);
    d.keys({gamekey::text(gamekey::enter)});
    EXPECT_FALSE(d.runfrom(zemprog::Step::keyloop));
    EXPECT_EQ(d.spoken(), (std::vector<std::string>{"28", "10", "38"}));
}

} // namespace

namespace {

TEST(Verbose, TheReplaySaysWhoLaidEachCard) {
    GameDriver d;
    d.game->setoptions({.languagebase = language::englishbase, .verbose = true});
    // The player started: the player's 10, the computer's 9, the player's king.
    const int moves[][2] = {{10, 10}, {9, 19}, {1, 20}};
    for (int i = 0; i < 3; ++i) {
        // Even cells hold the card and odd cells the pile that followed it.
        d.runtime->poke(mem::gamerecord + 2 * i, moves[i][0]);
        d.runtime->poke(mem::gamerecord + 1 + 2 * i, moves[i][1]);
    }
    // 14 marks three written pairs, two cells beyond the 12 that two laid moves leave.
    d.runtime->poke(mem::lastrecord, 14);
    // 0 makes the player the starter, so the replay opens with You start and the player's card
    // comes first.
    d.runtime->poke(mem::starter, 0);
    d.keys({"y"});
    d.runfrom(zemprog::Step::endofgame);
    EXPECT_EQ(d.spokenAfter("You start"),
              (std::vector<std::string>{"your card ", "10", "pile ", "10", "my card ", "9", "pile ", "19",
                                        "your card ", "king", "pile ", "20", "Do you want to play on?"}));
}

} // namespace
