#include "text/decimal_syntax.h"

#include <algorithm>
#include <cstdint>

#include "text/decimal_digits.h"

namespace tr {

std::size_t decimalLength(std::string_view s, bool& hasPoint) {
    std::size_t i = 0, digits = 0;
    hasPoint = false;
    while (i < s.size()) {
        if (s[i] >= '0' && s[i] <= '9') ++digits;
        else if (s[i] == '.' && !hasPoint) hasPoint = true;
        else break;
        ++i;
    }
    return digits == 0 ? 0 : i;
}

bool isPlainDecimal(std::string_view s) {
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) s.remove_prefix(1);
    bool point = false;
    return !s.empty() && decimalLength(s, point) == s.size();
}

std::optional<double> plainDecimalValue(std::string_view s) {
    const bool negative = !s.empty() && s.front() == '-';
    if (negative) s.remove_prefix(1);
    std::uint64_t digits = 0;
    int count = 0, decimals = -1;
    for (const char ch : s) {
        if (ch == '.' && decimals < 0) {
            decimals = 0;
            continue;
        }
        if (ch < '0' || ch > '9' || ++count > 15) return std::nullopt;
        digits = digits * 10 + static_cast<std::uint64_t>(ch - '0');
        if (decimals >= 0) ++decimals;
    }
    if (count == 0) return std::nullopt;
    const std::optional<double> magnitude = decimalQuotient(digits, std::max(decimals, 0));
    if (!magnitude) return std::nullopt;
    return negative ? -*magnitude : *magnitude;
}

}  // namespace tr
