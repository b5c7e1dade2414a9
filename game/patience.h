#pragma once

// How long the game waits for a move: its own clock (the warnings at about 8 and 16 s, the end at 24 s), a
// clock that runs at half speed (every time doubled), or none (neither warnings nor the end).
enum class Patience { standard, twice, unlimited };
