// Template output: literal text with numeric fields ("##.#") and text
// fields ("\   \"), filled one value at a time. Pure text work.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tr {

struct OutputTemplate {
    std::string text;          // at most 255 characters
    std::size_t position = 0;  // next template character to read
};

inline constexpr std::size_t maxTemplateLength = 255;
// The longest decimal text, "-1.234567890123457E-308 ".
inline constexpr std::size_t maxDecimalTextLength = 24;
// The longest piece: a whole template whose one-character field overflows
// into "%" and the longest decimal text.
inline constexpr std::size_t maxPieceLength = maxTemplateLength - 1 + 1 + maxDecimalTextLength;

// A template longer than 255 characters is a fault (FatalError 5).
OutputTemplate makeTemplate(std::string_view text);

// The next piece: literal text up to the next field, the field filled, and the
// literal text after it up to the following field or the template's end (the
// position then returns to 0). A number meeting a text field, or a text a
// numeric field, is FatalError 13; a malformed text field is FatalError 5.
std::string fillNumberField(OutputTemplate& t, double value);
std::string fillTextField(OutputTemplate& t, std::string_view text);

// The same pieces appended to `out`, which allocates nothing when it has room
// for maxPieceLength more characters. On a fault `out` and the position are
// unchanged.
void appendNumberField(OutputTemplate& t, double value, std::string& out);
void appendTextField(OutputTemplate& t, std::string_view text, std::string& out);

// A template that is one numeric field and nothing else ("#####.#"), read
// once for filling many values: writeNumberField gives the text that
// fillNumberField gives with that template, at `out` (room for
// maxTemplateLength + 1 characters), and returns its end. A text that is
// not one numeric field alone is FatalError 5.
struct NumberField {
    int width = 0;
    int decimals = 0;
    bool hasPoint = false;
};
NumberField numberFieldOf(std::string_view text);
char* writeNumberField(const NumberField& field, double value, char* out);
// The double that writeNumberField's text reads back as, without the text:
// where the field holds the value's digits (at most 2^53) within its width,
// their whole number over 10^decimals, one correctly rounded division of
// two exact doubles, signed as the text is ("-0.0" reads as -0); nullopt
// where the field overflows and its text must be read.
std::optional<double> numberFieldValue(const NumberField& field, double value);

// The decimal form of a number: a blank or "-", the digits (16 significant
// digits, positional between 0.1 and 1e16, else d.dddE+ddd), a blank.
std::string decimalText(double x);
void appendDecimalText(double x, std::string& out);

}  // namespace tr
