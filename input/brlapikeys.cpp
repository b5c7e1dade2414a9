#include "input/brlapikeys.h"

#include <brlapi.h>

std::optional<BrailleKey> brailleKeyOf(uint64_t code) {
    if ((code & BRLAPI_KEY_TYPE_MASK) != BRLAPI_KEY_TYPE_CMD) return std::nullopt;
    const brlapi_keyCode_t block = code & BRLAPI_KEY_CMD_BLK_MASK;
    const int argument = static_cast<int>(code & BRLAPI_KEY_CMD_ARG_MASK);
    using Kind = BrailleKey::Kind;
    if (block == BRLAPI_KEY_CMD_ROUTE) return BrailleKey{Kind::route, argument};
    if (block == BRLAPI_KEY_CMD_PASSDOTS) return BrailleKey{Kind::dots, argument & 0xFF};
    if (block != 0) return std::nullopt;
    switch (argument) {
    case BRLAPI_KEY_CMD_LNUP:
        return BrailleKey{Kind::lineUp};
    case BRLAPI_KEY_CMD_LNDN:
        return BrailleKey{Kind::lineDown};
    case BRLAPI_KEY_CMD_FWINLT:
        return BrailleKey{Kind::panLeft};
    case BRLAPI_KEY_CMD_FWINRT:
        return BrailleKey{Kind::panRight};
    default:
        return std::nullopt;
    }
}
