#pragma once
// The one-character codes that the main window puts into keybuffer and the game compares with inkey's
// answer. An arrow key gives `arrow` plus the bits of the arrows held down with it; Shift and the space
// bar held with the arrows add theirs: Shift+Right is arrow | right | shift, 152.
#include <string>

namespace gamekey {
inline constexpr int f7 = 7, backspace = 8, enter = 13, shiftbackspace = 25, escape = 27;
inline constexpr int arrow = 128, up = 1, down = 2, left = 4, right = 8, shift = 16, space = 32;

// The key's one-character text, as inkey gives it.
inline std::string text(int code) {
    return std::string(1, static_cast<char>(code));
}
} // namespace gamekey
