// Template output and the decimal text of numbers.
#include "text/output_template.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "numeric/fatal_error.h"

namespace tr {
namespace {

// The worked examples of the template rules: the decimal text, and the
// field's output with the half-up rounding on that 16-digit decimal form.
TEST(OutputTemplate, WorkedExamples) {
    struct Case { double value; const char* field; const char* decimal; const char* output; };
    const Case cases[] = {
        {5, "##", " 5 ", " 5"},
        {7, "##.#", " 7 ", " 7.0"},
        {59.96, "##.#", " 59.96 ", "60.0"},
        {59.94, "##.#", " 59.94 ", "59.9"},
        {12.25, "##.#", " 12.25 ", "12.3"},
        {12.35, "##.#", " 12.35 ", "12.4"},  // the double lies below 12.35
        {0.15, "##.#", " .15 ", " 0.2"},     // the double lies below 0.15
        {0, "##.#", " 0 ", " 0.0"},
        {-5, "##.#", "-5 ", "-5.0"},
        {-0.04, "###.#", "-4E-002 ", " -0.0"},
        {359.96, "###.#", " 359.96 ", "360.0"},
        {945.67, "#####.#", " 945.67 ", "  945.7"},
        {9.99, "##", " 9.99 ", "10"},
        {100, "##", " 100 ", "%100 "},
        {99.96, "##.#", " 99.95999999999999 ", "%99.95999999999999 "},
        {123456.7, "#####.#", " 123456.7 ", "%123456.7 "},
        {-10, "##.#", "-10 ", "%-10 "},
        // Further cases of the same rules.
        {0.5, "##", " .5 ", " 1"},           // no integer digit before rounding
        {0.45, "##", " .45 ", " 0"},
        {-0.5, "##", "-.5 ", "-1"},          // halves go away from zero
        {0.05, "##.#", " 5E-002 ", " 0.1"},  // exponent form brought positional
        {9.96, "##.#", " 9.960000000000001 ", "10.0"},
        {-9.96, "##.#", "-9.960000000000001 ", "%-9.960000000000001 "},  // the sign finds no room
        {-0.0, "##.#", " 0 ", " 0.0"},       // a negative zero is a zero
        {1e16, "#####.#", " 1E+016 ", "%1E+016 "},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(decimalText(k.value), k.decimal) << k.value;
        OutputTemplate t = makeTemplate(k.field);
        EXPECT_EQ(fillNumberField(t, k.value), k.output) << k.value << " in " << k.field;
    }
}

TEST(OutputTemplate, DecimalTextForms) {
    struct Case { double value; const char* text; };
    const Case cases[] = {
        {9999999999999998.0, " 9999999999999998 "},  // whole below 1e16: every digit
        {123456789012345678.0, " 1.234567890123457E+017 "},
        {1.0 / 3.0, " .3333333333333333 "},
        {0.1, " .1 "},
        {0.09, " 9E-002 "},
        {-1.5e300, "-1.5E+300 "},
        {1e-300, " 1E-300 "},
        {4.9e-324, " 4.940656458412465E-324 "},
        {2.5, " 2.5 "},
        {1234.5, " 1234.5 "},
        {53, " 53 "},
    };
    for (const Case& k : cases) EXPECT_EQ(decimalText(k.value), k.text) << k.value;
}

TEST(OutputTemplate, PiecesCarryTheLiteralTextAndTheTemplateStartsOver) {
    // Five leading blanks; 6 and 21 blanks between the backslashes.
    OutputTemplate t = makeTemplate("     TRANSIT OF \\      \\ ON \\                     \\");
    const std::string first = fillTextField(t, "MERCURY");
    EXPECT_EQ(first, "     TRANSIT OF MERCURY  ON ");
    EXPECT_EQ(first.size(), 28u);
    EXPECT_EQ(t.position, 28u);
    EXPECT_EQ(fillTextField(t, "2016 MAY 9"), "2016 MAY 9             ");
    EXPECT_EQ(t.position, 0u);
    // A further value begins the template again; a long text is cut.
    EXPECT_EQ(fillTextField(t, "VENUS"), "     TRANSIT OF VENUS    ON ");
    EXPECT_EQ(fillTextField(t, "a date text much longer than the field"), "a date text much longer");
    EXPECT_EQ(fillTextField(t, ""), "     TRANSIT OF          ON ");
}

TEST(OutputTemplate, LiteralTextAfterTheLastFieldAndAfterAnOverflow) {
    OutputTemplate t = makeTemplate("  ## h ##.# m ##.#s");
    EXPECT_EQ(fillNumberField(t, 100), "  %100  h ");
    EXPECT_EQ(fillNumberField(t, 59.96), "60.0 m ");
    EXPECT_EQ(fillNumberField(t, 7.25), " 7.3s");
    EXPECT_EQ(t.position, 0u);
}

// The appending forms give the same pieces after what the buffer holds, in
// place when it has room, and leave it as it was on a fault.
TEST(OutputTemplate, PiecesAppendedToACallersBuffer) {
    OutputTemplate t = makeTemplate("\\    \\ ##:##.# = ###.#");
    std::string out = "row: ";
    out.reserve(out.size() + 4 * maxPieceLength);
    const char* const storage = out.data();
    appendTextField(t, "EXT", out);
    appendNumberField(t, 7, out);
    appendNumberField(t, 59.96, out);
    appendNumberField(t, 1234.5, out);
    EXPECT_EQ(out, "row: EXT     7:60.0 = %1234.5 ");
    EXPECT_EQ(out.data(), storage);
    EXPECT_EQ(t.position, 0u);

    OutputTemplate faulty = makeTemplate("x ## \\y\\");
    out = "kept";
    EXPECT_THROW(appendNumberField(faulty, 1, out), FatalError);
    EXPECT_EQ(out, "kept");
    EXPECT_EQ(faulty.position, 0u);
}

// The longest piece: a 255-character template whose one-character field
// takes the longest decimal text.
TEST(OutputTemplate, LongestPiece) {
    const double longest = -1.2345678901234567e-300;
    EXPECT_EQ(decimalText(longest), "-1.234567890123457E-300 ");
    EXPECT_EQ(decimalText(longest).size(), maxDecimalTextLength);
    OutputTemplate t = makeTemplate(std::string(maxTemplateLength - 1, 'x') + "#");
    const std::string piece = fillNumberField(t, longest);
    EXPECT_EQ(piece.size(), maxPieceLength);
    EXPECT_EQ(piece.substr(maxTemplateLength - 1), "%-1.234567890123457E-300 ");
}

TEST(OutputTemplate, FaultsInTheUseOfATemplate) {
    struct Case { const char* what; std::string text; bool number; int error; };
    const Case cases[] = {
        {"number meets a text field", "a \\ \\", true, err::typeMismatch},
        {"text meets a numeric field", "a ##", false, err::typeMismatch},
        {"text field enclosing a letter", "\\ x \\", false, err::invalidOperation},
        {"text field without its closing backslash", "\\   ", false, err::invalidOperation},
        {"malformed text field after the filled one", "## \\x\\", true, err::invalidOperation},
        {"template without a field", "only text", true, err::invalidOperation},
    };
    for (const Case& k : cases) {
        OutputTemplate t = makeTemplate(k.text);
        try {
            if (k.number) fillNumberField(t, 1);
            else fillTextField(t, "x");
            ADD_FAILURE() << k.what << ": no fault";
        } catch (const FatalError& e) {
            EXPECT_EQ(e.errorNumber, k.error) << k.what;
            EXPECT_EQ(e.programCounter / 10000, 5u) << k.what;  // a console step
        }
    }
}

TEST(OutputTemplate, AFieldAloneReadOnce) {
    // The field's own text, as the template of it alone gives it; a text
    // that is not one numeric field alone is refused (5).
    const NumberField f = numberFieldOf("#####.#");
    EXPECT_EQ(f.width, 7);
    EXPECT_EQ(f.decimals, 1);
    EXPECT_TRUE(f.hasPoint);
    char text[maxTemplateLength + 1];
    for (const double v : {956.4981, -0.04, 0.05, 99999.95, 123456.0, -7.25}) {
        OutputTemplate t = makeTemplate("#####.#");
        EXPECT_EQ(std::string(text, writeNumberField(f, v, text)), fillNumberField(t, v)) << v;
    }
    EXPECT_EQ(std::string(text, writeNumberField(numberFieldOf("#."), 12.5, text)), "%12.5 ");
    const std::vector<std::string> refused = {"", "x##", "## ", "\\  \\", "only text", std::string(256, '#')};
    for (const std::string& bad : refused) {
        try {
            (void)numberFieldOf(bad);
            ADD_FAILURE() << "\"" << bad << "\" accepted";
        } catch (const FatalError& e) {
            EXPECT_EQ(e.errorNumber, err::invalidOperation) << bad;
        }
    }
}

// The value a field's text reads back as, taken without the text: bit for
// bit what from_chars reads from the trimmed text (the sign of a zero
// included), over random values of every magnitude the fields meet and
// the halfway cases; none where the field overflows.
TEST(OutputTemplate, AFieldsValueIsWhatItsTextReadsAs) {
    std::mt19937_64 random(20121);
    std::vector<double> values = {0.0, -0.0, 0.05, -0.04, 0.25, 2.5, 99999.95, 99999.94, 1e15, 123456.0, -7.25,
                                  359.95, 1e300, -1e-300, std::nextafter(0.15, 1.0), std::nextafter(0.15, 0.0)};
    for (int i = 0; i < 20000; ++i) {
        const double magnitude = std::ldexp(std::uniform_real_distribution<double>(0.5, 1.0)(random),
                                            std::uniform_int_distribution<int>(-12, 20)(random));
        values.push_back(i % 2 ? -magnitude : magnitude);
        values.push_back(std::round(magnitude * 20.0) / 20.0);  // on a half of the last decimal
    }
    int read = 0, overflowed = 0;
    for (const char* layout : {"#####.#", "###.#", "##.#", "####", "#.###", "######.##"}) {
        const NumberField f = numberFieldOf(layout);
        char text[maxTemplateLength + 1];
        for (const double v : values) {
            std::string_view t(text, static_cast<std::size_t>(writeNumberField(f, v, text) - text));
            const std::optional<double> got = numberFieldValue(f, v);
            if (t.find('%') != std::string_view::npos) {
                EXPECT_FALSE(got) << layout << " " << v;
                ++overflowed;
                continue;
            }
            while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
            double expected = 0;
            std::from_chars(t.data(), t.data() + t.size(), expected);
            ASSERT_TRUE(got) << layout << " " << v << " \"" << t << "\"";
            EXPECT_EQ(std::bit_cast<std::uint64_t>(*got), std::bit_cast<std::uint64_t>(expected))
                << layout << " " << v << " \"" << t << "\"";
            ++read;
        }
    }
    EXPECT_GT(read, 100000);
    EXPECT_GT(overflowed, 1000);
}

TEST(OutputTemplate, TemplateOfAtMost255Characters) {
    EXPECT_NO_THROW(makeTemplate(std::string(255, '#')));
    try {
        makeTemplate(std::string(256, '#'));
        ADD_FAILURE() << "a 256-character template was accepted";
    } catch (const FatalError& e) {
        EXPECT_EQ(e.errorNumber, err::invalidOperation);
        EXPECT_EQ(e.programCounter / 10000, 5u);
    }
}

}  // namespace
}  // namespace tr
