#pragma once
// What the edit line and the screen review share as the player walks a text by ear.
#include <string>
#include <string_view>

// The first attempt to move past an edge only says where the caret is; the next one in a row sounds.
class EdgeRule {
public:
    // The caret moved (or tried to): true when it is at the edge for the second time in a row.
    bool reached(bool atEdge) {
        if (!atEdge) {
            armed_ = false;
            return false;
        }
        if (!armed_) {
            armed_ = true;
            return false;
        }
        return true;
    }
    // The edge counts as met once already (a line with nothing on it has no inside to leave).
    void arm() { armed_ = true; }
    // The caret moved away from the edge.
    void leave() { armed_ = false; }
    bool armed() const { return armed_; }

private:
    bool armed_ = false;
};

// The word that starts at the position: up to the next word separator (carriage return, space, comma).
std::string wordAt(std::string_view text, size_t position);
