/*
 * Tests dealing through GameDriver. Seeding, resetting and dealing fill card positions 1 to 32.
 * The tests check the card counts, the positions that must stay empty, and the wait time per
 * chord. They also check that sorting moves the computer's hand to 51..66 in rank order, that one
 * seed always gives the same deal and tune, and the tune's opening rates. The starter is chosen by
 * the count of tens, with a random draw breaking a tie.
 */
#include <gtest/gtest.h>
#include <map>

#include "runtime/memorymap.h"
#include "tests/support/gamedriver.h"

namespace {

using Step = zemprog::Step;

// Converts positions from..to inclusive to UTF-8, so the cards compare with the literals in this
// file.
std::vector<std::string> utf8(const std::array<std::string, 101>& cards, int from, int to) {
    std::vector<std::string> result;
    for (int p = from; p <= to; ++p)
        result.push_back(cp1250::toUtf8(cards[p]));
    return result;
}

void deal(GameDriver& d, uint64_t seed) {
    // The seed is set before reset and deal, so the shuffle and the tune can be reproduced.
    d.runtime->seedrandom(seed);
    d.game->resetgame();
    d.game->dealcards();
}

TEST(Deal, EveryNameFourTimesAndNothingElse) {
    GameDriver d;
    deal(d, 42);
    std::map<std::string, int> counts;
    for (const auto& card : utf8(d.game->state().cards, 1, 32))
        ++counts[card];
    EXPECT_EQ(
        counts,
        (std::map<std::string, int>{
            {"7", 4}, {"8", 4}, {"9", 4}, {"10", 4}, {"kluk", 4}, {"dáma", 4}, {"král", 4}, {"eso", 4}}));
    // Spot checks on positions outside 1..32 that the deal must leave empty.
    for (int p : {0, 33, 50, 51, 100})
        EXPECT_TRUE(d.game->state().cards[p].empty()) << p;
    // Each draw plays one chord and waits 100 ms, also when the card was dealt already.
    EXPECT_GE(d.slept, 32 * 100);
    // Each chord is four wave plays, so the sleep total is 100 ms per four plays. For example, 160
    // plays mean 4000 ms.
    EXPECT_EQ(d.slept, 100 * static_cast<long>(d.waves.played.size() / 4));
}

TEST(Deal, TheComputersHandIsSortedByRank) {
    GameDriver d;
    deal(d, 7);
    const auto dealt = utf8(d.game->state().cards, 17, 32);
    d.game->sortcomputercards();
    // Sorting moves the computer's cards from 17..32 to 51..66 and empties the old positions, as
    // checked below.
    const auto sorted = utf8(d.game->state().cards, 51, 66);
    for (int p = 17; p <= 32; ++p)
        EXPECT_TRUE(d.game->state().cards[p].empty());
    // The order runs from the lowest rank to the highest, as this test defines it.
    const std::vector<std::string> order = {"10", "9", "8", "kluk", "dáma", "král", "7", "eso"};
    auto rank = [&](const std::string& card) {
        return std::find(order.begin(), order.end(), card) - order.begin();
    };
    EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end(),
                               [&](const auto& a, const auto& b) { return rank(a) < rank(b); }));
    // The sorted hand holds exactly the dealt cards, with nothing lost or added.
    EXPECT_TRUE(std::is_permutation(dealt.begin(), dealt.end(), sorted.begin()));
}

TEST(Deal, TheSameSeedGivesTheSameDealAndTune) {
    GameDriver first, second;
    deal(first, 99);
    deal(second, 99);
    EXPECT_EQ(first.game->state().cards, second.game->state().cards);
    ASSERT_EQ(first.waves.played.size(), second.waves.played.size());
    for (size_t i = 0; i < first.waves.played.size(); ++i)
        EXPECT_EQ(first.waves.played[i].rate, second.waves.played[i].rate);
}

TEST(Deal, TheTuneRestartsAfterTheClosingGroup) {
    GameDriver d;
    deal(d, 3);
    std::vector<double> rates;
    for (size_t i = 0; i < 16; ++i)
        rates.push_back(d.waves.played[i].rate);
    // Group 1; group 2 (zeros sound as 2); the closing group with its -1 made 0; group 1 again.
    EXPECT_EQ(rates, (std::vector<double>{28160, 28800, 29440, 30080, 32000, 128, 128, 128, 128, 19200, 128,
                                          128, 28160, 28800, 29440, 30080}));
    // The tune's first chord uses the sound item snd13.
    EXPECT_EQ(d.waves.played[0].item, "snd13");
}

struct StarterCase {
    const char* name;
    std::vector<std::string> player;
    std::vector<std::string> computer;
    int starter;
};

class ChooseStarterTest : public testing::TestWithParam<StarterCase> {};

TEST_P(ChooseStarterTest, MoreTensStart) {
    GameDriver d;
    d.hands(GetParam().player, GetParam().computer);
    d.runfrom(Step::choosestarter);
    // A starter of 0 means the player starts and 1 means the computer does, as the spoken check
    // below confirms.
    EXPECT_EQ(d.runtime->peek(mem::starter), GetParam().starter);
    EXPECT_EQ(d.spoken().at(0), GetParam().starter == 0 ? "Začínáš" : "Začínám");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChooseStarterTest,
    testing::Values(StarterCase{"player_more_tens", {"10", "10", "8"}, {"10", "9", "8"}, 0},
                    StarterCase{"computer_more_tens", {"9", "8"}, {"10", "9"}, 1}),
    [](const testing::TestParamInfo<StarterCase>& info) { return info.param.name; });

TEST(ChooseStarter, EqualTensAreDecidedByOneDraw) {
    for (uint64_t seed = 1; seed <= 6; ++seed) {
        GameDriver d;
        d.hands({"8"}, {"9"});
        d.runtime->seedrandom(seed);
        std::mt19937_64 generator(seed);
        // The expected side is worked out with the same generator and distribution, so this test
        // holds only while seedrandom seeds a mt19937_64 and the first draw is a uniform value in
        // [0, 1). A draw below 0.5 means the player starts.
        const bool playerStarts = std::uniform_real_distribution<double>(0.0, 1.0)(generator) < 0.5;
        d.runfrom(Step::choosestarter);
        EXPECT_EQ(d.runtime->peek(mem::starter), playerStarts ? 0 : 1) << "seed " << seed;
    }
}

} // namespace
