#pragma once
// Braille on the ordinary keyboard: the braille table, the key map of echo texts, and the chord keyboard
// that turns six held letter keys into the character of a braille cell.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "speech/echotable.h"

class KeyStateTracker;

struct brlpreftype {
    std::string name; // begins with "#"
    std::string dots;
};

struct brlchartype {
    std::string section; // empty for "characters"
    std::string text;
    std::string dots;
};

struct BrailleTables {
    std::array<brlpreftype, 11> prefixtable; // slots 1 to 10
    uint8_t prefixcount = 0;
    std::array<brlchartype, 257> chartable; // slots 1 to 256; an 8-bit count never reaches 256
    uint8_t charcount = 0;
};

// Reads a braille table file; fails with a RuntimeError when it cannot be read. No line is an error.
void loadbrailletable(const std::filesystem::path& path, BrailleTables& tables);
// Reads a key map file into the echo table; a line that is not "code=text" stops the loading with a
// RuntimeError naming the file and the line. The entries before it stay.
void loadkeymap(const std::filesystem::path& path, EchoTable& echotable);

class BrailleKeyboard {
public:
    explicit BrailleKeyboard(const BrailleTables& tables) : tables_(tables) {}

    // The cell of the dot keys held down now (F D S J K L are dots 1 to 6), or a space.
    void readchord(const KeyStateTracker& keys);
    // The text a cell types; prefix cells type nothing and change what the following cells mean.
    std::string translatechord(const std::string& dots);

    std::string chord;
    std::string pendingprefix;

private:
    const BrailleTables& tables_;
};
