// The decimal form of a double to 16 significant digits, rounded from its
// exact binary value to the nearest, halfway to even: what the C library's
// printf gives with "%.15e" in the default rounding mode, formed without it
// and without allocation. Pure text work.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tr {

struct DecimalDigits {
    bool negative = false;             // x < 0; a negative zero is not
    std::array<char, 16> digits{'0'};  // significant digits, no trailing zeros; "0" for zero
    int count = 1;                     // how many of `digits` are used
    int exponent = 0;                  // power of ten of the first digit

    std::string_view significant() const { return {digits.data(), static_cast<std::size_t>(count)}; }
};

// x finite.
DecimalDigits decimalDigits(double x);

// The same form as one integer: |x| rounded is n·10^(power-15) with
// 10^15 <= n < 10^16, or n = 0 for zero. x finite.
struct DecimalSixteen {
    bool negative = false;  // x < 0; a negative zero is not
    std::uint64_t n = 0;
    int power = 0;  // of n's first digit
};
DecimalSixteen decimalSixteen(double x);

// The double nearest `digits`·10^-decimals, the value its decimal text
// reads as: one correctly rounded division of two exact doubles, where
// digits <= 2^53 and 0 <= decimals <= 22; nullopt otherwise.
std::optional<double> decimalQuotient(std::uint64_t digits, int decimals);

}  // namespace tr
