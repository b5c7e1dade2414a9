/*
 * Tests the start checks, drowning, the keep-state question, and the end-of-game replay and
 * continue flow. Each test pokes memory through GameDriver, queues key answers, runs from a Step,
 * and then compares the spoken texts, the counted tones and memory.
 */
#include <gtest/gtest.h>

#include "runtime/memorymap.h"
#include "tests/support/gamedriver.h"

namespace {

using Step = zemprog::Step;
using Texts = std::vector<std::string>;

// Tones are compared as rates of 64 times a frequency: 256000 for the player and 28160 for the
// computer.
constexpr double playertone = 64 * 4000, computertone = 64 * 440;
const std::string replayQuestion = "Chceš si přehrát záznam právě dokončené hry?";
const std::string continueQuestion = "Chceš pokračovat ve hře?";
const std::string keepQuestion = "Chceš ponechat v paměti stav ponoření?";

struct StartCase {
    const char* name;
    int complevel;
    int playerlevel;
    const char* message; // nullptr: a game begins
    int complevelAfter;
    int playerlevelAfter;
};

class StartChecksTest : public testing::TestWithParam<StartCase> {};

TEST_P(StartChecksTest, DrownedSidesBlockTheGame) {
    GameDriver d;
    d.runtime->poke(mem::complevel, GetParam().complevel);
    d.runtime->poke(mem::playerlevel, GetParam().playerlevel);
    // "a" answers the keep question when the start is blocked.
    d.keys({"a"});
    d.runfrom(Step::startgame);
    const Texts spoken = d.spoken();
    EXPECT_EQ(spoken.at(0), "Karetní hra Kalvo 60;");
    if (GetParam().message) {
        EXPECT_EQ(spoken, (Texts{"Karetní hra Kalvo 60;", GetParam().message, keepQuestion}));
    } else {
        EXPECT_EQ(spoken.at(1), "Rozdávám.");
    }
    EXPECT_EQ(d.runtime->peek(mem::complevel), GetParam().complevelAfter);
    EXPECT_EQ(d.runtime->peek(mem::playerlevel), GetParam().playerlevelAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartChecksTest,
    testing::Values(
        StartCase{"computer_drowned", 6, 2,
                  "Já jsem utopen v bahně. Aby si mě vytáhnul, musíš vymazat stav hry z paměti.", 6, 2},
        StartCase{"player_drowned", 1, 6,
                  "Jsi utopen v bahně. Vyplavat můžeš pouze tehdy, když vymažeš stav hry z paměti.", 1, 6},
        StartCase{"both_drowned", 6, 6,
                  "Oba jsme utopeni v hovnech. Vyplaveme pouze tehdy, když vymažeš stav hry z paměti.", 6, 6},
        StartCase{"player_level_above_six_is_repaired", 3, 9, nullptr, 0, 0},
        StartCase{"computer_level_above_six_is_repaired", 200, 4, nullptr, 0, 0},
        StartCase{"levels_in_range_stay", 2, 5, nullptr, 2, 5}),
    [](const testing::TestParamInfo<StartCase>& info) { return info.param.name; });

struct DrownCase {
    const char* name;
    bool computerLoses;
    const char* message;
};

class DrowningTest : public testing::TestWithParam<DrownCase> {};

TEST_P(DrowningTest, TheFifthLossDrownsAndAsksTheKeepQuestionAtOnce) {
    GameDriver d;
    // Level 5 plus one loss gives 6, the drowned level checked below.
    d.runtime->poke(GetParam().computerLoses ? mem::complevel : mem::playerlevel, 5);
    d.keys({"a"});
    EXPECT_TRUE(d.runfrom(GetParam().computerLoses ? Step::sinkcomputer : Step::sinkplayer));
    EXPECT_EQ(d.spoken(), (Texts{GetParam().message, keepQuestion}));
    EXPECT_EQ(d.runtime->peek(GetParam().computerLoses ? mem::complevel : mem::playerlevel), 6);
    // "a" keeps the levels, with three rising tones.
    EXPECT_EQ(d.count(64 * 400), 1);
    EXPECT_EQ(d.count(64 * 600), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DrowningTest,
    testing::Values(DrownCase{"computer", true, "Utopil jsem se v bahně. Jsem úplně poražen. Gratuluji ti!"},
                    DrownCase{"player", false, "Utopil jsi se v bahně. Tím pro tebe hra končí."}),
    [](const testing::TestParamInfo<DrownCase>& info) { return info.param.name; });

TEST(Drowning, AKeptDrownedLevelStopsTheNextRun) {
    GameDriver d;
    d.runtime->poke(mem::complevel, 5);
    d.keys({"a"});
    d.runfrom(Step::sinkcomputer);
    // Clears the first run's texts, so only the second run's texts are compared.
    d.speaker.spoken.clear();
    d.keys({"a"});
    // The kept level 6 blocks the full run at its start checks, with the computer's message.
    EXPECT_TRUE(d.run());
    EXPECT_EQ(d.spoken(),
              (Texts{"Karetní hra Kalvo 60;",
                     "Já jsem utopen v bahně. Aby si mě vytáhnul, musíš vymazat stav hry z paměti.",
                     keepQuestion}));
}

struct KeepCase {
    const char* name;
    std::vector<std::string> answers;
    bool kept;
    int asked = 1; // how often the question was heard
};

class KeepQuestionTest : public testing::TestWithParam<KeepCase> {};

TEST_P(KeepQuestionTest, AKeepsNErasesAnyOtherKeyAsksAgain) {
    GameDriver d;
    d.runtime->poke(mem::complevel, 3);
    d.runtime->poke(mem::playerlevel, 2);
    for (const auto& answer : GetParam().answers)
        d.keys({answer});
    EXPECT_TRUE(d.runfrom(Step::keepquestion));
    EXPECT_EQ(d.runtime->peek(mem::complevel), GetParam().kept ? 3 : 0);
    EXPECT_EQ(d.runtime->peek(mem::playerlevel), GetParam().kept ? 2 : 0);
    // The keep question repeated as many times as it was asked.
    Texts heard(GetParam().asked, keepQuestion);
    if (GetParam().kept) {
        EXPECT_EQ(d.spoken(), heard);
        // Keeping plays three sounds starting with snd11, while erasing plays one chord of four
        // ending with snd43.
        EXPECT_EQ(d.waves.played.size(), 3u);
        EXPECT_EQ(d.waves.played.at(0).item, "snd11");
    } else {
        heard.push_back("stav ponoření vymazán.");
        EXPECT_EQ(d.spoken(), heard);
        EXPECT_EQ(d.waves.played.size(), 4u); // one chord of four
        EXPECT_EQ(d.waves.played.at(3).item, "snd43");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, KeepQuestionTest,
                         testing::Values(KeepCase{"a_keeps", {"a"}, true}, KeepCase{"n_erases", {"n"}, false},
                                         KeepCase{"the_pile_letter_asks_again", {"s", "a"}, true, 2},
                                         KeepCase{
                                             "capital_a_and_enter_ask_again", {"A", "\r", "n"}, false, 3}),
                         [](const testing::TestParamInfo<KeepCase>& info) { return info.param.name; });

TEST(EndOfGame, DecliningTheReplayClearsTheRecordAreaAndNothingElse) {
    GameDriver d;
    // Values of 7 placed around the game area, 10 beyond each end, show that only
    // recordarea..gameend is cleared.
    for (int address = mem::gamebase - 10; address <= mem::gameend + 10; ++address)
        d.runtime->poke(address, 7);
    // "n" declines the replay, "n" declines continuing, and "a" keeps the levels.
    d.keys({"n", "n", "a"});
    d.game->setCastimer(&d);
    // The driver stands in as the timer, with the clock running, so the test can show the end of
    // game stops it.
    d.clockOn = true;
    EXPECT_TRUE(d.runfrom(Step::endofgame));
    EXPECT_FALSE(d.clockOn);
    for (int address = mem::gamebase - 10; address <= mem::gameend + 10; ++address)
        EXPECT_EQ(d.runtime->peek(address), address >= mem::recordarea && address <= mem::gameend ? 0 : 7)
            << address;
    EXPECT_EQ(d.spoken(), (Texts{replayQuestion, continueQuestion, keepQuestion}));
}

TEST(EndOfGame, ContinuingStartsANewDealWithTheTuneFromItsStart) {
    GameDriver d;
    // Two reads move the tune past its start. Continuing must begin it again at 440 and reach 470
    // by the fourth play.
    d.runtime->readnum(); // the tune was somewhere in its middle
    d.runtime->readnum();
    // "x" is taken as no at the replay question, and "a" continues the game.
    d.keys({"x", "a"});
    d.runfrom(Step::endofgame);
    const Texts spoken = d.spoken();
    EXPECT_EQ(Texts(spoken.begin(), spoken.begin() + 5),
              (Texts{replayQuestion, continueQuestion, "Stejně to prohraješ.", "Karetní hra Kalvo 60;",
                     "Rozdávám."}));
    ASSERT_GE(d.waves.played.size(), 4u);
    EXPECT_EQ(d.waves.played[0].rate, 64 * 440);
    EXPECT_EQ(d.waves.played[3].rate, 64 * 470);
}

// A finished game of three moves: the player's 10, the computer's 9, the player's king.
void recordGame(GameDriver& d, int starter, int endreason) {
    // Each move is a pair: the first value is spoken as a card (1 as "král") and the second as a
    // number. The pairs are stored at gamerecord + 2i and gamerecord + 2i + 1.
    const int moves[][2] = {{10, 10}, {9, 19}, {1, 20}};
    for (int i = 0; i < 3; ++i) {
        d.runtime->poke(mem::gamerecord + 2 * i, moves[i][0]);
        d.runtime->poke(mem::gamerecord + 1 + 2 * i, moves[i][1]);
    }
    d.runtime->poke(mem::lastrecord, 14);
    d.runtime->poke(mem::starter, starter);
    d.runtime->poke(mem::endreason, endreason);
    d.runtime->poke(mem::complevel, 2);
    d.runtime->poke(mem::playerlevel, 3);
}

struct ReplayCase {
    const char* name;
    int endreason;
    Texts ending;    // what follows the moves
    bool askedAgain; // the replay question comes again
};

class ReplayTest : public testing::TestWithParam<ReplayCase> {};

TEST_P(ReplayTest, PlaysTheMovesBackAndEndsByTheReason) {
    GameDriver d;
    recordGame(d, 0, GetParam().endreason);
    d.keys({"a"});
    d.runfrom(Step::endofgame);
    Texts expected = {
        replayQuestion, "Přehrávám ti minulou hru.", "Začínáš", "10", "10", "9", "19", "král", "20"};
    expected.insert(expected.end(), GetParam().ending.begin(), GetParam().ending.end());
    // End reasons 1, 2 and 5 bring the replay question back, while reason 0 goes on to the
    // continue question.
    expected.push_back(GetParam().askedAgain ? replayQuestion : continueQuestion);
    const Texts spoken = d.spoken();
    ASSERT_GE(spoken.size(), expected.size());
    EXPECT_EQ(Texts(spoken.begin(), spoken.begin() + expected.size()), expected);
    // The starter's tone, then after every move the other side's tone.
    EXPECT_EQ(d.count(playertone), 2);
    EXPECT_EQ(d.count(computertone), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplayTest,
    testing::Values(ReplayCase{"computer_had_high_cards",
                               1,
                               {"Mám samé vysoké karty. Vyhrál jsi.", "Ponořuji se do bahna po ", "kolena"},
                               true},
                    ReplayCase{"player_had_high_cards",
                               2,
                               {"Máš samé vysoké karty. Prohrál jsi.", "Ponořuješ se do bahna po ", "pás"},
                               true},
                    ReplayCase{"player_too_slow", 5, {"Byl jsi moc pomalý, a proto jsem ukončil hru."}, true},
                    ReplayCase{"ended_by_an_empty_hand", 0, {}, false}),
    [](const testing::TestParamInfo<ReplayCase>& info) { return info.param.name; });

TEST(Replay, EveryReplayOpensWithTheSameStarterAndTones) {
    GameDriver d;
    recordGame(d, 0, 0);
    d.keys({"a"});
    d.runfrom(Step::endofgame);
    // A replay leaves the starter at 0, so a second replay opens the same way.
    EXPECT_EQ(d.runtime->peek(mem::starter), 0);
    d.speaker.spoken.clear();
    d.waves.played.clear();
    d.keys({"a"});
    d.runfrom(Step::endofgame);
    EXPECT_EQ(d.spoken().at(2), "Začínáš");
    EXPECT_EQ(d.count(playertone), 2);
    EXPECT_EQ(d.count(computertone), 2);
}

TEST(Replay, ANewGameForgetsTheEndReasonOfTheGameBefore) {
    GameDriver d;
    d.runtime->poke(mem::endreason, 5); // the last game ended by slowness
    // Enough empty key answers for the run to proceed; the new game must reset the end reason to
    // 0.
    for (int i = 0; i < 300; ++i)
        d.keys({""});
    d.runfrom(Step::startgame);
    EXPECT_GT(d.spoken().size(), 2u);
    EXPECT_EQ(d.spoken().at(1), "Rozdávám.");
    EXPECT_EQ(d.runtime->peek(mem::endreason), 0);
}

TEST(Replay, AClearedRecordStopsAtOnce) {
    GameDriver d;
    // "a" asks for the replay of the cleared record, "n" declines continuing, and "a" keeps the
    // levels.
    d.keys({"a", "n", "a"});
    EXPECT_TRUE(d.runfrom(Step::endofgame));
    // The cleared starter byte reads as the player's start; the first pair ends the moves.
    EXPECT_EQ(d.spoken(), (Texts{replayQuestion, "Přehrávám ti minulou hru.", "Začínáš", continueQuestion,
                                 keepQuestion}));
}

} // namespace
