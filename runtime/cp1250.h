#pragma once
// Text inside the program is single-byte Windows-1250; these convert at the edges (widgets, speech, files).
#include <string>
#include <string_view>

namespace cp1250 {

std::string toUtf8(std::string_view text);
// Characters that Windows-1250 cannot hold become "?".
std::string fromUtf8(std::string_view utf8);

} // namespace cp1250
