#pragma once
// The languages of the texts, by their base: a text's number is its language's base plus its index.
namespace language {
inline constexpr int step = 1000; // the distance between two languages' bases
inline constexpr int czechbase = step, englishbase = 2 * step, slovakbase = 3 * step;
inline constexpr int count = 3;

// A language's place in the list (0 Czech, 1 English, 2 Slovak) from its base.
inline constexpr int indexOf(int base) {
    return base / step - 1;
}
inline constexpr int baseOf(int index) {
    return (index + 1) * step;
}
} // namespace language
