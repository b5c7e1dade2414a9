#pragma once
// What is said when a character is echoed: one slot per character, filled from the key map file.
#include <array>
#include <cstdint>
#include <string>

struct echokeytype {
    uint8_t code = 0;
    std::string text; // Windows-1250
};

using EchoTable = std::array<echokeytype, 256>;

// The text of the slot nearest to slot 0 whose code is the character's; empty when there is none.
std::string echolookup(const EchoTable& table, uint8_t code);
