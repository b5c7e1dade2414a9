#pragma once
// The sinking levels where several copies of the program keep one memory image (the page open in two tabs
// of a browser): each copy's save moves the stored levels by what its own games changed, so that none
// writes over a level another copy kept meanwhile.
#include <cstdint>
#include <string>
#include <string_view>

struct SinkingLevels {
    uint8_t computer = 0;
    uint8_t player = 0;
    bool operator==(const SinkingLevels&) const = default;
};

// The levels a memory image holds; none for what is not a whole image.
SinkingLevels levelsOf(std::string_view image);

// The image to store once this copy has saved `mine`: `mine`, with the levels the stored image holds moved
// by what this copy's games changed since `base` (its levels when it last was in step with the store), each
// kept within the game's levels. Levels this copy's game erased (both made 0) are erased. Where the stored image
// is not a whole one, `mine` is stored as it is.
std::string mergedImage(std::string_view stored, std::string_view mine, SinkingLevels base);
