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

// The low bits of the integer part, as a machine that keeps whole numbers in two's complement has them:
// 256 keeps 0 of 2^63 as of 256, and -1 keeps 255. NaN and the infinities have none and give 0.
inline uint64_t lowbits(double value, double modulus) {
    if (!std::isfinite(value)) return 0;
    double rest = std::fmod(std::trunc(value), modulus);
    if (rest < 0) rest += modulus;
    return static_cast<uint64_t>(rest);
}
