// Plays many whole games with random keys and checks the game's bookkeeping after every move.
#include <gtest/gtest.h>
#include <random>

#include "runtime/memorymap.h"
#include "tests/support/gamedriver.h"

namespace {

// Feeds random keys for as long as the game asks; a script that never runs out.
class RandomPlayer : public GameDriver {
public:
    explicit RandomPlayer(uint64_t seed) : keys_(seed) {}

    void processPending() override {
        ++polls;
        static const std::vector<std::string> keys = {
            code(13),  code(13),  code(13), code(13), code(136), code(136), code(132),
            code(148), code(152), "s",      "h",      "k",       "j",       "t",
            "p",       "x",       code(27), "v",      "a",       "n",       ""};
        std::uniform_int_distribution<size_t> pick(0, keys.size() - 1);
        const std::string& key = keys[pick(keys_)];
        if (key == "v") {
            static const std::vector<std::string> answers = {"7", "8", "9", "10", "kluk", "eso", "as", ""};
            dialog.answers.push_back(cp1250::fromUtf8(answers[pick(keys_) % answers.size()]));
        }
        if (!key.empty()) runtime->keybuffer = key;
    }

private:
    std::mt19937_64 keys_;
};

TEST(Soak, ThousandsOfRandomGamesKeepTheirBooks) {
    int games = 0;
    int moves = 0;
    for (uint64_t seed = 1; games < 1000; ++seed) {
        RandomPlayer player(seed);
        player.seedValue = seed;
        zemprog& game = *player.game;
        Runtime& runtime = *player.runtime;
        int movesThisGame = 0;
        game.onMove = [&] {
            if (game.recordaddr == mem::gamerecord) movesThisGame = 0; // a new game within the run
            ++moves;
            ++movesThisGame;
            ASSERT_GE(game.pile, 0);
            ASSERT_LE(game.pile, 60);
            // Every card is in one hand or on the pile.
            int held = 0;
            for (int p = 1; p <= 16; ++p)
                held += !game.cards[p].empty();
            for (int p = 51; p <= 66; ++p)
                held += !game.cards[p].empty();
            for (int p : {0, 17, 32, 33, 50, 67, 82, 100})
                ASSERT_TRUE(game.cards[p].empty()) << p;
            ASSERT_EQ(held + movesThisGame, 32);
            // The move pair was written where the record says.
            ASSERT_EQ(game.recordaddr, mem::recordarea + 2 * movesThisGame);
            ASSERT_EQ(runtime.peek(mem::lastrecord), game.recordaddr - mem::gamebase);
            ASSERT_EQ(runtime.peek(game.recordaddr + 1), game.pile);
            ASSERT_LE(movesThisGame, 31);
        };
        const std::string deal = cp1250::fromUtf8("Rozdávám.");
        ASSERT_TRUE(player.run());
        games +=
            static_cast<int>(std::count(player.speaker.spoken.begin(), player.speaker.spoken.end(), deal));
        ASSERT_LE(game.maxdepth, 1);
    }
    EXPECT_GT(moves, 10000);
}

} // namespace
