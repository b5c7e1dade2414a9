#pragma once
// Text inside the program is single-byte Windows-1250; these convert at the edges (widgets, speech, files).
#include <string>
#include <string_view>

namespace cp1250 {

std::string toUtf8(std::string_view text);
// Characters that Windows-1250 cannot hold become "?".
std::string fromUtf8(std::string_view utf8);
// The lower-case form of a character, accented letters included; other bytes stay.
char lower(char c);
// Whether two texts are equal without regard to letter case.
bool sameIgnoringCase(std::string_view a, std::string_view b);

} // namespace cp1250
