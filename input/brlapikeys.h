#pragma once
// The display keys BrlAPI reports, as the program knows them.
#include <cstdint>
#include <optional>

#include "input/brailledisplay.h"

// The key of a BrlAPI key code (brlapi_keyCode_t): panning, line up and down, a routing key over a cell,
// or dots typed on the display's braille keys; nothing for a key the program leaves alone.
std::optional<BrailleKey> brailleKeyOf(uint64_t code);
