#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "runtime/zemcommands.h"

std::string formatnum(double value, char decimalseparator) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    if (value == 0) return "0";

    // 15 significant digits, rounded to the nearest, as "d.dddddddddddddde±x".
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(value));
    std::string digits;
    const char* p = buffer;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') digits += *p;
    const int e = std::atoi(p + 1) + 1; // the value is 0.d1d2... x 10^e
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string text = value < 0 ? "-" : "";
    if (e > 15 || e < -3) {
        text += digits[0];
        if (digits.size() > 1) text += decimalseparator + digits.substr(1);
        text += "E" + std::to_string(e - 1);
    } else if (e <= 0) {
        text += "0";
        text += decimalseparator;
        text += std::string(-e, '0') + digits;
    } else {
        if (static_cast<int>(digits.size()) < e) digits.append(e - digits.size(), '0');
        text += digits.substr(0, e);
        if (static_cast<int>(digits.size()) > e) text += decimalseparator + digits.substr(e);
    }
    return text;
}

std::string Runtime::formatnum(double value) const {
    return ::formatnum(value, decimalseparator_);
}

void Runtime::printnum(uint8_t mode, double value) {
    const std::string text = formatnum(value);
    screenwrite(text, mode);
    hooks_.speaker->speak(text);
}
