// Plays many whole games with random keys and checks the game's bookkeeping whenever it asks for a key.
#include <gtest/gtest.h>
#include <random>

#include "runtime/memorymap.h"
#include "tests/support/gamedriver.h"

namespace {

using namespace gamekey;

// Feeds random keys for as long as the game asks; a script that never runs out. At every poll of a key
// the game stands between two moves, so its books must balance.
class RandomPlayer : public GameDriver {
public:
    explicit RandomPlayer(uint64_t seed) : keys_(seed) {}

    void processPending() override {
        ++polls;
        checkBooks();
        static const std::vector<std::string> keys = {text(enter),
                                                      text(enter),
                                                      text(enter),
                                                      text(enter),
                                                      text(arrow | right),
                                                      text(arrow | right),
                                                      text(arrow | left),
                                                      text(arrow | left | shift),
                                                      text(arrow | right | shift),
                                                      "s",
                                                      "h",
                                                      "k",
                                                      "j",
                                                      "t",
                                                      "p",
                                                      "x",
                                                      text(escape),
                                                      "v",
                                                      "a",
                                                      "n",
                                                      ""};
        std::uniform_int_distribution<size_t> pick(0, keys.size() - 1);
        const std::string& key = keys[pick(keys_)];
        if (key == "v") {
            static const std::vector<std::string> answers = {"7", "8", "9", "10", "kluk", "eso", "as", ""};
            dialog.answers.push_back(cp1250::fromUtf8(answers[pick(keys_) % answers.size()]));
        }
        if (!key.empty()) runtime->setkeybuffer(key);
    }

    int moves = 0;

private:
    void checkBooks() {
        const GameState& game = game_().state();
        if (game.recordaddr < mem::recordarea) return; // no game dealt yet
        const int movesThisGame = static_cast<int>(game.recordaddr - mem::recordarea) / 2;
        if (game.recordaddr > lastRecord_) moves += static_cast<int>(game.recordaddr - lastRecord_) / 2;
        lastRecord_ = game.recordaddr;
        ASSERT_GE(game.pile, 0);
        ASSERT_LE(game.pile, pilelimit);
        // Every card is in one hand or on the pile.
        int held = 0;
        for (int p = hand::playerfirst; p <= hand::playerlast; ++p)
            held += !game.cards[p].empty();
        for (int p = hand::computerfirst; p <= hand::computerlast; ++p)
            held += !game.cards[p].empty();
        for (int p : {0, 17, 32, 33, 50, 67, 82, 100})
            ASSERT_TRUE(game.cards[p].empty()) << p;
        ASSERT_EQ(held + movesThisGame, deckSize);
        ASSERT_LE(movesThisGame, deckSize - 1);
        // No move yet, or the record wiped after a game whose replay was declined.
        if (movesThisGame == 0 || runtime->peek(mem::lastrecord) == 0) return;
        // The last move pair was written where the record says, with the pile as it stands.
        ASSERT_EQ(runtime->peek(mem::lastrecord), game.recordaddr - mem::gamebase);
        ASSERT_EQ(runtime->peek(game.recordaddr + 1), game.pile);
    }
    const zemprog& game_() const { return *game; }

    std::mt19937_64 keys_;
    double lastRecord_ = mem::recordarea;
};

TEST(Soak, ThousandsOfRandomGamesKeepTheirBooks) {
    int games = 0;
    int moves = 0;
    for (uint64_t seed = 1; games < 1000 && !testing::Test::HasFailure(); ++seed) {
        RandomPlayer player(seed);
        player.seedValue = seed;
        const std::string deal = cp1250::fromUtf8("Rozdávám.");
        ASSERT_TRUE(player.run());
        games +=
            static_cast<int>(std::count(player.speaker.spoken.begin(), player.speaker.spoken.end(), deal));
        moves += player.moves;
    }
    EXPECT_GT(moves, 10000);
}

} // namespace
