#include "output/report_fields.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include <fmt/format.h>

#include "civil_time/gregorian_adoption.h"
#include "planning/sun_and_geocentre.h"
#include "text/output_template.h"

namespace tr {

namespace {

// The fields of the report's layout, read once.
struct Fields {
    NumberField distance = numberFieldOf("#####.#");
    NumberField angle = numberFieldOf("###.#");
    NumberField seconds = numberFieldOf("##.#");
};
const Fields& fields() {
    static const Fields f;
    return f;
}

// A field's text, trimmed: "  956.5" gives "956.5", an overflowing value
// its full form (the "%" and the blanks round it dropped).
std::string_view trimmedField(const NumberField& field, double value, char (&text)[maxTemplateLength + 1]) {
    const char* begin = text;
    const char* end = writeNumberField(field, value, text);
    while (begin < end && *begin == ' ') ++begin;
    if (begin < end && *begin == '%') {
        ++begin;
        while (begin < end && *begin == ' ') ++begin;
    }
    while (end > begin && end[-1] == ' ') --end;
    return {begin, static_cast<std::size_t>(end - begin)};
}

// The decimal digits of v at `out`; returns their end.
char* writeWhole(std::uint64_t v, char* out) {
    char digits[20];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v > 0);
    while (n > 0) *out++ = digits[--n];
    return out;
}

// A site's coordinate: the double that the text of {:.6f} reads back as,
// and, where it is formed exactly, its millionths of a degree.
struct Coordinate {
    double value = 0;
    std::uint64_t millionths = 0;  // of |value|
    bool exact = false;
};
__extension__ typedef unsigned __int128 Wide;
Coordinate coordinateOf(double degrees) {
    Coordinate c;
    const double a = std::fabs(degrees);
    if (a >= 1e-3 && a < 1e9) {
        // |degrees|·10^6 rounded half to even, exactly, as {:.6f} rounds it;
        // then the double nearest to it over 10^6 (one correctly rounded
        // division), which is what reading that text gives.
        int exponent = 0;
        const double fraction = std::frexp(a, &exponent);  // a = fraction·2^exponent, 0.5 <= fraction < 1
        const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
        const int shift = 53 - exponent;  // 23..62: a = mantissa / 2^shift
        const Wide scaled = Wide{mantissa} * 1000000u;
        std::uint64_t q = static_cast<std::uint64_t>(scaled >> shift);
        const Wide rest = scaled - (Wide{q} << shift), half = Wide{1} << (shift - 1);
        if (rest > half || (rest == half && (q & 1) != 0)) ++q;
        const double value = static_cast<double>(q) / 1e6;
        c.value = degrees < 0.0 ? -value + 0.0 : value;
        c.millionths = q;
        c.exact = true;
        return c;
    }
    char text[400];
    *fmt::format_to_n(text, sizeof text - 1, "{:.6f}", degrees).out = '\0';
    c.value = std::strtod(text, nullptr) + 0.0;
    return c;
}

long long tenthsOf(double seconds) { return std::llround(seconds * 10); }

template <class Append>
std::string textOf(Append append) {
    std::string s;
    append(s);
    return s;
}

}  // namespace

std::string distanceText(double arcsec) {
    return textOf([&](std::string& s) { appendFieldText(s, ReportField::distance, arcsec); });
}
std::string angleText(double degrees) {
    return textOf([&](std::string& s) { appendFieldText(s, ReportField::angle, degrees); });
}

void appendFieldText(std::string& out, ReportField field, double value) {
    char text[maxTemplateLength + 1];
    out.append(trimmedField(field == ReportField::distance ? fields().distance : fields().angle, value, text));
}

std::optional<double> fieldValue(ReportField field, double value) {
    return numberFieldValue(field == ReportField::distance ? fields().distance : fields().angle, value);
}

// The hours and minutes of the time of day are whole numbers already (the
// report's floor), the seconds are read back from their field ("7.5" is
// 75; a text of another form, never met, is read as a number); a time of
// day to which 24 hours were added lies on the day before.
Tenths sinceDayStart(const Utc& utc) {
    char buffer[maxTemplateLength + 1];
    const std::string_view text = trimmedField(fields().seconds, utc.hms.seconds, buffer);
    long long seconds = 0;
    bool plain = text.size() >= 3 && text.size() <= 4 && text[text.size() - 2] == '.';
    for (std::size_t i = 0; plain && i < text.size(); ++i) {
        if (i == text.size() - 2) continue;
        plain = text[i] >= '0' && text[i] <= '9';
        seconds = seconds * 10 + (text[i] - '0');
    }
    if (!plain) seconds = std::llround(std::strtod(std::string(text).c_str(), nullptr) * 10);
    const long long tenths = static_cast<long long>(utc.hms.whole) * tenthsPerHour +
                             static_cast<long long>(utc.hms.minutes) * tenthsPerMinute + seconds;
    const long long wrap = utc.hours < 0.0 ? tenthsPerDay : 0;
    return Tenths{tenths - wrap};
}

std::optional<Instant> reportInstant(const TransitContext& t, const Utc& utc) {
    if (!t.day) return std::nullopt;
    return Instant(t.day->day) + sinceDayStart(utc);
}

void appendUtcText(std::string& out, const TransitContext& t, Tenths since) {
    if (t.day) {
        appendIsoUtc(out, Instant(t.day->day) + since, t.day->calendar);
        return;
    }
    // Dates unknown: whole days from the element set's day and the time.
    const long long tenths = since.count();
    const long long day = tenths >= 0 ? tenths / tenthsPerDay : -((-tenths + tenthsPerDay - 1) / tenthsPerDay);
    char lead[32];
    out.append(lead, fmt::format_to(lead, "day{:+d}", day));
    // "T..Z" of the time of day, on 1970-01-01: its date is ten characters.
    const std::size_t start = out.size();
    appendIsoUtc(out, Instant(Tenths{tenths - day * tenthsPerDay}), Calendar::gregorian);
    out.erase(start, 10);
}

std::chrono::seconds equationOfTimeAt(const TransitContext& t, const TimeZone& zone, Instant at) {
    if (zone.solar != SolarTime::apparent || !t.day) return std::chrono::seconds{0};
    // Hours from t0 of the element set's dynamical time.
    const double utHours = std::chrono::duration<double, std::ratio<3600>>(at - Instant(t.day->day)).count();
    const double hours = utHours + t.elements.deltaT / 3600.0 - t.elements.t0;
    return std::chrono::seconds{std::llround(equationOfTime(t.elements, hours))};
}

std::chrono::seconds localOffsetAt(const TransitContext& t, const TimeZone& zone, Instant at) {
    return zoneOffset(zone, date::floor<std::chrono::seconds>(at), equationOfTimeAt(t, zone, at));
}

std::string_view clockNameAt(const TimeZone& zone, Instant at) {
    return isSiteMeanTime(zone, date::floor<std::chrono::seconds>(at)) ? meanSolarName : std::string_view(zone.name);
}

std::string clockWordsAt(const TimeZone& zone, Instant at) {
    return textOf([&](std::string& s) { appendClockWordsAt(s, zone, at); });
}

void appendClockWordsAt(std::string& out, const TimeZone& zone, Instant at) {
    out += clockNameAt(zone, at);
    if (zone.solar == SolarTime::apparent) {
        out += ", the site's apparent solar time (a sundial's)";
        return;
    }
    if (!isSiteMeanTime(zone, date::floor<std::chrono::seconds>(at))) return;
    out += ", the site's mean solar time";
    if (zone.solar == SolarTime::none) {
        out += "; ";
        out += zone.name;
        out += " from ";
        out += isoDate(date::floor<date::days>(*zone.meanTimeUntil), Calendar::gregorian);
    }
}

date::sys_days localDayAt(const TransitContext& t, const std::optional<TimeZone>& zone, Tenths since) {
    const Instant at = Instant(t.day->day) + since;
    return date::floor<date::days>(zone ? at + localOffsetAt(t, *zone, at) : at);
}

CivilDay civilDayAt(const TransitContext& t, const std::optional<TimeZone>& zone, std::string_view country,
                    Tenths since) {
    const date::sys_days day = localDayAt(t, zone, since);
    return {day, civilCalendarOn(day, country)};
}

void appendLocalText(std::string& out, const TransitContext& t, const std::optional<TimeZone>& zone, Tenths since) {
    if (!zone || !t.day) return;
    const Instant at = Instant(t.day->day) + since;
    appendIsoLocal(out, at, *zone, t.day->calendar, equationOfTimeAt(t, *zone, at));
}

TimeTexts timeTexts(const TransitContext& t, const std::optional<TimeZone>& zone, const Utc& utc) {
    const Tenths since = sinceDayStart(utc);
    TimeTexts r;
    appendUtcText(r.utc, t, since);
    appendLocalText(r.local, t, zone, since);
    return r;
}

// A whole number below 10^15 is its digits, as {fmt} writes it.
void appendNumberText(std::string& out, double v) {
    char text[64];
    const double a = std::fabs(v);
    if (a < 1e15 && a == std::floor(a)) {
        char* p = text;
        if (v < 0.0) *p++ = '-';
        out.append(text, static_cast<std::size_t>(writeWhole(static_cast<std::uint64_t>(a), p) - text));
        return;
    }
    out.append(text, fmt::format_to(text, "{}", v + 0.0));
}
std::string numberText(double v) { return textOf([&](std::string& s) { appendNumberText(s, v); }); }

double coordinateValue(double degrees) { return coordinateOf(degrees).value; }

// The millionths with the point put in and the trailing zeros dropped (a
// decimal of at most fifteen digits is the shortest text of the double
// nearest to it); below 10^-4, where {fmt} writes an exponent, {fmt}'s own.
void appendCoordinateText(std::string& out, double degrees) {
    const Coordinate c = coordinateOf(degrees);
    if (!c.exact || (c.millionths != 0 && c.millionths < 100)) {
        appendNumberText(out, c.value);
        return;
    }
    char text[48];
    char* p = text;
    if (c.value < 0.0) *p++ = '-';
    p = writeWhole(c.millionths / 1000000, p);
    std::uint64_t fraction = c.millionths % 1000000;
    if (fraction != 0) {
        *p++ = '.';
        int digits = 6;
        while (fraction % 10 == 0) {
            fraction /= 10;
            --digits;
        }
        for (int i = digits; i-- > 0;) {
            p[i] = static_cast<char>('0' + fraction % 10);
            fraction /= 10;
        }
        p += digits;
    }
    out.append(text, static_cast<std::size_t>(p - text));
}
std::string coordinateText(double degrees) { return textOf([&](std::string& s) { appendCoordinateText(s, degrees); }); }

void appendSecondsText(std::string& out, double seconds) {
    char text[64];
    const long long t = tenthsOf(seconds);
    out.append(text, fmt::format_to(text, "{}.{}", t / 10, t % 10));
}

void appendHoursMinutesSecondsText(std::string& out, double seconds) {
    char text[80];
    const long long t = tenthsOf(seconds);
    out.append(text, fmt::format_to(text, "{}:{:02}:{:02}.{}", t / tenthsPerHour, t % tenthsPerHour / tenthsPerMinute,
                                    t % tenthsPerMinute / 10, t % 10));
}
std::string hoursMinutesSecondsText(double seconds) {
    return textOf([&](std::string& s) { appendHoursMinutesSecondsText(s, seconds); });
}

// The index's rows are checked as they are read: the uncertainty is a
// non-negative plain decimal number, or empty.
std::string deltaTSigmaText(const TransitContext& t) { return t.row ? t.row->deltaTSigma : std::string(); }

std::string_view siteLabel(const SiteOutcome& s) {
    return s.siteSpec.name.empty() ? std::string_view("(unnamed site)") : std::string_view(s.siteSpec.name);
}

std::string errorText(const FatalError& f) {
    return fmt::format("error {} ({}) at pgm-ctr {}", f.errorNumber, err::faultMeaning(f.errorNumber), f.programCounter);
}

}  // namespace tr
