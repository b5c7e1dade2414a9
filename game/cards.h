#pragma once
// The card game's rules as data: the eight kinds of card, where the hands lie among the cards, the pile's
// bounds, the game's clock and why a game ended.
#include <array>
#include <cstdint>

// Each kind's name and what it does in words are in each language's table (gametexts.h), in this order.
struct CardKind {
    int effect;     // what laying it adds to the pile
    int lowestpile; // a card that takes off may not take the pile below this: a 7 only from 10, an ace
                    // only from 20
    int recordcode; // how the game record writes a laid card
};

// In the order of their deal numbers: 1 to 4 are sevens, 5 to 8 eights, and so on: 7, 8, 9, 10, jack, queen,
// king, ace.
inline constexpr std::array<CardKind, 8> cardkinds = {{
    {-5, 5, 5},
    {8, 0, 8},
    {9, 0, 9},
    {10, 0, 10},
    {3, 0, 3},
    {2, 0, 2},
    {1, 0, 1},
    {-10, 10, 11},
}};
inline constexpr int cardsofakind = 4;
inline constexpr int deckSize = cardsofakind * static_cast<int>(cardkinds.size()); // 32

// The card kinds by their place in the table.
namespace cardkind {
inline constexpr int seven = 0, eight = 1, nine = 2, ten = 3, jack = 4, queen = 5, king = 6, ace = 7;
}

// The order the computer plays its sorted hand in: tens first, aces last.
inline constexpr std::array<int, cardkinds.size()> computerorder = {
    cardkind::ten,   cardkind::nine, cardkind::eight, cardkind::jack,
    cardkind::queen, cardkind::king, cardkind::seven, cardkind::ace};

inline constexpr int pilelimit = 60;   // the pile's total may not go above this
inline constexpr int drownedlevel = 6; // a side that has sunk below its nose

// Where the cards lie in the game's array of 101 texts (the program's cards(0..100)).
namespace hand {
inline constexpr int places = 101;
inline constexpr int size = 16;       // cards each side is dealt
inline constexpr int playerfirst = 1; // the player's hand: playerfirst .. playercount
inline constexpr int playerlast = playerfirst + size - 1;
inline constexpr int dealtlast =
    playerfirst + deckSize - 1;          // the deal fills 1..32; 17..32 are the computer's
inline constexpr int computerfirst = 51; // the computer's hand, sorted: computerfirst .. complast
inline constexpr int computerlast = computerfirst + size - 1;
// Who starts: the side with more tens among these; the computer's are sorted, tens first.
inline constexpr int computertenslast = computerfirst + cardsofakind;
} // namespace hand

// The game's clock ticks every 20 ms; a warning comes after every 400 ticks (8 s) without a key, and the
// game ends just before the third.
inline constexpr int castimerms = 20;
inline constexpr int clockwrap = 400;
inline constexpr int warningsbeforeend = 2;

// Why the last game ended, as the memory image keeps it; a game won by an empty hand writes none.
enum class EndReason : uint8_t { none = 0, computerstuck = 1, playerstuck = 2, tooslow = 5 };
