#include "text/decimal_digits.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

namespace tr {

namespace {

// GCC and Clang: 128-bit integers for the exact products of the scaled path.
__extension__ typedef unsigned __int128 Wide;

template <std::uint64_t Base, int Count>
constexpr std::array<std::uint64_t, Count> powers() {
    std::array<std::uint64_t, Count> p{};
    p[0] = 1;
    for (int i = 1; i < Count; ++i) p[static_cast<std::size_t>(i)] = p[static_cast<std::size_t>(i - 1)] * Base;
    return p;
}
constexpr std::array<std::uint64_t, 20> powersOf10 = powers<10, 20>();  // to 10^19
constexpr std::array<std::uint64_t, 28> powersOf5 = powers<5, 28>();    // to 5^27 < 2^64

constexpr std::uint64_t powerOf10(int n) { return powersOf10[static_cast<std::size_t>(n)]; }
constexpr std::uint64_t powerOf5(int n) { return powersOf5[static_cast<std::size_t>(n)]; }

constexpr std::uint64_t first16 = powerOf10(15);   // the smallest 16-digit integer
constexpr std::uint64_t beyond16 = powerOf10(16);  // one past the largest

// floor(log10(2^e)); exact over the scaled path's exponents (checked below).
constexpr int floorLog10OfPowerOf2(int e) { return (e * 78913) >> 18; }

// The scaled path takes 2^-39 (1.8e-12) <= x < 2^53; below, the power of 5
// would outgrow 64 bits.
constexpr int minScaledLog2 = -39;
constexpr int maxScaledLog2 = 52;
constexpr int maxPowerOf5 = static_cast<int>(powersOf5.size()) - 1;

constexpr bool floorLog10Holds() {
    for (int e = minScaledLog2; e <= maxScaledLog2; ++e) {
        const int p = floorLog10OfPowerOf2(e);
        // 10^p <= 2^e < 10^(p+1), cleared of negative powers.
        const Wide two = Wide{1} << (e > 0 ? e : 0), twoInverse = Wide{1} << (e < 0 ? -e : 0);
        const Wide ten = powerOf10(p > 0 ? p : 0), tenInverse = powerOf10(p < 0 ? -p : 0);
        const Wide tenNext = powerOf10(p + 1 > 0 ? p + 1 : 0), tenNextInverse = powerOf10(p + 1 < 0 ? -p - 1 : 0);
        if (!(ten * twoInverse <= two * tenInverse && two * tenNextInverse < tenNext * twoInverse)) return false;
    }
    return true;
}
static_assert(floorLog10Holds());
static_assert(15 - floorLog10OfPowerOf2(minScaledLog2) <= maxPowerOf5);
// The largest shift: the last bit of the smallest x, at 2^(minScaledLog2 - 52).
static_assert(-(minScaledLog2 - 52) < 128);

constexpr std::array<char, 200> digitPairs = [] {
    std::array<char, 200> t{};
    for (std::size_t i = 0; i < 100; ++i) {
        t[2 * i] = static_cast<char>('0' + i / 10);
        t[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return t;
}();  // "00" to "99"

// A 16-digit rounding: 10^15 <= n < 10^16 and the power of ten of n's first
// digit.
struct Sixteen {
    std::uint64_t n;
    int power;
};

// n rounded by how the dropped part compares with one half of its last unit
// (-1 below, 0 at, +1 above); a carry to 10^16 moves the power up.
Sixteen roundHalfEven(std::uint64_t n, int half, int power) {
    if (half > 0 || (half == 0 && (n & 1) != 0)) ++n;
    if (n == beyond16) return {first16, power + 1};
    return {n, power};
}

// floor(m·10^k·2^e) and how the rest compares with one half, for the scaled
// path (m < 2^53, e < 0, k <= 27: m·5^k stays below 2^116).
struct Quotient {
    std::uint64_t whole;
    int half;
};
Quotient scaledQuotient(std::uint64_t m, int e, int k) {
    const Wide p = Wide{m} * powerOf5(k);
    const int shift = -e - k;  // m·10^k·2^e = m·5^k / 2^shift
    if (shift <= 0) return {static_cast<std::uint64_t>(p << -shift), -1};
    const Wide whole = p >> shift;
    const Wide rest = p - (whole << shift);
    const Wide half = Wide{1} << (shift - 1);
    return {static_cast<std::uint64_t>(whole), rest < half ? -1 : (rest > half ? 1 : 0)};
}

// x = m·2^e (m < 2^53) by integer arithmetic alone where 64 and 128 bits
// hold it exactly: whole numbers below 2^64, and 2^-39 <= x < 2^53. Every
// double whose 16-digit rounding is a tie lies in the second range.
std::optional<Sixteen> exactSixteen(std::uint64_t m, int e) {
    if (e >= 0) {
        if (e > 11) return std::nullopt;
        const std::uint64_t w = m << e;  // below 2^64
        int digits = 1;
        while (digits < 20 && w >= powerOf10(digits)) ++digits;
        if (digits <= 16) return Sixteen{w * powerOf10(16 - digits), digits - 1};
        const std::uint64_t unit = powerOf10(digits - 16);
        const std::uint64_t rest = w % unit, twice = 2 * rest;  // unit <= 10^4
        return roundHalfEven(w / unit, twice < unit ? -1 : (twice > unit ? 1 : 0), digits - 1);
    }
    const int log2 = static_cast<int>(std::bit_width(m)) - 1 + e;  // floor(log2 x)
    if (log2 < minScaledLog2) return std::nullopt;
    int power = floorLog10OfPowerOf2(log2);  // 10^power <= x < 10^(power+2)
    Quotient q = scaledQuotient(m, e, 15 - power);
    if (q.whole >= beyond16) {
        ++power;
        q = scaledQuotient(m, e, 15 - power);
    }
    return roundHalfEven(q.whole, q.half, power);
}

// The standard library's exact conversion, for magnitudes outside the
// integer paths (below 2^-39, or at least 2^64). No such double is a tie at
// 16 digits, so its correct rounding is the C library's whatever the rule
// for ties. "d.ddddddddddddddde+XX".
Sixteen convertedSixteen(double magnitude) {
    char text[32];
    const std::to_chars_result r =
        std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, 15);
    std::uint64_t n = static_cast<std::uint64_t>(text[0] - '0');
    for (int i = 2; i < 17; ++i) n = n * 10 + static_cast<std::uint64_t>(text[i] - '0');
    int power = 0;
    for (const char* c = text + 19; c < r.ptr; ++c) power = power * 10 + (*c - '0');
    return {n, text[18] == '-' ? -power : power};
}

}  // namespace

DecimalSixteen decimalSixteen(double x) {
    DecimalSixteen d;
    d.negative = x < 0.0;
    const double magnitude = std::fabs(x);
    if (magnitude == 0.0) return d;

    std::uint64_t bits;
    std::memcpy(&bits, &magnitude, sizeof bits);
    const int biased = static_cast<int>(bits >> 52);
    std::uint64_t m = bits & ((std::uint64_t{1} << 52) - 1);
    int e = -1074;  // magnitude = m·2^e
    if (biased != 0) {
        m |= std::uint64_t{1} << 52;
        e = biased - 1075;
    }
    const std::optional<Sixteen> exact = exactSixteen(m, e);
    const Sixteen s = exact ? *exact : convertedSixteen(magnitude);
    d.n = s.n;
    d.power = s.power;
    return d;
}

DecimalDigits decimalDigits(double x) {
    DecimalDigits d;
    const DecimalSixteen s = decimalSixteen(x);
    d.negative = s.negative;
    if (s.n == 0) return d;

    // Four groups of four digits, each two pairs from a table: short chains
    // of divisions in place of one of sixteen.
    const std::uint64_t high = s.n / 100000000, low = s.n % 100000000;
    const std::uint64_t groups[4] = {high / 10000, high % 10000, low / 10000, low % 10000};
    for (std::size_t g = 0; g < 4; ++g) {
        const std::size_t first = 2 * (groups[g] / 100), second = 2 * (groups[g] % 100);
        d.digits[4 * g] = digitPairs[first];
        d.digits[4 * g + 1] = digitPairs[first + 1];
        d.digits[4 * g + 2] = digitPairs[second];
        d.digits[4 * g + 3] = digitPairs[second + 1];
    }
    d.count = 16;
    while (d.digits[static_cast<std::size_t>(d.count - 1)] == '0') --d.count;
    d.exponent = s.power;
    return d;
}

std::optional<double> decimalQuotient(std::uint64_t digits, int decimals) {
    // 10^k for k to 22: every one a double exactly.
    static constexpr std::array<double, 23> exactPowers = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                           1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                           1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (digits > (std::uint64_t{1} << 53) || decimals < 0 || decimals >= static_cast<int>(exactPowers.size()))
        return std::nullopt;
    return static_cast<double>(digits) / exactPowers[static_cast<std::size_t>(decimals)];
}

}  // namespace tr
