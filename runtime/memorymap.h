#pragma once
// The program memory's cells that have a meaning, in one place. The card game keeps what must outlast a
// start of the program in 44500..44600; ram.dat stores the whole 64 KiB as it stands.
//
// A worked example: a game the computer started (starter 1), in which the computer laid a 10 (code 10,
// pile 10) and the player then a king (code 2, pile 12), holds 10,10 at 44510 and 2,12 at 44512, and
// lastrecord is 12: the address of the last pair minus the base.
namespace mem {
inline constexpr int gamebase = 44500;    // the game's area starts here; lastrecord counts from it
inline constexpr int complevel = 44500;   // the computer's sinking level, 0..6
inline constexpr int playerlevel = 44501; // the player's sinking level, 0..6
inline constexpr int recordarea = 44508;  // start of the area cleared with the record (44508..gameend)
inline constexpr int gamerecord =
    44510; // move n: its card's record code at 44508 + 2n, the pile after it next
inline constexpr int endreason =
    44580; // why the last game ended: 1 computer stuck, 2 player stuck, 5 too slow
inline constexpr int lastrecord = 44581;   // address of the last move pair written, minus gamebase
inline constexpr int starter = 44582;      // who started the last game: 0 the player, 1 the computer
inline constexpr int gameend = 44600;      // last byte of the game's area
inline constexpr int reviewswitch = 50730; // 1: the screen review window does not open
} // namespace mem
