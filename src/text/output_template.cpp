#include "text/output_template.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <cmath>
#include <cstdlib>

#include "numeric/fatal_error.h"
#include "text/decimal_digits.h"

namespace tr {

namespace {

// Program counters of the template steps that can fail.
constexpr ProgramCounter pcTemplateTooLong = pc::templateTooLong;
constexpr ProgramCounter pcMalformedTextField = pc::malformedTextField;
constexpr ProgramCounter pcTemplateWithoutField = pc::templateWithoutField;
constexpr ProgramCounter pcNumberMeetsTextField = pc::numberMeetsTextField;
constexpr ProgramCounter pcTextMeetsNumericField = pc::textMeetsNumericField;

// The digits a numeric field rounds: the 16-digit decimal form. An infinity
// or a NaN never reaches a field (the computation faults first); should one,
// it keeps the form fields have always given it: the letters of "inf" and
// "nan" in the places of the first two digits.
DecimalDigits fieldDigits(double x) {
    if (std::isfinite(x)) return decimalDigits(x);
    DecimalDigits d;
    d.negative = x < 0.0;
    d.digits[0] = std::isnan(x) ? 'n' : 'i';
    d.digits[1] = std::isnan(x) ? 'n' : 'f';
    d.count = 2;
    return d;
}

// A digit of a decimal form by its power of ten; '0' outside its digits.
char digitAt(const DecimalDigits& d, int power) {
    const int i = d.exponent - power;
    return i >= 0 && i < d.count ? d.digits[static_cast<std::size_t>(i)] : '0';
}

char* writeRepeated(char* out, char c, int n) {
    for (; n > 0; --n) *out++ = c;
    return out;
}

// The decimal text of x at `out` (room for maxDecimalTextLength); returns
// its end.
char* writeDecimalText(double x, char* out) {
    *out++ = x < 0.0 ? '-' : ' ';
    if (!std::isfinite(x)) {  // never in a field
        const char* word = std::isnan(x) ? "NAN " : "INF ";
        return std::copy(word, word + 4, out);
    }
    const DecimalDigits d = decimalDigits(x);
    const std::string_view digits = d.significant();
    if (digits == "0" || (d.exponent >= -1 && d.exponent <= 15)) {
        if (d.exponent < 0) {
            *out++ = '.';
            out = writeRepeated(out, '0', -d.exponent - 1);
            out = std::copy(digits.begin(), digits.end(), out);
        } else {
            const int whole = d.exponent + 1;
            for (int p = d.exponent; p >= 0; --p) *out++ = digitAt(d, p);
            if (d.count > whole) {
                *out++ = '.';
                out = std::copy(digits.begin() + whole, digits.end(), out);
            }
        }
    } else {
        *out++ = digits[0];
        if (digits.size() > 1) {
            *out++ = '.';
            out = std::copy(digits.begin() + 1, digits.end(), out);
        }
        *out++ = 'E';
        *out++ = d.exponent < 0 ? '-' : '+';
        const int power = std::abs(d.exponent);  // at most 324
        *out++ = static_cast<char>('0' + power / 100);
        *out++ = static_cast<char>('0' + power / 10 % 10);
        *out++ = static_cast<char>('0' + power % 10);
    }
    *out++ = ' ';
    return out;
}

enum class FieldKind { None, Numeric, Text };

struct Field {
    FieldKind kind = FieldKind::None;
    std::size_t start = 0;   // first template character of the field
    std::size_t length = 0;  // the field's width
    int wholePositions = 0;  // numeric: the "#" before the point (a)
    int decimals = 0;        // numeric: the "#" after it (b)
    bool hasPoint = false;
};

// The first field at or after `from`; kind None when the literal text runs to
// the template's end. A numeric field is a run of "#" and at most one "." with
// at least one "#"; a text field is a backslash, blanks and a backslash.
Field findField(std::string_view text, std::size_t from) {
    for (std::size_t p = from; p < text.size(); ++p) {
        const char c = text[p];
        if (c == '\\') {
            const std::size_t close = text.find('\\', p + 1);
            if (close == std::string_view::npos) throw FatalError{err::invalidOperation, pcMalformedTextField.number};
            for (std::size_t q = p + 1; q < close; ++q)
                if (text[q] != ' ') throw FatalError{err::invalidOperation, pcMalformedTextField.number};
            return Field{FieldKind::Text, p, close - p + 1, 0, 0, false};
        }
        const bool startsNumeric =
            c == '#' || (c == '.' && p + 1 < text.size() && text[p + 1] == '#');
        if (!startsNumeric) continue;
        Field f{FieldKind::Numeric, p, 0, 0, 0, false};
        std::size_t q = p;
        for (; q < text.size(); ++q) {
            if (text[q] == '#') {
                ++(f.hasPoint ? f.decimals : f.wholePositions);
            } else if (text[q] == '.' && !f.hasPoint) {
                f.hasPoint = true;
            } else {
                break;
            }
        }
        f.length = q - p;
        return f;
    }
    return Field{FieldKind::None, text.size(), 0, 0, 0, false};
}

// Adds one to the last of n digits, carrying through nines; true when the
// carry runs out of them (999 -> 000 and a 1 to put before).
bool incrementDigits(char* digits, int n) {
    for (int i = n; i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return false;
        }
        digits[i] = '0';
    }
    return true;
}

constexpr std::array<std::uint64_t, 20> powersOfTen = [] {
    std::array<std::uint64_t, 20> p{};
    p[0] = 1;
    for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
    return p;
}();  // to 10^19

// n / 10^k for k in 0..19, each a division by a constant (a multiplication)
// rather than by a value read from a table.
template <std::size_t... K>
std::uint64_t dividedByPowerOfTen(std::uint64_t n, std::size_t k, std::index_sequence<K...>) {
    std::uint64_t q = 0;
    (void)((k == K ? (q = n / powersOfTen[K], true) : false) || ...);
    return q;
}
std::uint64_t dividedByPowerOfTen(std::uint64_t n, int k) {
    return dividedByPowerOfTen(n, static_cast<std::size_t>(k), std::make_index_sequence<powersOfTen.size()>{});
}

// The digits a numeric field keeps, as one integer (the value times
// 10^decimals, rounded half up on its 16-digit form), where integer
// arithmetic gives it: empty for a value that is not finite, or whose digits
// kept do not fit in 64 bits.
//
// First by one product: |x|·10^b is exact in the extended format for b <= 4
// (53 + 11 bits), and below 10^6 the 16-digit form lies within 10^-9 of it,
// so that, unless the product's fraction is that near one half, rounding
// the 16-digit form is rounding the product. Else from the 16-digit form
// n·10^(power-15): n less its dropped digits, plus one when the first of
// them is 5 or more.
std::optional<std::uint64_t> keptDigits(double value, int b) {
    if (!std::isfinite(value) || b >= static_cast<int>(powersOfTen.size())) return std::nullopt;
    if (b <= 4) {
        const long double product =
            fabsl(static_cast<long double>(value)) * static_cast<long double>(powersOfTen[static_cast<std::size_t>(b)]);
        if (product < 1e6L) {
            const auto whole = static_cast<std::uint64_t>(product);  // exact: below 10^6, toward zero
            const long double fraction = product - static_cast<long double>(whole);
            if (fabsl(fraction - 0.5L) > 1e-9L) return whole + (fraction > 0.5L ? 1 : 0);
        }
    }
    const DecimalSixteen d = decimalSixteen(value);
    const int dropped = 15 - d.power - b;  // digits of n after the field's last decimal
    if (dropped < -3) return std::nullopt;  // n·10^3 < 10^19 still fits
    if (dropped < 0) return d.n * powersOfTen[static_cast<std::size_t>(-dropped)];
    if (dropped > 16) return 0;
    const std::uint64_t beforeLast = dropped == 0 ? d.n * 10 : dividedByPowerOfTen(d.n, dropped - 1);
    return beforeLast / 10 + (dropped > 0 && beforeLast % 10 >= 5 ? 1 : 0);
}

// The field of `kept` (the value times 10^decimals) at `out`, right-aligned;
// null, with nothing written, when it does not fit the field. Written from
// its last character back.
// The number of the digits before the point of `kept` in the field.
int keptWholeCount(const Field& f, std::uint64_t kept) {
    const std::uint64_t whole = dividedByPowerOfTen(kept, f.decimals);
    int wholeCount = 1;
    while (wholeCount < 20 && whole >= powersOfTen[static_cast<std::size_t>(wholeCount)]) ++wholeCount;
    return wholeCount;
}
bool keptFits(const Field& f, bool negative, int wholeCount) {
    return (negative ? 1 : 0) + wholeCount + (f.hasPoint ? 1 + f.decimals : 0) <= static_cast<int>(f.length);
}

char* writeKept(const Field& f, bool negative, std::uint64_t kept, char* out) {
    const int b = f.decimals;
    std::uint64_t whole = dividedByPowerOfTen(kept, b);
    std::uint64_t fraction = kept - whole * powersOfTen[static_cast<std::size_t>(b)];
    const int wholeCount = keptWholeCount(f, kept);
    const int width = static_cast<int>(f.length);
    if (!keptFits(f, negative, wholeCount)) return nullptr;
    char* const end = out + width;
    char* p = end;
    if (f.hasPoint) {
        for (int i = 0; i < b; ++i) {
            *--p = static_cast<char>('0' + fraction % 10);
            fraction /= 10;
        }
        *--p = '.';
    }
    for (int i = 0; i < wholeCount; ++i) {
        *--p = static_cast<char>('0' + whole % 10);
        whole /= 10;
    }
    if (negative) *--p = '-';
    while (p > out) *--p = ' ';
    return end;
}

// The number in a numeric field at `out` (room for maxTemplateLength):
// rounded half up to the field's decimals on its 16-digit decimal form,
// right-aligned; "%" and the full decimal text when it does not fit.
// Returns its end.
char* writeNumber(const Field& f, double value, char* out) {
    if (const std::optional<std::uint64_t> kept = keptDigits(value, f.decimals)) {
        if (char* end = writeKept(f, value < 0.0, *kept, out)) return end;
    }
    const DecimalDigits d = fieldDigits(value);
    const int b = f.decimals;
    const int width = static_cast<int>(f.length);
    // Digits before the point (none below 1) and after it (no trailing zeros).
    const int wholeCount = d.exponent >= 0 ? d.exponent + 1 : 0;
    const int fractionCount = d.exponent >= 0 ? std::max(0, d.count - wholeCount) : d.count - d.exponent - 1;
    const int lengthBeforeCarry = (d.negative ? 1 : 0) + std::max(wholeCount, 1) + (f.hasPoint ? 1 + b : 0);

    if (lengthBeforeCarry <= width) {
        // The digits kept, whole and decimals, within the field's width.
        char kept[maxTemplateLength];
        const int keptCount = wholeCount + b;
        for (int i = 0; i < keptCount; ++i) kept[i] = digitAt(d, wholeCount - 1 - i);
        const bool carry = fractionCount > b && digitAt(d, -b - 1) >= '5' && incrementDigits(kept, keptCount);
        const int wholeShown = wholeCount + (carry ? 1 : 0);
        const int length = lengthBeforeCarry + (carry && wholeCount > 0 ? 1 : 0);
        if (length <= width) {
            char* p = writeRepeated(out, ' ', width - length);
            if (d.negative) *p++ = '-';
            if (carry) *p++ = '1';
            p = std::copy(kept, kept + wholeCount, p);
            if (wholeShown == 0) *p++ = '0';
            if (f.hasPoint) {
                *p++ = '.';
                p = std::copy(kept + wholeCount, kept + keptCount, p);
            }
            return p;
        }
    }
    // "%" and the decimal text without its sign position when that is a blank.
    char text[maxDecimalTextLength];
    const char* end = writeDecimalText(value, text);
    const char* begin = text[0] == ' ' ? text + 1 : text;
    *out++ = '%';
    return std::copy(begin, end, out);
}

void appendNumber(const Field& f, double value, std::string& out) {
    char field[maxTemplateLength + 1];
    out.append(field, static_cast<std::size_t>(writeNumber(f, value, field) - field));
}

void appendText(const Field& f, std::string_view text, std::string& out) {
    const std::size_t shown = std::min(text.size(), f.length);
    out.append(text, 0, shown);
    out.append(f.length - shown, ' ');
}

// The piece around the next field: the literal before it, the filled field,
// the literal after it up to the following field; the position moves to that
// field, or back to 0 at the template's end.
template <class Fill>
void appendPiece(OutputTemplate& t, FieldKind wanted, ProgramCounter mismatch, std::string& out, Fill fill) {
    const Field f = findField(t.text, t.position);
    if (f.kind == FieldKind::None) throw FatalError{err::invalidOperation, pcTemplateWithoutField.number};
    if (f.kind != wanted) throw FatalError{err::typeMismatch, mismatch.number};
    const std::size_t after = f.start + f.length;
    const Field following = findField(t.text, after);
    out.append(t.text, t.position, f.start - t.position);
    fill(f);
    out.append(t.text, after, following.start - after);
    t.position = following.kind == FieldKind::None ? 0 : following.start;
}

}  // namespace

OutputTemplate makeTemplate(std::string_view text) {
    if (text.size() > maxTemplateLength) throw FatalError{err::invalidOperation, pcTemplateTooLong.number};
    return OutputTemplate{std::string(text), 0};
}

void appendNumberField(OutputTemplate& t, double value, std::string& out) {
    appendPiece(t, FieldKind::Numeric, pcNumberMeetsTextField, out,
                [value, &out](const Field& f) { appendNumber(f, value, out); });
}

void appendTextField(OutputTemplate& t, std::string_view text, std::string& out) {
    appendPiece(t, FieldKind::Text, pcTextMeetsNumericField, out,
                [text, &out](const Field& f) { appendText(f, text, out); });
}

NumberField numberFieldOf(std::string_view text) {
    if (text.size() > maxTemplateLength) throw FatalError{err::invalidOperation, pcTemplateTooLong.number};
    const Field f = findField(text, 0);
    if (f.kind != FieldKind::Numeric || f.start != 0 || f.length != text.size())
        throw FatalError{err::invalidOperation, pcTemplateWithoutField.number};
    return NumberField{static_cast<int>(f.length), f.decimals, f.hasPoint};
}

char* writeNumberField(const NumberField& field, double value, char* out) {
    const Field f{FieldKind::Numeric, 0, static_cast<std::size_t>(field.width), 0, field.decimals, field.hasPoint};
    return writeNumber(f, value, out);
}

std::optional<double> numberFieldValue(const NumberField& field, double value) {
    const Field f{FieldKind::Numeric, 0, static_cast<std::size_t>(field.width), 0, field.decimals, field.hasPoint};
    const std::optional<std::uint64_t> kept = keptDigits(value, f.decimals);
    if (!kept || !keptFits(f, value < 0.0, keptWholeCount(f, *kept))) return std::nullopt;
    // Without a point the text has the whole digits alone.
    const std::optional<double> magnitude =
        f.hasPoint ? decimalQuotient(*kept, f.decimals) : decimalQuotient(dividedByPowerOfTen(*kept, f.decimals), 0);
    if (!magnitude) return std::nullopt;
    return value < 0.0 ? -*magnitude : *magnitude;
}

std::string fillNumberField(OutputTemplate& t, double value) {
    std::string piece;
    appendNumberField(t, value, piece);
    return piece;
}

std::string fillTextField(OutputTemplate& t, std::string_view text) {
    std::string piece;
    appendTextField(t, text, piece);
    return piece;
}

void appendDecimalText(double x, std::string& out) {
    char text[maxDecimalTextLength];
    out.append(text, writeDecimalText(x, text));
}

std::string decimalText(double x) {
    std::string out;
    appendDecimalText(x, out);
    return out;
}

}  // namespace tr
