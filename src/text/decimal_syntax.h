// Plain decimal numbers as the command line and the files write them:
// digits with at most one point, no exponent, no radix forms.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace tr {

// The length of the digits with at most one point (and at least one digit)
// at the start of `s`; 0 when there are none. `hasPoint` says whether a
// point was taken.
std::size_t decimalLength(std::string_view s, bool& hasPoint);

// An optional sign, then decimalLength over all of `s` ("-12.5", "+3",
// "7.", ".5"); no blanks.
bool isPlainDecimal(std::string_view s);

// The double that "-12.345", a "-" or none then at most 15 digits with at
// most one point, reads as (as from_chars reads it, without its general
// parsing); nullopt for any other text.
std::optional<double> plainDecimalValue(std::string_view s);

}  // namespace tr
