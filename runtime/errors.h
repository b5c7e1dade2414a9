#pragma once
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

// A failure of a runtime command. It travels up to the window event in progress, which shows its message;
// inside a program run it ends the run.
class RuntimeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The integer part of a program number, truncated toward zero. Values that have no integer part
// (NaN) give 0 and values beyond the 64-bit range stop at its ends, rather than being undefined.
inline int64_t truncnum(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 9.2233720368547758e18) return INT64_MAX;
    if (value <= -9.2233720368547758e18) return INT64_MIN;
    return static_cast<int64_t>(value);
}
