// The texts of the report's fields that every form of it shares: times in
// UTC and local time, durations, the screen's numbers, coordinates, the
// name of a site and the words of a fault.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "civil_time/calendar.h"
#include "contact/utc.h"
#include "numeric/fatal_error.h"
#include "output/transit_context.h"

namespace tr {

// The one line of the text's heading and of every calendar event.
inline constexpr std::string_view eyeSafetyLine = "Eye safety: never look at the Sun without a proper solar filter.";

// A field of the report's layout, filled by the template output alone and
// trimmed: "  956.5" gives "956.5", an overflowing value its full form.
std::string distanceText(double arcsec);  // "#####.#"
std::string angleText(double degrees);    // "###.#"

// The same appended to `out`, its two fields read once (NumberField):
// nothing is allocated when `out` has room. Each text below has an append
// form of the same kind.
enum class ReportField { distance, angle };
void appendFieldText(std::string& out, ReportField field, double value);
// The double that field's text reads back as, nullopt where it must be read
// (a value too large for the field, written in full).
std::optional<double> fieldValue(ReportField field, double value);

// A UTC to the tenth of a second the report shows, from 0h UT of the
// element set's day.
Tenths sinceDayStart(const Utc& utc);

// The UTC text and, with a zone and known dates, the local one.
struct TimeTexts {
    std::string utc, local;
};
TimeTexts timeTexts(const TransitContext& t, const std::optional<TimeZone>& zone, const Utc& utc);
// The UTC text of a time from 0h UT of the element set's day
// (sinceDayStart), and its local text when there is a zone and dates.
void appendUtcText(std::string& out, const TransitContext& t, Tenths since);
void appendLocalText(std::string& out, const TransitContext& t, const std::optional<TimeZone>& zone, Tenths since);
// The equation of time at `at` from the transit's Sun, to the second
// (equationOfTime); 0 for a zone other than LAT, which needs none.
std::chrono::seconds equationOfTimeAt(const TransitContext& t, const TimeZone& zone, Instant at);
// The zone's offset at `at`, with the equation of time for LAT.
std::chrono::seconds localOffsetAt(const TransitContext& t, const TimeZone& zone, Instant at);
// The name of the clock at `at`: the zone's, or "LMT" where a database
// zone is the site's mean time (isSiteMeanTime).
std::string_view clockNameAt(const TimeZone& zone, Instant at);
// The heading's words for the zone at `at`: its name, and for a site's
// solar time what it is ("LMT, the site's mean solar time; Europe/London
// from 1847-12-01").
std::string clockWordsAt(const TimeZone& zone, Instant at);
void appendClockWordsAt(std::string& out, const TimeZone& zone, Instant at);

// The day of the site's clock (UTC without a zone) at `since`; t.day known.
date::sys_days localDayAt(const TransitContext& t, const std::optional<TimeZone>& zone, Tenths since);

// --calendar civil: the site's civil day at `since` (its clock's day, UTC
// without a zone) and the calendar `country` reckoned it in
// (civil_time/gregorian_adoption.h); t.day known.
struct CivilDay {
    date::sys_days day;
    Calendar calendar;
};
CivilDay civilDayAt(const TransitContext& t, const std::optional<TimeZone>& zone, std::string_view country,
                    Tenths since);

// The instant of a UTC of the report, to the tenth of a second that its
// text shows; empty when the transit's dates are unknown.
std::optional<Instant> reportInstant(const TransitContext& t, const Utc& utc);

// The shortest text that reads back as v; a zero without its sign.
std::string numberText(double v);
void appendNumberText(std::string& out, double v);
// Degrees of a site's coordinate: as typed when that has at most six
// decimals (0.1 m), else rounded to six ("40.712778" for 40°42'46"N).
double coordinateValue(double degrees);
std::string coordinateText(double degrees);
void appendCoordinateText(std::string& out, double degrees);

// A duration to the tenth of a second: "15994.2" (seconds), and as hours,
// minutes and seconds, "4:26:34.2".
std::string hoursMinutesSecondsText(double seconds);
void appendSecondsText(std::string& out, double seconds);
void appendHoursMinutesSecondsText(std::string& out, double seconds);

// Delta-T's uncertainty in seconds as the index row writes it; empty
// without a row or a value.
std::string deltaTSigmaText(const TransitContext& t);

std::string_view siteLabel(const SiteOutcome& s);  // its name, or "(unnamed site)"
std::string errorText(const FatalError& f);   // "error 6 (arithmetic overflow) at pgm-ctr 4711"

}  // namespace tr
