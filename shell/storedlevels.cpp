#include "shell/storedlevels.h"

#include <algorithm>

#include "game/cards.h"
#include "runtime/memorymap.h"
#include "runtime/zemcommands.h"

namespace {

bool whole(std::string_view image) {
    return image.size() == ramsize;
}

uint8_t byteAt(std::string_view image, int address) {
    return static_cast<uint8_t>(image[static_cast<size_t>(address)]);
}

uint8_t merged(uint8_t stored, uint8_t mine, uint8_t base) {
    return static_cast<uint8_t>(std::clamp(stored + mine - base, 0, drownedlevel));
}

} // namespace

SinkingLevels levelsOf(std::string_view image) {
    if (!whole(image)) return {};
    return {byteAt(image, mem::complevel), byteAt(image, mem::playerlevel)};
}

std::string mergedImage(std::string_view stored, std::string_view mine, SinkingLevels base) {
    std::string image(mine);
    if (!whole(stored) || !whole(mine)) return image;
    const SinkingLevels now = levelsOf(stored), own = levelsOf(mine);
    // The game erases both levels at once (the player's "no" to keeping them, a start after drowning): so
    // does the store, whatever another copy kept meanwhile.
    if (own == SinkingLevels{} && base != SinkingLevels{}) {
        image[mem::complevel] = image[mem::playerlevel] = 0;
        return image;
    }
    image[mem::complevel] = static_cast<char>(merged(now.computer, own.computer, base.computer));
    image[mem::playerlevel] = static_cast<char>(merged(now.player, own.player, base.player));
    return image;
}
