/*
 * Tests single turns of the game, in Czech unless a test sets the language. Each test deals fixed
 * hands, may poke levels or move records into memory, and queues keys and dialog answers. It then
 * runs from one step and compares what was spoken, how often each side's tone sounded and the
 * memory left behind. The player's tone sounds at each start of the player's turn, so its count
 * shows whether a key restarted the turn. The expected texts bear out the pile rules: a 7 takes 5
 * and only from 10, an ace takes 10 and only from 20, and the pile may not pass 60.
 */
#include <gtest/gtest.h>

#include "runtime/languages.h"
#include "runtime/memorymap.h"
#include "tests/support/gamedriver.h"

namespace {

using Step = zemprog::Step;
using Texts = std::vector<std::string>;

using gamekey::arrow, gamekey::shift;
// Key strings as the driver types them, built once for all tests.
const std::string enter = gamekey::text(gamekey::enter), escape = gamekey::text(gamekey::escape),
                  left = gamekey::text(arrow | gamekey::left), right = gamekey::text(arrow | gamekey::right),
                  shiftleft = gamekey::text(arrow | gamekey::left | shift),
                  shiftright = gamekey::text(arrow | gamekey::right | shift);
// Tones counted by d.count: playertone once at each start of the player's turn, computertone once
// at each computer move, as the expected counts bear out.
constexpr double playertone = 64 * 4000, computertone = 64 * 440;

// One key test: the keys typed in order, every text expected in full, and the sinking levels poked
// before the run. Both levels default to 0, which means not sunk.
struct KeyCase {
    const char* name;
    std::vector<std::string> keys;
    Texts spoken;
    int playerlevel = 0;
    int complevel = 0;
};

class KeyTest : public testing::TestWithParam<KeyCase> {};

// The player holds 8, král and 9 and starts on the 8. None of these keys lays a card or restarts
// the turn, so the player's tone sounds exactly once.
TEST_P(KeyTest, AnswersTheKeyAloud) {
    GameDriver d;
    d.hands({"8", "král", "9"}, {"10"});
    d.runtime->poke(mem::playerlevel, GetParam().playerlevel);
    d.runtime->poke(mem::complevel, GetParam().complevel);
    for (const auto& key : GetParam().keys)
        d.keys({key});
    EXPECT_FALSE(d.runfrom(Step::playerturn));
    EXPECT_EQ(d.spoken(), GetParam().spoken);
    EXPECT_EQ(d.count(playertone), 1);
}

// On the last card, right stays put and says the edge text before the card. Shift with right jumps
// from the first card to the last, 9, and also says the edge. Level 3 reads pás and level 5 reads
// nos.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyTest,
    testing::Values(
        KeyCase{"right_says_the_next_card", {right}, {"král"}},
        KeyCase{"right_on_the_last_card_stays", {right, right, right}, {"král", "9", "Jsi na kraji, ", "9"}},
        KeyCase{"left_on_the_first_card_stays", {left}, {"Jsi na kraji, ", "8"}},
        KeyCase{"shift_right_goes_to_the_last", {shiftright}, {"Jsi na kraji, ", "9"}},
        KeyCase{"shift_left_on_the_first_still_says_the_edge", {shiftleft}, {"Jsi na kraji, ", "8"}},
        KeyCase{"k_says_the_card", {right, "k"}, {"král", "král"}},
        KeyCase{"h_says_the_effect", {"h"}, {"Tato karta ", "zvyšuje o 8"}},
        KeyCase{"escape_does_not_leave", {escape}, {"Z této hry se tak snadno nedostaneš"}},
        KeyCase{"s_says_the_pile", {"s"}, {"0"}}, KeyCase{"unknown_keys_are_silent", {"x", "H", "S"}, {}},
        KeyCase{"p_explains_the_letters",
                {"p"},
                {"Vysvětlení jednotlivých písmen:", "s=kolik je právě na hromádce,",
                 "k=karta, na které právě jsi,", "h=hodnota karty, na které právě jsi,",
                 "j=tvůj stav ponoření,", "t=můj stav ponoření,", "v=vyhledání karty,",
                 "p=popis funkčních písmen."}},
        KeyCase{"j_not_sunk", {"j"}, {"Nejsi ještě namočen"}},
        KeyCase{"j_sunk_to_the_waist", {"j"}, {"Jsi namočen po ", "pás"}, 3, 0},
        KeyCase{"t_not_sunk", {"t"}, {"Nejsem vůbec namočen"}},
        KeyCase{"t_sunk_to_the_nose", {"t"}, {"Jsem namočen po ", "nos"}, 0, 5}),
    [](const testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

// The king's effect is said as raising by one, and the turn starts again. That gives a second
// tone, and the next right again reaches the king from the first card. handpos 2 is the king's
// place, counting the first card as 1.
TEST(PlayerTurn, HOnAKingRestartsTheTurn) {
    GameDriver d;
    d.hands({"8", "král", "9"}, {"10"});
    d.keys({right, "h", right});
    d.runfrom(Step::playerturn);
    EXPECT_EQ(d.spoken(), (Texts{"král", "Tato karta ", "zvyšuje o jednu", "král"}));
    EXPECT_EQ(d.count(playertone), 2);
    EXPECT_EQ(d.game->state().handpos, 2);
}

// One search test: one answer per v, where nullopt is a cancelled dialog, with the texts expected
// and the count of turn starts.
struct SearchCase {
    const char* name;
    std::vector<std::optional<std::string>> answers; // one per "v"
    Texts spoken;
    int turnTones;
};

class SearchTest : public testing::TestWithParam<SearchCase> {};

// The player holds 8, 7 and 9 and the computer holds 10 and kluk, with the pile at 0. The found 9
// makes 9, the computer's 10 makes 19, and the player's next turn gives the second tone. A search
// that finds no held card restarts the turn and adds a tone each time. A found seven that the pile
// refuses does not restart it.
TEST_P(SearchTest, FindsTheNamedCard) {
    GameDriver d;
    d.hands({"8", "7", "9"}, {"10", "kluk"});
    for (const auto& answer : GetParam().answers) {
        d.dialog.answers.push_back(answer);
        d.keys({"v"});
    }
    d.runfrom(Step::playerturn);
    EXPECT_EQ(d.spoken(), GetParam().spoken);
    EXPECT_EQ(d.count(playertone), GetParam().turnTones);
}

// The search prompt, spoken before each answer is read.
const std::string question = "Kterou kartu chceš vyhodit";

INSTANTIATE_TEST_SUITE_P(
    Cases, SearchTest,
    testing::Values(SearchCase{"a_held_card_is_laid", {"9"}, {question, "9", "10", "19"}, 2},
                    SearchCase{"a_card_not_held", {"eso"}, {question, "Tuto kartu nemáš."}, 2},
                    SearchCase{"a_word_that_is_no_card", {"as"}, {question, "Tato karta neexistuje."}, 2},
                    SearchCase{"nothing_at_the_first_search", {""}, {question, "Tato karta neexistuje."}, 2},
                    SearchCase{"cancelled_dialog", {std::nullopt}, {question, "Tato karta neexistuje."}, 2},
                    SearchCase{"nothing_searches_the_previous_answer_again",
                               {"eso", ""},
                               {question, "Tuto kartu nemáš.", question, "Tuto kartu nemáš."},
                               3},
                    SearchCase{"a_found_seven_too_low_is_refused",
                               {"7"},
                               {question, "Tato karta nemůže být za tím použita."},
                               1}),
    [](const testing::TestParamInfo<SearchCase>& info) { return info.param.name; });

// After the refused seven the position stays on it, so k names the 7 and the pile is still 0.
TEST(PlayerTurn, ARefusedSearchLeavesThePositionOnTheCard) {
    GameDriver d;
    d.hands({"8", "7", "9"}, {"10"});
    d.dialog.answers.push_back("7");
    d.keys({"v", "k"});
    d.runfrom(Step::playerturn);
    EXPECT_EQ(d.spoken().back(), "7");
    EXPECT_EQ(d.game->state().pile, 0);
}

// One laying test. Only the first spoken texts are compared, since the computer's reply follows
// them. A pileAfter of -1 skips the check of the recorded pile.
struct LayCase {
    const char* name;
    std::vector<std::string> player;
    double pile;
    std::vector<std::string> keys;
    Texts spokenStart;
    double pileAfter;
    int turnTones;
};

class LayTest : public testing::TestWithParam<LayCase> {};

// The computer holds a single ace. The second cell of the record is the pile left by the player's
// card.
TEST_P(LayTest, FollowsThePileRules) {
    GameDriver d;
    d.hands(GetParam().player, {"eso"}, GetParam().pile);
    for (const auto& key : GetParam().keys)
        d.keys({key});
    d.runfrom(Step::playerturn);
    const Texts spoken = d.spoken();
    const Texts& expected = GetParam().spokenStart;
    ASSERT_GE(spoken.size(), expected.size()) << testing::PrintToString(spoken);
    EXPECT_EQ(Texts(spoken.begin(), spoken.begin() + expected.size()), expected);
    EXPECT_EQ(d.count(playertone), GetParam().turnTones);
    if (GetParam().pileAfter >= 0) {
        EXPECT_EQ(d.runtime->peek(mem::gamerecord + 1), GetParam().pileAfter);
    }
}

// A 7 at 10 leaves 5 and an ace at 20 leaves 10. One point below either, the card is refused and
// the turn goes on, so s says the unchanged 9. An 8 at 52 makes exactly 60. The 9 would make 61,
// so it restarts the turn at the first card: k says 8 and the tone sounds twice.
INSTANTIATE_TEST_SUITE_P(Cases, LayTest,
                         testing::Values(LayCase{"seven_at_ten", {"7", "8"}, 10, {enter}, {"5"}, 5, 1},
                                         LayCase{"seven_at_nine_is_refused_and_the_keys_go_on",
                                                 {"7", "8"},
                                                 9,
                                                 {enter, "s"},
                                                 {"Tato karta nemůže být za tím použita.", "9"},
                                                 -1,
                                                 1},
                                         LayCase{"ace_at_twenty", {"eso", "8"}, 20, {enter}, {"10"}, 10, 1},
                                         LayCase{"ace_at_nineteen_is_refused",
                                                 {"eso", "8"},
                                                 19,
                                                 {enter},
                                                 {"Tato karta nemůže být za tím použita."},
                                                 -1,
                                                 1},
                                         LayCase{
                                             "eight_at_52_makes_60", {"8", "9"}, 52, {enter}, {"60"}, 60, 1},
                                         LayCase{"nine_at_52_restarts_the_turn_at_the_first_card",
                                                 {"8", "9"},
                                                 52,
                                                 {right, enter, "k"},
                                                 {"9", "Tuto kartu teď nemůžeš použít.", "8"},
                                                 -1,
                                                 2}),
                         [](const testing::TestParamInfo<LayCase>& info) { return info.param.name; });

// The kluk on 0 makes 3, and the computer answers with its 10 to make 13. lastrecord 12 marks the
// second pair. The player's hand closes up so eso and 9 stand in slots 1 and 2 and slot 3 is
// empty. The computer's 9 remains in slot 51.
TEST(LayCard, TheMoveIsRecordedAndTheHandCloses) {
    GameDriver d;
    d.hands({"kluk", "eso", "9"}, {"10", "9"}, 0);
    d.keys({enter});
    d.runfrom(Step::playerturn);
    // The player's kluk (3) and the computer's 10 (13): two move pairs.
    EXPECT_EQ(d.runtime->peek(mem::gamerecord), 3);
    EXPECT_EQ(d.runtime->peek(mem::gamerecord + 1), 3);
    EXPECT_EQ(d.runtime->peek(mem::gamerecord + 2), 10);
    EXPECT_EQ(d.runtime->peek(mem::gamerecord + 3), 13);
    EXPECT_EQ(d.runtime->peek(mem::lastrecord), 12);
    EXPECT_EQ(cp1250::toUtf8(d.game->state().cards[1]), "eso");
    EXPECT_EQ(cp1250::toUtf8(d.game->state().cards[2]), "9");
    EXPECT_TRUE(d.game->state().cards[3].empty());
    EXPECT_EQ(cp1250::toUtf8(d.game->state().cards[51]), "9");
    EXPECT_EQ(d.game->state().playercount, 2);
    EXPECT_EQ(d.game->state().complast, 51);
    // The sweep: 21 rising notes for each card.
    EXPECT_EQ(d.count(64 * 600), 2);
    EXPECT_EQ(d.count(64 * 1600), 2);
}

// At 30 the player's ace makes 20 and is recorded as 11, and the computer's ace makes 10, also
// recorded as 11. The player's 7 then makes 5 and is recorded as 5.
TEST(LayCard, AnAceIsRecordedAsElevenAndASevenAsFive) {
    GameDriver d;
    d.hands({"eso", "7"}, {"eso", "eso"}, 30);
    d.keys({enter, enter});
    d.runfrom(Step::playerturn);
    EXPECT_EQ(d.runtime->peek(mem::gamerecord), 11);
    EXPECT_EQ(d.runtime->peek(mem::gamerecord + 1), 20);
    EXPECT_EQ(d.runtime->peek(mem::gamerecord + 2), 11);
    EXPECT_EQ(d.runtime->peek(mem::gamerecord + 3), 10);
    EXPECT_EQ(d.runtime->peek(mem::gamerecord + 4), 5);
    EXPECT_EQ(d.runtime->peek(mem::gamerecord + 5), 5);
}

// At 51 the 10 would make 61 and is passed over. The 9 makes 60 and is chosen over the king, whose
// one would make only 52.
TEST(ComputerTurn, LaysTheHighestCardThatFits) {
    GameDriver d;
    d.hands({"8"}, {"10", "9", "král"}, 51);
    d.runfrom(Step::computerturn);
    EXPECT_EQ(d.spoken().at(0), "9");
    EXPECT_EQ(d.spoken().at(1), "60");
    EXPECT_EQ(d.count(computertone), 1);
    EXPECT_EQ(d.runtime->peek(mem::gamerecord), 9);
    EXPECT_EQ(d.runtime->peek(mem::gamerecord + 1), 60);
}

// An ace needs a pile of 20, so at 15 the computer has nothing to lay and loses at once. It sinks
// to level 1, kotníky, and the pile stays at 15. The queued keys answer the questions after the
// end.
TEST(ComputerTurn, OnlyAcesAtFifteenLosesOnHighCards) {
    GameDriver d;
    d.hands({"8"}, {"eso", "eso"}, 15);
    d.keys({"n", "n", "a"});
    EXPECT_TRUE(d.runfrom(Step::computerturn));
    EXPECT_EQ(d.spoken().at(0), "Mám samé vysoké karty. Vyhrál jsi.");
    EXPECT_EQ(d.spoken().at(1), "Ponořuji se do bahna po ");
    EXPECT_EQ(d.spoken().at(2), "kotníky");
    EXPECT_EQ(d.runtime->peek(mem::complevel), 1);
    EXPECT_EQ(d.game->state().pile, 15);
}

// On 55, the 10 and the 9 would both pass 60, so the player loses before the turn starts. No tone
// sounds, end reason is 2, and the level rises from 4 to 5.
TEST(HighCardCheck, AHandOfHighCardsLoses) {
    GameDriver d;
    d.hands({"10", "9"}, {"8"}, 55);
    d.runtime->poke(mem::playerlevel, 4);
    d.runfrom(Step::playerturn);
    EXPECT_EQ(d.spoken().at(0), "Máš samé vysoké karty. Prohrál jsi.");
    EXPECT_EQ(d.runtime->peek(mem::endreason), 2);
    EXPECT_EQ(d.runtime->peek(mem::playerlevel), 5);
    EXPECT_EQ(d.count(playertone), 0);
}

struct SinkingLineCase {
    const char* name;
    int languagebase;
    const char* line;
};

class SinkingLineTest : public testing::TestWithParam<SinkingLineCase> {};

// The live sinking is three prints on one line; the voice and the screen reader read the level's word
// as a word of its own only with the blank before it.
TEST_P(SinkingLineTest, TheLevelsWordFollowsABlank) {
    // Level 4 and a losing hand sink the player to level 5, whose word is nos. All 24 rows are
    // searched for the line.
    GameDriver d;
    d.game->setoptions({.languagebase = GetParam().languagebase});
    d.hands({"10", "9"}, {"8"}, 55);
    d.runtime->poke(mem::playerlevel, 4);
    d.runfrom(Step::playerturn);
    bool found = false;
    for (int row = 0; row < 24; ++row)
        found = found || d.screenLine(row).rfind(GetParam().line, 0) == 0;
    EXPECT_TRUE(found) << GetParam().line;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SinkingLineTest,
    testing::Values(SinkingLineCase{"czech", language::czechbase, "Ponořuješ se do bahna po nos."},
                    SinkingLineCase{"english", language::englishbase,
                                    "You sink into the mud up to your nose."},
                    SinkingLineCase{"slovak", language::slovakbase, "Ponáraš sa do bahna po nos."}),
    [](const testing::TestParamInfo<SinkingLineCase>& info) { return info.param.name; });

// One hand at one pile, and whether any of its cards can be laid.
struct LowCardCase {
    const char* name;
    std::vector<std::string> hand;
    double pile;
    bool canPlay;
};

class LowCardTest : public testing::TestWithParam<LowCardCase> {};

// A 7 or an ace that the pile does not allow is no card to play: the player sinks at once, rather than
// having every card refused until the game ends by slowness.
TEST_P(LowCardTest, SevensAndAcesCountOnlyWhereThePileAllowsThem) {
    // A playable hand lays with one enter, gets its one tone and no losing text. An unplayable
    // hand loses at once with end reason 2 and no tone.
    GameDriver d;
    d.hands(GetParam().hand, {"8"}, GetParam().pile);
    if (GetParam().canPlay) d.keys({enter});
    d.runfrom(Step::playerturn);
    if (GetParam().canPlay) {
        EXPECT_EQ(d.count(playertone), 1);
        EXPECT_NE(d.spoken().at(0), "Máš samé vysoké karty. Prohrál jsi.");
    } else {
        EXPECT_EQ(d.spoken().at(0), "Máš samé vysoké karty. Prohrál jsi.");
        EXPECT_EQ(d.runtime->peek(mem::endreason), 2);
        EXPECT_EQ(d.count(playertone), 0);
    }
}

// At 9 neither a 7 nor an ace fits, but a king's one makes 10, so a hand that holds a king plays.
INSTANTIATE_TEST_SUITE_P(Cases, LowCardTest,
                         testing::Values(LowCardCase{"ace_below_twenty", {"eso"}, 15, false},
                                         LowCardCase{"ace_at_twenty", {"eso"}, 20, true},
                                         LowCardCase{"seven_below_ten", {"7"}, 9, false},
                                         LowCardCase{"seven_at_ten", {"7"}, 10, true},
                                         LowCardCase{"sevens_and_aces_at_nine", {"7", "eso", "7"}, 9, false},
                                         LowCardCase{"a_king_beside_them_plays", {"eso", "král"}, 9, true}),
                         [](const testing::TestParamInfo<LowCardCase>& info) { return info.param.name; });

// The 8 empties the player's hand, so the player wins and the computer sinks to kotníky. The
// replay is then offered, and the computer never moves.
TEST(EmptyHand, ThePlayersLastCardWins) {
    GameDriver d;
    d.hands({"8"}, {"10", "9"});
    d.keys({enter});
    d.runfrom(Step::playerturn);
    EXPECT_EQ(d.spoken(),
              (Texts{"8", "Právě jsi vyhodil poslední kartu. Jsi vítěz.", "Ponořuji se do bahna po ",
                     "kotníky", "Chceš si přehrát záznam právě dokončené hry?"}));
    EXPECT_EQ(d.count(computertone), 0);
}

// The computer's 9 on 0 is said twice, first as the card and then as the pile. Emptying its hand
// wins, and the player sinks to level 1.
TEST(EmptyHand, TheComputersLastCardWins) {
    GameDriver d;
    d.hands({"8"}, {"9"});
    d.runfrom(Step::computerturn);
    EXPECT_EQ(d.spoken(),
              (Texts{"9", "9", "Právě jsem vyhodil poslední kartu. Jsem vítěz.", "Ponořuješ se do bahna po ",
                     "kotníky", "Chceš si přehrát záznam právě dokončené hry?"}));
    EXPECT_EQ(d.runtime->peek(mem::playerlevel), 1);
}

// One slowness test: the idle runs, the warnings expected, whether the game ends, and the patience
// option.
struct SlowCase {
    const char* name;
    std::vector<int> idleRuns; // polls without a key, with one key "x" between runs
    int warnings;
    bool ended;
    Patience patience = Patience::standard;
};

class SlownessTest : public testing::TestWithParam<SlowCase> {};

// Each run idles for the given polls, and the x between runs is a key that says nothing but starts
// the wait over. An end by slowness sets end reason 5 and finishes on the question about keeping
// the sinking levels.
TEST_P(SlownessTest, WarnsTwiceThenGivesUp) {
    GameDriver d;
    d.hands({"8"}, {"9"});
    d.game->setoptions({.patience = GetParam().patience});
    for (size_t i = 0; i < GetParam().idleRuns.size(); ++i) {
        if (i > 0) d.keys({"x"});
        d.idle(GetParam().idleRuns[i]);
    }
    d.runfrom(Step::playerturn);
    const Texts spoken = d.spoken();
    EXPECT_EQ(std::count(spoken.begin(), spoken.end(), "Nějak dlouho ti to trvá"), GetParam().warnings);
    const bool ended = std::count(spoken.begin(), spoken.end(), "Jsi strašně pomalý. S tebou nehraji.") == 1;
    EXPECT_EQ(ended, GetParam().ended);
    if (ended) {
        EXPECT_EQ(d.runtime->peek(mem::endreason), 5);
        EXPECT_EQ(spoken.back(), "Chceš ponechat v paměti stav ponoření?");
    }
}

// At 20 ms a tick, standard patience stays quiet for 400 ticks, 8 seconds. It warns at ticks 401
// and 801 and ends at 1200, and twice ends at 2399. After 450 ticks and one warning, a key starts
// over, so 1199 more ticks give two more warnings, three in all. Unlimited stays quiet for 180000
// ticks, an hour.
INSTANTIATE_TEST_SUITE_P(
    Cases, SlownessTest,
    testing::Values(SlowCase{"quiet_for_399_ticks", {400}, 0, false},
                    SlowCase{"first_warning_after_8_seconds", {401}, 1, false},
                    SlowCase{"second_warning_after_16_seconds", {801}, 2, false},
                    SlowCase{"one_tick_short_of_the_end", {1199}, 2, false},
                    SlowCase{"the_end_after_about_24_seconds", {1200}, 2, true},
                    SlowCase{"a_key_after_a_warning_starts_over", {450, 1199}, 3, false},
                    SlowCase{"and_two_more_warnings_end_it", {450, 1200}, 3, true},
                    SlowCase{"twice_quiet_for_16_seconds", {800}, 0, false, Patience::twice},
                    SlowCase{"twice_first_warning", {801}, 1, false, Patience::twice},
                    SlowCase{"twice_one_tick_short", {2398}, 2, false, Patience::twice},
                    SlowCase{"twice_the_end_after_48_seconds", {2399}, 2, true, Patience::twice},
                    SlowCase{"twice_a_key_starts_over", {801, 2398}, 3, false, Patience::twice},
                    SlowCase{"twice_a_key_after_an_odd_tick", {802, 2398}, 3, false, Patience::twice},
                    SlowCase{"no_limit_an_hour", {180000}, 0, false, Patience::unlimited}),
    [](const testing::TestParamInfo<SlowCase>& info) { return info.param.name; });

// A host that wakes the waiting game only for the ticks it acts on (the browser's, where every wake-up
// costs): the same warnings at the same ticks, and the same end.
class SparseClockDriver : public GameDriver {
public:
    // With the clock on, this host skips the idle wake-ups. It fires the timer directly for as
    // many ticks as the game says pass before one matters, and at that point the game must report
    // that the clock matters. With the clock off it waits as the base driver does.
    void waitForEvents() override {
        if (!clockOn) return GameDriver::waitForEvents();
        for (int ticks = game->ticksuntilmatters(); ticks > 0; --ticks)
            game->castimerTimer();
        EXPECT_TRUE(game->clockmatters());
    }
};

class SparseClockTest : public testing::TestWithParam<Patience> {};

// The every-tick driver idles through 1200 or 2400 polls, while the sparse one needs only six
// waits. Both get the same hands and patience and must say the same texts.
TEST_P(SparseClockTest, WarnsAndEndsAsAClockThatWakesTheGameEveryTick) {
    GameDriver every;
    SparseClockDriver sparse;
    every.idle(GetParam() == Patience::twice ? 2400 : 1200);
    // The turn's first look for a key, then the ticks before and at each of the three limits.
    sparse.idle(6);
    for (GameDriver* d : {&every, static_cast<GameDriver*>(&sparse)}) {
        d->hands({"8"}, {"9"});
        d->game->setoptions({.patience = GetParam()});
        d->runfrom(Step::playerturn);
    }
    EXPECT_EQ(sparse.spoken(), every.spoken());
    EXPECT_EQ(sparse.spoken().back(), "Chceš ponechat v paměti stav ponoření?");
}

INSTANTIATE_TEST_SUITE_P(Patiences, SparseClockTest, testing::Values(Patience::standard, Patience::twice));

// Without a limit nothing wakes the waiting game: its clock stays off, and a host that asks when the next
// tick matters gets a time its own timer can be set to (a browser's is at most 2^31 - 1 ms).
TEST(SparseClock, WithoutALimitTheClockStaysOff) {
    // With no limit, two idle polls leave the clock off and the game not needing it.
    GameDriver d;
    d.hands({"8"}, {"9"});
    d.game->setoptions({.patience = Patience::unlimited});
    d.idle(2);
    d.runfrom(Step::playerturn);
    EXPECT_FALSE(d.clockOn);
    EXPECT_FALSE(d.game->clockmatters());
    // At 20 ms a tick, the time until the next tick that matters must stay within 2147483647 ms,
    // which is at most 107374182 ticks.
    constexpr long long browserTimerLimitMs = 2147483647, tickMs = 20;
    EXPECT_LE(d.game->ticksuntilmatters() * tickMs, browserTimerLimitMs);
}

} // namespace
